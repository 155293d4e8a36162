// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverwindows/serverwindows.h"

namespace {
// Keeps the process-wide services in a function-local static, filled on first request; after
// nullptr is installed, the next instance call creates the platform's again.
std::unique_ptr<ServerWindows> &installed()
{
    static std::unique_ptr<ServerWindows> windows;
    return windows;
}
} // namespace

ServerWindows &ServerWindows::instance()
{
    if (!installed())
        installed() = createPlatform();
    return *installed();
}

void ServerWindows::install(std::unique_ptr<ServerWindows> windows)
{
    // Destroys the previous instance, so references obtained from it earlier become invalid.
    installed() = std::move(windows);
}
