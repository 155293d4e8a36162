// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/parentconsole.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <cstdio>

namespace {
// A stream counts as connected only with a usable handle: GetStdHandle gives null when none is set
// and INVALID_HANDLE_VALUE when it fails.
bool connected(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle && handle != INVALID_HANDLE_VALUE;
}
} // namespace

void attachParentConsole()
{
    const bool outConnected = connected(STD_OUTPUT_HANDLE);
    const bool errConnected = connected(STD_ERROR_HANDLE);
    // Both streams are probed before attaching, so the answers describe the handles the process
    // started with.
    if ((outConnected && errConnected) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!outConnected)
        std::freopen("CONOUT$", "w", stdout);
    if (!errConnected)
        std::freopen("CONOUT$", "w", stderr);
}
#else
void attachParentConsole() { }
#endif
