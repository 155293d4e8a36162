// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverwindows/win32serverwindows.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Carries out window lookup, enumeration and command posting through Win32 calls. Handles travel
// as plain integers and become HWND again in toHwnd. Failed reads come back as empty strings, and
// nothing is cached, so a window may vanish between two calls.
HWND toHwnd(ServerWindows::Handle window)
{
    return reinterpret_cast<HWND>(window);
}

// Receives the address of the vector local to children through the LPARAM; the enumeration is
// synchronous, so that vector is still alive here.
BOOL CALLBACK collect(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<ServerWindows::Handle> *>(list)->push_back(
        reinterpret_cast<ServerWindows::Handle>(window));
    return TRUE;
}

} // namespace

std::unique_ptr<ServerWindows> ServerWindows::createPlatform()
{
    return std::make_unique<Win32ServerWindows>();
}

ServerWindows::Handle Win32ServerWindows::findTopLevel(
    const std::wstring &className, const std::wstring &title)
{
    return reinterpret_cast<Handle>(
        FindWindowW(className.empty() ? nullptr : className.c_str(), title.c_str()));
}

std::vector<ServerWindows::Handle> Win32ServerWindows::children(Handle parent)
{
    std::vector<Handle> list;
    const LPARAM target = reinterpret_cast<LPARAM>(&list);
    if (parent == 0)
        EnumWindows(collect, target);
    else
        EnumChildWindows(toHwnd(parent), collect, target);
    return list;
}

std::wstring Win32ServerWindows::className(Handle window)
{
    wchar_t name[256];
    // The length excludes the terminating null; 0 on failure builds an empty string without
    // reading the uninitialized buffer.
    const int length = GetClassNameW(toHwnd(window), name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring Win32ServerWindows::title(Handle window)
{
    wchar_t text[255];
    const int length = GetWindowTextW(toHwnd(window), text, 255);
    return std::wstring(text, length > 0 ? length : 0);
}

std::wstring Win32ServerWindows::executablePath(Handle window)
{
    DWORD processId = 0;
    if (GetWindowThreadProcessId(toHwnd(window), &processId) == 0 || processId == 0)
        return {};
    // Limited rights are enough for the image name and are granted for more processes,
    // including a server running elevated when the editor is not.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    std::wstring path(32768, L'\0');
    // Goes in as the buffer's capacity and comes back as the path's length without the terminator,
    // which the later resize relies on.
    DWORD size = static_cast<DWORD>(path.size());
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path.data(), &size);
    // Closed before the result is checked, so the failure return does not leak the handle.
    CloseHandle(process);
    if (!ok)
        return {};
    path.resize(size);
    return path;
}

bool Win32ServerWindows::postCommand(Handle window, unsigned command)
{
    return PostMessageW(toHwnd(window), WM_COMMAND, static_cast<WPARAM>(command), 0) != 0;
}
