// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QString>

#include <optional>

/// What the application-wide error handler says about an error nobody handled: only the three
/// database-engine conditions are explained; every other error is dropped.
namespace EngineErrors {

struct Explanation
{
    QString text;
    /// The engine is missing: store the Access form for the next start.
    bool switchToAccess = false;
};

/// The explanation of an error with `message` and `kind`, or nothing to show. A table held by
/// another program is the sharing conflict "$210D", whatever its message says.
std::optional<Explanation> explain(const QString &message, ToolkitError::Kind kind);

} // namespace EngineErrors
