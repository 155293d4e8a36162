// SPDX-License-Identifier: GPL-3.0-or-later
// The reload's Win32 window services against real windows: started fake servers (fakeserver.exe)
// record what they receive. Plain Win32, built with MinGW-w64 and run under Wine by CTest.
//
// Expects beside itself fakeserver.exe and the server trees servers\alpha and servers\beta, each
// with Mir200\M2Server.exe (copies of the fake).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "serverwindows/serverreload.h"
#include "serverwindows/win32serverwindows.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace ServerReload;

namespace {

// Generous guards against a hung fake; nothing waits for them in a passing run.
constexpr DWORD startGuardMs = 60000;
// Bounds the wait in finish(). A fake still running after that counts as a failure and is
// terminated.
constexpr DWORD exitGuardMs = 60000;

// Grows by one with each failed check. A failure does not stop its scenario, so one run can report
// several, and main() turns the total into the exit code.
int failures = 0;

// UTF-8 form of a Windows string, for the printed lines.
std::string narrow(const std::wstring &text)
{
    // A length of -1 makes the size include the terminating null: "abc" gives 4, and the string
    // below gets 3 characters.
    const int size
        = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    // Size 1 is an empty text and 0 a failed conversion; both leave the result empty. The
    // terminator is written over the string's own final null.
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Reports one check under its scenario. Execution goes on after a failure, so the started fakes
// still reach finish().
void check(bool ok, const std::string &scenario, const std::string &what)
{
    std::printf("%s: %s: %s\n", ok ? "ok  " : "FAIL", scenario.c_str(), what.c_str());
    // Flushed line by line, so that the results so far are not lost if the program ends
    // abnormally.
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Both values must have the very same type, which is why callers wrap literals in std::string. The
// type needs == and stream output.
template<typename T>
void compare(
    const T &actual, const T &expected, const std::string &scenario, const std::string &what)
{
    std::ostringstream text;
    text << what;
    if (!(actual == expected))
        text << " (got \"" << actual << "\", expected \"" << expected << "\")";
    // The line is printed for a match too; the two values are added to it when they differ.
    check(actual == expected, scenario, text.str());
}

std::wstring programFolder()
{
    // Room for the longest extended path. The call returns the length without the terminator, and
    // resize() cuts the buffer to that.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    // The result has no trailing separator, so the paths built from it add their own.
    return path.substr(0, path.find_last_of(L"\\/"));
}

/// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring &argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        // Backslashes are held back until the next character shows how to write them. Before a
        // plain character they stay as they are; before a quote they double, plus one to escape
        // the quote, so one backslash and a quote become three backslashes and a quote.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out.push_back(c);
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// What start() puts on the fake's command line. With the defaults, a path and a title in braces
// describe a lone top-level window of class TFrmMain.
struct FakeOptions
{
    FakeOptions(std::wstring executable, std::wstring title, std::wstring className = L"TFrmMain",
        std::wstring console = {}, bool apart = false)
        : executable(std::move(executable))
        , title(std::move(title))
        , className(std::move(className))
        , console(std::move(console))
        , apart(apart)
    {
    }

    std::wstring executable;
    std::wstring title;
    std::wstring className;
    std::wstring console; ///< when set, a console window with this title holds the server's
    bool apart; ///< the server window stands beside the console, not inside it
};

/// A started fake server.
struct Fake
{
    // Stays zeroed when the process could not be started; finish() recognises that by the null
    // process handle.
    PROCESS_INFORMATION process {};
    std::wstring record;
};

// Starts a fake and waits until its windows can be searched for. The caller must pass the result
// to finish(), which closes the process and its handles.
Fake start(const FakeOptions &options)
{
    // Gives every fake of this run its own record file and event, so two servers running at once
    // do not mix their commands.
    static int counter = 0;
    ++counter;
    Fake fake;
    fake.record = programFolder() + L"\\record" + std::to_wstring(counter) + L".txt";
    // Removes the record of an earlier run, which would otherwise be read as this fake's commands.
    DeleteFileW(fake.record.c_str());
    const std::wstring eventName = L"TarnelFakeReady" + std::to_wstring(GetCurrentProcessId())
        + L"-" + std::to_wstring(counter);
    // Created before the process, so the name exists when the fake runs. Manual reset keeps it set
    // even if the signal comes before the wait below.
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());

    std::wstring commandLine = quoted(options.executable) + L" --record " + quoted(fake.record)
        + L" --ready " + quoted(eventName) + L" --title " + quoted(options.title) + L" --class "
        + quoted(options.className);
    if (!options.console.empty())
        commandLine += L" --console " + quoted(options.console);
    if (options.apart)
        commandLine += L" --apart 1";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets the string's own buffer, not a
    // constant one.
    if (!CreateProcessW(options.executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
            nullptr, nullptr, &startup, &fake.process)) {
        check(false, "start", "cannot start " + narrow(options.executable));
        CloseHandle(ready);
        return fake;
    }
    // Ready once its windows exist; a fake that ends early has failed.
    const HANDLE waitFor[] = {ready, fake.process.hProcess};
    // WAIT_OBJECT_0 is the event. An early exit gives WAIT_OBJECT_0 + 1 and the guard time
    // WAIT_TIMEOUT, and both fail the check. If event and process are both signalled, the lower
    // index, the event, is reported.
    const DWORD woke = WaitForMultipleObjects(2, waitFor, FALSE, startGuardMs);
    check(woke == WAIT_OBJECT_0, "start", "fake server \"" + narrow(options.title) + "\" ready");
    CloseHandle(ready);
    return fake;
}

// Called by EnumWindows for each top-level window, with the process ID passed through the LPARAM.
BOOL CALLBACK closeIfOwned(HWND window, LPARAM processId)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // TRUE continues the enumeration, so a console and a server window standing beside it are both
    // asked to close.
    return TRUE;
}

/// Closes the fake and returns what it received, one "wParam lParam" line per command. The close
/// is posted after the commands into the same queue, so every command has been written by then.
std::string finish(Fake &fake)
{
    // This text matches no expected record, so the scenario's comparison fails as well.
    if (!fake.process.hProcess)
        return "(not started)";
    EnumWindows(closeIfOwned, static_cast<LPARAM>(fake.process.dwProcessId));
    if (WaitForSingleObject(fake.process.hProcess, exitGuardMs) != WAIT_OBJECT_0) {
        check(false, "finish", "fake server did not close");
        // A fake left running would keep its windows, and the searches of later scenarios would
        // find them.
        TerminateProcess(fake.process.hProcess, 1);
    }
    CloseHandle(fake.process.hThread);
    CloseHandle(fake.process.hProcess);
    // Cleared so that a second call returns early instead of using closed handles.
    fake.process = {};
    // Read after the process has ended, and in binary mode, so line ends are compared exactly as
    // written.
    std::ifstream file(fake.record.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The paths below are built from this one and are initialised in the order they stand here, so it
// must stay first.
const std::wstring folder = programFolder();
const std::wstring alphaRoot = folder + L"\\servers\\alpha";
const std::wstring betaRoot = folder + L"\\servers\\beta";
const std::wstring alphaServer = alphaRoot + L"\\Mir200\\M2Server.exe";
const std::wstring betaServer = betaRoot + L"\\Mir200\\M2Server.exe";
const std::wstring plainFake = folder + L"\\fakeserver.exe";
// The fakes' titles are this name, a space and the edition: [无限版] for GEE, [商业版] for GOM.
const GameConf testServer {L"测试服", L"D:\\MirServer\\"};

void commandsByPageThroughTheConsole()
{
    const std::string scenario = "GEE server inside its console, pages 0 1 2";
    Win32ServerWindows windows;
    Fake fake = start(
        {alphaServer, L"测试服 [无限版]", L"TFrmMain", consoleTitle(Variant::Gee, testServer)});
    // The server window is a child of the console: only the console's children show it.
    check(windows.findTopLevel(serverWindowClass, serverTitle(Variant::Gee, testServer)) == 0,
        scenario, "the server window is not top-level");
    // The command numbers do not follow the pages: page 0 sends 4, page 1 sends 6 and page 2 sends
    // 5, as the record compared below shows.
    for (int page = 0; page < 3; ++page) {
        const Outcome outcome = reload(windows, reloadCommand(page), testServer, alphaRoot);
        check(outcome.posted && outcome.variant == Variant::Gee, scenario,
            "page " + std::to_string(page) + " posted to GEE");
        check(outcome.byExecutable, scenario, "chosen for its executable");
    }
    compare(finish(fake), std::string("4 0\n6 0\n5 0\n"), scenario, "commands received");
}

// The fakes here run from outside alphaRoot, so their executable does not decide. GOM is chosen
// when alone, and GEE goes first when both run.
void gomAfterGee()
{
    {
        const std::string scenario = "GOM server alone, skills page";
        Win32ServerWindows windows;
        Fake gom = start({plainFake, L"测试服 [商业版]"});
        const Outcome outcome = reload(windows, reloadCommand(2), testServer, alphaRoot);
        check(outcome.posted && outcome.variant == Variant::Gom, scenario, "posted to GOM");
        compare(finish(gom), std::string("5 0\n"), scenario, "GOM server received");
    }
    {
        const std::string scenario = "GEE and GOM servers, items page";
        Win32ServerWindows windows;
        // GOM is started first, so GEE is not preferred merely for being the older process.
        Fake gom = start({plainFake, L"测试服 [商业版]"});
        Fake gee = start({plainFake, L"测试服 [无限版]"});
        const Outcome outcome = reload(windows, reloadCommand(0), testServer, alphaRoot);
        check(outcome.posted && outcome.variant == Variant::Gee, scenario, "posted to GEE");
        compare(finish(gee), std::string("4 0\n"), scenario, "GEE server received");
        compare(finish(gom), std::string(), scenario, "GOM server received nothing");
    }
}

void titleCaseIgnored()
{
    const std::string scenario = "title case ignored";
    Win32ServerWindows windows;
    Fake fake = start({plainFake, L"ABC [无限版]"});
    // The name is lower case and the window's title upper case; the command must still arrive.
    const Outcome outcome = reload(windows, reloadCommand(1), {L"abc", L"D:\\x\\"}, alphaRoot);
    check(outcome.posted, scenario, "posted");
    compare(finish(fake), std::string("6 0\n"), scenario, "server ABC received for game name abc");
}

// Both fakes have the same title and class, so the path of their executable is what tells them
// apart.
void executableDecides()
{
    // Started in both orders, so neither the first nor the last window found wins by place.
    for (const bool alphaFirst : {true, false}) {
        const std::string scenario = std::string("two servers of one name, ")
            + (alphaFirst ? "this server's started first" : "this server's started last");
        Win32ServerWindows windows;
        Fake first = start({alphaFirst ? alphaServer : betaServer, L"测试服 [无限版]"});
        Fake second = start({alphaFirst ? betaServer : alphaServer, L"测试服 [无限版]"});
        // Names the fakes by server instead of by start order, so the checks below hold for both
        // rounds.
        Fake &alpha = alphaFirst ? first : second;
        Fake &beta = alphaFirst ? second : first;

        int matching = 0;
        bool alphaPathSeen = false;
        // Handle 0 asks for the top-level windows. Seeing both candidates first proves that
        // reload() really had a choice to make.
        for (const ServerWindows::Handle window : windows.children(0)) {
            if (windows.className(window) == serverWindowClass
                && windows.title(window) == L"测试服 [无限版]") {
                ++matching;
                alphaPathSeen |= samePath(windows.executablePath(window), alphaServer);
            }
        }
        compare(matching, 2, scenario, "both windows enumerated");
        check(alphaPathSeen, scenario, "executable path read: " + narrow(alphaServer));

        // The folder as the editor writes it: other case, other separators.
        std::wstring root = alphaRoot;
        // Turns C:\a into C:/A. Only ASCII letters change, which is enough to make a plain string
        // comparison fail.
        for (wchar_t &c : root) {
            if (c == L'\\')
                c = L'/';
            else if (c >= L'a' && c <= L'z')
                c = static_cast<wchar_t>(c - L'a' + L'A');
        }
        const Outcome outcome = reload(windows, reloadCommand(1), testServer, root);
        check(outcome.posted && outcome.byExecutable, scenario, "posted, chosen by executable");
        compare(finish(alpha), std::string("6 0\n"), scenario, "this server received");
        compare(finish(beta), std::string(), scenario, "the other server received nothing");
    }
}

void fallbackNeedsTheClass()
{
    {
        const std::string scenario = "server beside its console";
        Win32ServerWindows windows;
        // The console exists but does not hold the server, so the search has to go on to the
        // top-level windows. The plain fake lies outside alphaRoot, hence byExecutable must be
        // false.
        Fake fake = start({plainFake, L"测试服 [无限版]", L"TFrmMain",
            consoleTitle(Variant::Gee, testServer), true});
        const Outcome outcome = reload(windows, reloadCommand(0), testServer, alphaRoot);
        check(outcome.posted && !outcome.byExecutable, scenario, "posted to the top-level window");
        compare(finish(fake), std::string("4 0\n"), scenario, "server received");
    }
    {
        const std::string scenario = "window of another class with the server's title";
        Win32ServerWindows windows;
        // The title is right and only the class differs, so a search by title alone would post to
        // this window.
        Fake other = start({plainFake, L"测试服 [无限版]", L"TFrmOther"});
        const Outcome outcome = reload(windows, reloadCommand(0), testServer, alphaRoot);
        check(!outcome.posted, scenario, "nothing posted");
        compare(finish(other), std::string(), scenario, "the other window received nothing");
    }
}

void emptyGameName()
{
    const std::string scenario = "empty game name";
    Win32ServerWindows windows;
    // An empty name followed by the edition gives exactly this title, so the window could match;
    // reload() must refuse all the same.
    Fake bare = start({plainFake, L" [无限版]"});
    const Outcome outcome = reload(windows, reloadCommand(0), {L"", L""}, alphaRoot);
    check(!outcome.posted, scenario, "nothing posted");
    compare(finish(bare), std::string(), scenario, "the bare-titled window received nothing");
}

// Relies on the earlier scenarios having closed their fakes, since a leftover server would receive
// the command.
void noServer()
{
    const std::string scenario = "no server running";
    Win32ServerWindows windows;
    check(!reload(windows, reloadCommand(0), testServer, alphaRoot).posted, scenario,
        "nothing posted");
    // The pointer form of dynamic_cast yields null for another type, which the check can report,
    // where the reference form would throw.
    check(dynamic_cast<Win32ServerWindows *>(&ServerWindows::instance()) != nullptr, scenario,
        "the platform's services are the Win32 ones");
}

} // namespace

// The scenarios share one desktop, so they run one after another and each finishes its fakes
// before the next begins.
int main()
{
    commandsByPageThroughTheConsole();
    gomAfterGee();
    titleCaseIgnored();
    executableDecides();
    fallbackNeedsTheClass();
    emptyGameName();
    noServer();
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
