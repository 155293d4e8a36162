// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QString>

#include <exception>
#include <functional>

/// The name of a ToolkitError kind ("Missing", "ReadOnly", ...), for comparisons whose failure
/// message names the kind.
inline QString kindName(ToolkitError::Kind kind)
{
    switch (kind) {
    case ToolkitError::Kind::General:
        return QStringLiteral("General");
    case ToolkitError::Kind::Locked:
        return QStringLiteral("Locked");
    case ToolkitError::Kind::Missing:
        return QStringLiteral("Missing");
    case ToolkitError::Kind::Damaged:
        return QStringLiteral("Damaged");
    case ToolkitError::Kind::ReadOnly:
        return QStringLiteral("ReadOnly");
    case ToolkitError::Kind::InvalidValue:
        return QStringLiteral("InvalidValue");
    case ToolkitError::Kind::Unsupported:
        return QStringLiteral("Unsupported");
    case ToolkitError::Kind::Conflict:
        return QStringLiteral("Conflict");
    }
    return QStringLiteral("unknown kind");
}

/// The kind of ToolkitError that `action` throws, by name, "no error", or "other" for a
/// foreign exception; tests compare it so a failure message names what was thrown.
inline QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const ToolkitError &error) {
        return kindName(error.kind());
    } catch (const std::exception &) {
        return QStringLiteral("other");
    }
    return QStringLiteral("no error");
}
