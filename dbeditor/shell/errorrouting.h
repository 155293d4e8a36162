// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "shell/engineerrors.h"

#include <QString>

#include <optional>

/// Where the application-wide handler puts an error nobody handled: the three database-engine
/// conditions keep their explaining box; every error also gets a line for the status bar, so
/// that none vanishes without a word.
namespace ErrorRouting {

struct Route
{
    /// The box explaining an engine condition, or nothing.
    std::optional<EngineErrors::Explanation> box;
    /// The status bar line: what went wrong and the field, table or file it concerns.
    QString status;
};

/// The route of an error with `message` and `kind`.
Route route(const QString &message, ToolkitError::Kind kind);

/// `message` with the table `table` it concerns in front, unless the message names it already.
QString withTable(const QString &message, const QString &table);

} // namespace ErrorRouting
