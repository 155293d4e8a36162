// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a running game server under Wine: a window of the server's class with the
// server's title, optionally inside a console window, that writes every WM_COMMAND it receives
// to a file. Plain Win32; started by the reload test.
//
//   fakeserver --record FILE --ready EVENT --title TITLE [--class NAME] [--console TITLE]
//              [--apart 1]
// --apart makes the server window top-level beside the console instead of inside it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring recordPath;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (FILE *file = _wfopen(recordPath.c_str(), L"ab")) {
            std::fprintf(file, "%llu %lld\n", static_cast<unsigned long long>(wParam),
                static_cast<long long>(lParam));
            std::fclose(file);
        }
        return 0;
    case WM_CLOSE:
        // The test posts this after its commands; being in the same queue, it comes after them.
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        // Left behind by a test that died: go away on our own.
        PostQuitMessage(1);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool registerClass(const std::wstring &name)
{
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name.c_str();
    return RegisterClassW(&windowClass) != 0;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    std::wstring ready, title, className = L"TFrmMain", console;
    bool apart = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        const std::wstring value = argv[i + 1];
        if (option == L"--record")
            recordPath = value;
        else if (option == L"--ready")
            ready = value;
        else if (option == L"--title")
            title = value;
        else if (option == L"--class")
            className = value;
        else if (option == L"--console")
            console = value;
        else if (option == L"--apart")
            apart = value == L"1";
    }
    if (recordPath.empty() || ready.empty() || !registerClass(className)
        || !registerClass(L"TFakeConsole"))
        return 2;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND parent = nullptr;
    if (!console.empty()) {
        parent = CreateWindowExW(0, L"TFakeConsole", console.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
            400, 300, nullptr, nullptr, instance, nullptr);
        if (!parent)
            return 3;
    }
    const bool inside = parent && !apart;
    const HWND server = CreateWindowExW(0, className.c_str(), title.c_str(),
        inside ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
        inside ? parent : nullptr, nullptr, instance, nullptr);
    if (!server)
        return 4;
    SetTimer(server, 1, 300000, nullptr);

    const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready.c_str());
    if (!event)
        return 5;
    SetEvent(event);
    CloseHandle(event);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
