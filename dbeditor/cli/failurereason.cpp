// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/failurereason.h"

// Maps an error kind to a fixed word. Scripts compare these words, so changing one breaks them,
// and a kind without a case of its own comes out as failed.
QString failureReason(ToolkitError::Kind kind)
{
    switch (kind) {
    case ToolkitError::Kind::Conflict:
        return QStringLiteral("conflict");
    case ToolkitError::Kind::Locked:
        return QStringLiteral("locked");
    case ToolkitError::Kind::ReadOnly:
        return QStringLiteral("read-only");
    case ToolkitError::Kind::Damaged:
        return QStringLiteral("damaged");
    case ToolkitError::Kind::InvalidValue:
        return QStringLiteral("bad value");
    case ToolkitError::Kind::Missing:
        return QStringLiteral("missing");
    default:
        return QStringLiteral("failed");
    }
}
