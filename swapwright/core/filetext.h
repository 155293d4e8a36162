// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativepath.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The text of a file as the workers search and rewrite it.
namespace FileText {

/// The bytes split into lines at CR LF, LF or CR and joined with CR LF after every line, the last
/// included; a final line break does not make an empty last line. NUL bytes are ordinary bytes.
QByteArray normalize(const QByteArray &raw);

/// The whole file, normalised; nothing (and `error` set, the system's text) when it cannot be
/// read.
std::optional<QByteArray> read(const NativePath &path, QString *error = nullptr);

} // namespace FileText
