// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/// File names built from table content (a field name) must stay one plain name in the chosen
/// folder: no path, no parent step, nothing Windows refuses in a name.
namespace SafeFileName {

/// Why `name` cannot be used as a file name, or nothing when it can: a path separator, "..",
/// a control character or one of < > : " | ? *.
std::optional<QString> problem(const QString &name);

} // namespace SafeFileName
