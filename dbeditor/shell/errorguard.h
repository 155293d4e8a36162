// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkiterror.h"

#include <QString>

#include <exception>
#include <functional>

/// Keeps exceptions from crossing Qt's event loop: event handlers run their work through `run`,
/// which hands any error to the one application-wide handler.
namespace ErrorGuard {

using Handler = std::function<void(const QString &message, ToolkitError::Kind kind)>;

/// Installs the application-wide handler (the main window's); without one, errors are dropped.
void setHandler(Handler handler);
/// Hands an error to the handler.
void report(const QString &message, ToolkitError::Kind kind = ToolkitError::Kind::General);

/// Runs `work`; an error stops it there and goes to the handler. True when it ran through.
template<typename Work>
bool run(Work &&work)
{
    try {
        work();
        return true;
    } catch (const ToolkitError &error) {
        report(error.message(), error.kind());
    } catch (const std::exception &error) {
        report(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace ErrorGuard
