// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverwindows/serverwindows.h"

/// The window services where a Windows game server cannot run: no window is ever found, so the
/// reload always ends with its notice.
class NoServerWindows final : public ServerWindows
{
public:
    Handle findTopLevel(const std::wstring &, const std::wstring &) override { return 0; }
    std::vector<Handle> children(Handle) override { return {}; }
    std::wstring className(Handle) override { return {}; }
    std::wstring title(Handle) override { return {}; }
    std::wstring executablePath(Handle) override { return {}; }
    bool postCommand(Handle, unsigned) override { return false; }
};
