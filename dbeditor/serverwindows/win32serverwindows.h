// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverwindows/serverwindows.h"

/// The window services of Windows: FindWindowW, EnumChildWindows / EnumWindows, GetClassNameW,
/// GetWindowTextW, QueryFullProcessImageNameW and PostMessageW.
class Win32ServerWindows final : public ServerWindows
{
public:
    Handle findTopLevel(const std::wstring &className, const std::wstring &title) override;
    std::vector<Handle> children(Handle parent) override;
    std::wstring className(Handle window) override;
    std::wstring title(Handle window) override;
    std::wstring executablePath(Handle window) override;
    bool postCommand(Handle window, unsigned command) override;
};
