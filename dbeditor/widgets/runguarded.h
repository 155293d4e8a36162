// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkiterror.h"

#include <QString>

#include <exception>
#include <utility>

/// Runs `work` and hands an error it throws to `report(message, kind)`. Qt does not let
/// exceptions cross the event loop, so every widget handler that reaches a dataset runs its work
/// through here. Returns true when `work` finished.
template<typename Work, typename Report>
bool runGuarded(Work &&work, Report &&report)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const ToolkitError &error) {
        report(error.message(), int(error.kind()));
    } catch (const std::exception &error) {
        report(QString::fromUtf8(error.what()), int(ToolkitError::Kind::General));
    }
    return false;
}
