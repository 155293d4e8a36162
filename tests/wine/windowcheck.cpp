// SPDX-License-Identifier: GPL-3.0-or-later
// windowcheck PROGRAM [ARGUMENT...]: starts a Windows GUI program, waits until it shows a
// top-level window, closes its windows the way the title bar's close button does (WM_CLOSE) and
// expects it to end with exit code 0. Exit code 0 when it did, 1 otherwise. Plain Win32: it
// checks the program's own Win32 side, not Qt.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD showTimeoutMs = 120000; // Wine's first start in a fresh prefix is slow
constexpr DWORD closeTimeoutMs = 60000;
constexpr DWORD pollMs = 100;

struct Search
{
    DWORD processId;
    std::vector<HWND> windows;
};

BOOL CALLBACK collect(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window))
        search->windows.push_back(window);
    return TRUE;
}

std::vector<HWND> visibleWindows(DWORD processId)
{
    Search search {processId, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(
        CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string titleOf(HWND window)
{
    wchar_t title[512] = {};
    const int n = GetWindowTextW(window, title, 512);
    return utf8(std::wstring(title, size_t(n > 0 ? n : 0)));
}

// The command line of the program, each argument quoted as CommandLineToArgvW reads it back.
std::wstring commandLine(int argc, wchar_t **argv)
{
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += L' ';
        line += L'"';
        size_t backslashes = 0;
        for (const wchar_t *c = argv[i]; *c; ++c) {
            if (*c == L'\\') {
                ++backslashes;
                continue;
            }
            line.append(*c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
            line += *c;
        }
        line.append(backslashes * 2, L'\\');
        line += L'"';
    }
    return line;
}

int fail(const char *what, PROCESS_INFORMATION &process)
{
    std::printf("FAIL %s\n", what);
    TerminateProcess(process.hProcess, 1);
    return 1;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: windowcheck PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::wstring line = commandLine(argc, argv);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
            &startup, &process)) {
        std::printf("FAIL cannot start %s (error %lu)\n", utf8(argv[1]).c_str(), GetLastError());
        return 1;
    }

    // Up: a visible top-level window of the process.
    std::vector<HWND> windows;
    for (DWORD waited = 0; windows.empty(); waited += pollMs) {
        if (WaitForSingleObject(process.hProcess, pollMs) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            std::printf("FAIL ended before showing a window, exit code %lu\n", code);
            return 1;
        }
        if (waited >= showTimeoutMs)
            return fail("no window shown", process);
        windows = visibleWindows(process.dwProcessId);
    }
    for (HWND window : windows)
        std::printf("shown: \"%s\"\n", titleOf(window).c_str());

    // Down: every visible window gets the close request until the process has ended; a window
    // that a first close leaves (a pop-up before the main window) gets the next one.
    for (DWORD waited = 0;; waited += pollMs) {
        for (HWND window : visibleWindows(process.dwProcessId))
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process.hProcess, pollMs) == WAIT_OBJECT_0)
            break;
        if (waited >= closeTimeoutMs)
            return fail("still running after its windows were closed", process);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("%s exit code %lu\n", code == 0 ? "ok" : "FAIL", code);
    return code == 0 ? 0 : 1;
}
