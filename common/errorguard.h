// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

/// Keeps exceptions from crossing Qt's event loop: event handlers run their work through `run`,
/// which hands any error to the one application-wide handler.
namespace ErrorGuard {

using Handler = std::function<void(const QString &message, ToolkitError::Kind kind)>;

/// Installs the application-wide handler (the main window's); without one, errors are dropped.
void setHandler(Handler handler);
/// Hands an error to the handler.
void report(const QString &message, ToolkitError::Kind kind = ToolkitError::Kind::General);

/// Runs `work`; an error it throws goes to `report(message, kind)` instead of crossing the event
/// loop. True when `work` ran through. The one place where an error's text is decoded.
template<typename Work, typename Report>
bool run(Work &&work, Report &&report)
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const ToolkitError &error) {
        report(error.message(), error.kind());
    } catch (const std::exception &error) {
        // Our own errors carry UTF-8; so do the standard library's on every platform we build.
        report(QString::fromUtf8(error.what()), ToolkitError::Kind::General);
    }
    return false;
}

/// Runs `work`; an error stops it there and goes to the application-wide handler.
template<typename Work>
bool run(Work &&work)
{
    return run(std::forward<Work>(work),
        [](const QString &message, ToolkitError::Kind kind) { report(message, kind); });
}

} // namespace ErrorGuard
