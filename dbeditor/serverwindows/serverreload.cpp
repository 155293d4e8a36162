// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverwindows/serverreload.h"

namespace ServerReload {

namespace {

// Finds a running game server's main window by class and title and posts a reload command to it.
// The reload tries the GEE titles first, then the GOM ones, and each lookup searches below the
// matching console window before falling back to a top-level search. Title and path comparisons
// both fold case through upperAscii, which changes only a to z and leaves other letters as they
// are. Nothing is kept between calls.
std::wstring upperAscii(std::wstring text)
{
    for (wchar_t &c : text) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

std::wstring comparablePath(const std::wstring &path)
{
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : upperAscii(path)) {
        if (c == L'/')
            c = L'\\';
        // Runs after the slash conversion, so mixed separators collapse too: "c:/a//b" becomes
        // "C:\A\B". The leading pair of a network path also shrinks to one, alike on both sides of
        // a comparison.
        if (c == L'\\' && !out.empty() && out.back() == L'\\')
            continue;
        out.push_back(c);
    }
    return out;
}

bool blank(const std::wstring &text)
{
    for (wchar_t c : text) {
        // Control characters count as blank along with the space; a full-width space does not.
        if (c > L' ')
            return false;
    }
    return true;
}

} // namespace

unsigned reloadCommand(int page)
{
    switch (page) {
    case 0:
        return 4;
    case 1:
        return 6;
    case 2:
        return 5;
    default:
        return 0;
    }
}

std::wstring variantName(Variant variant)
{
    return variant == Variant::Gee ? L"GEE" : L"GOM";
}

std::wstring consoleTitle(Variant variant, const GameConf &conf)
{
    if (variant == Variant::Gee)
        return L"GeeM2引擎控制台-" + conf.gameName + L" [" + conf.gameDirectory + L"]";
    return L"GameOfMir引擎控制台 [" + conf.gameName + L" " + conf.gameDirectory + L"]";
}

std::wstring serverTitle(Variant variant, const GameConf &conf)
{
    return conf.gameName + (variant == Variant::Gee ? L" [无限版]" : L" [商业版]");
}

std::wstring serverExecutable(const std::wstring &serverRoot)
{
    return serverRoot + L"\\Mir200\\M2Server.exe";
}

bool samePath(const std::wstring &a, const std::wstring &b)
{
    return comparablePath(a) == comparablePath(b);
}

bool sameTitle(const std::wstring &a, const std::wstring &b)
{
    return upperAscii(a) == upperAscii(b);
}

Outcome LoadDateDB(ServerWindows &windows, unsigned command, Variant variant, const GameConf &conf,
    const std::wstring &serverRoot)
{
    Outcome outcome;
    outcome.variant = variant;
    // Without a game name only windows titled with the bare edition tag could match: any
    // server's, or none. The caller then tells the user to reload by hand.
    if (blank(conf.gameName))
        return outcome;
    const std::wstring expected = serverTitle(variant, conf);
    const std::wstring executable = serverExecutable(serverRoot);
    const ServerWindows::Handle console = windows.findTopLevel({}, consoleTitle(variant, conf));

    // Several servers of one name may run (copies of one installation); the one started from
    // this server root is meant, else the last window found, as the server tools always did.
    ServerWindows::Handle found = 0;
    for (const ServerWindows::Handle window : windows.children(console)) {
        if (windows.className(window) != serverWindowClass
            || !sameTitle(windows.title(window), expected))
            continue;
        found = window;
        if (samePath(windows.executablePath(window), executable)) {
            outcome.byExecutable = true;
            break;
        }
    }
    if (found == 0)
        found = windows.findTopLevel(serverWindowClass, expected);
    if (found == 0)
        return outcome;
    outcome.window = found;
    outcome.posted = windows.postCommand(found, command);
    return outcome;
}

Outcome reload(
    ServerWindows &windows, unsigned command, const GameConf &conf, const std::wstring &serverRoot)
{
    const Outcome gee = LoadDateDB(windows, command, Variant::Gee, conf, serverRoot);
    if (gee.posted)
        return gee;
    return LoadDateDB(windows, command, Variant::Gom, conf, serverRoot);
}

} // namespace ServerReload
