// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The window and process services of the system that the running-server reload uses. Plain C++
/// without Qt, so that the Win32 side builds and is tested on its own (under Wine on Linux).
///
/// The installed instance is the platform's: the Win32 one on Windows, elsewhere one that finds
/// no window. Tests install a fake. GUI thread only.
class ServerWindows
{
public:
    /// A window of the system; 0 is no window.
    using Handle = std::uintptr_t;

    virtual ~ServerWindows() = default;

    /// The top-level window titled exactly `title` and, when `className` is not empty, of that
    /// class; 0 when there is none.
    virtual Handle findTopLevel(const std::wstring &className, const std::wstring &title) = 0;
    /// Every window below `parent`, at any depth, or every top-level window when `parent` is 0,
    /// in the system's enumeration order.
    virtual std::vector<Handle> children(Handle parent) = 0;
    /// The class name of `window` (at most 255 characters); empty when it cannot be read.
    virtual std::wstring className(Handle window) = 0;
    /// The title of `window` (at most 254 characters); empty when it cannot be read.
    virtual std::wstring title(Handle window) = 0;
    /// The full path of the main executable of the process that owns `window`; empty when it
    /// cannot be read.
    virtual std::wstring executablePath(Handle window) = 0;
    /// Posts WM_COMMAND with `command` as its first parameter and 0 as its second; false when
    /// the system refused the post. Nothing waits for the window to handle it.
    virtual bool postCommand(Handle window, unsigned command) = 0;

    /// The installed instance.
    static ServerWindows &instance();
    /// Installs `windows` for the rest of the run; nullptr restores the platform's.
    static void install(std::unique_ptr<ServerWindows> windows);
    /// The platform's implementation.
    static std::unique_ptr<ServerWindows> createPlatform();
};
