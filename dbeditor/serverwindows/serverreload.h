// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverwindows/serverwindows.h"

#include <string>

/// Asking a game server that runs on this machine to reload a table: the window titles of the
/// two engine families (GEE, GOM), the lookup of the server's main window and the posted command.
/// Plain C++ without Qt, like the window services it drives, so the whole lookup runs in the
/// Win32 test under Wine.
namespace ServerReload {

enum class Variant { Gee, Gom };

/// "GameName" and "GameDirectory" of section "GameConf" in the server's Config.ini.
struct GameConf
{
    std::wstring gameName;
    std::wstring gameDirectory;
};

/// What a lookup did.
struct Outcome
{
    bool posted = false;
    Variant variant = Variant::Gee;
    /// The window that was sent the command; 0 when none.
    ServerWindows::Handle window = 0;
    /// True when that window was chosen for its executable being the server's M2Server.exe.
    bool byExecutable = false;
};

/// The class of the server's main window.
inline constexpr wchar_t serverWindowClass[] = L"TFrmMain";

/// The command that reloads the table of a page of the main window: items (0) 4, monsters (1) 6,
/// skills (2) 5; 0 for any other page.
unsigned reloadCommand(int page);

/// "GEE" or "GOM".
std::wstring variantName(Variant variant);
/// The title of the engine's console window: "GeeM2引擎控制台-" + name + " [" + directory + "]",
/// or "GameOfMir引擎控制台 [" + name + " " + directory + "]".
std::wstring consoleTitle(Variant variant, const GameConf &conf);
/// The title of the server's main window: name + " [无限版]" (GEE) or name + " [商业版]" (GOM).
std::wstring serverTitle(Variant variant, const GameConf &conf);
/// The server's executable below `serverRoot`: "Mir200\M2Server.exe".
std::wstring serverExecutable(const std::wstring &serverRoot);
/// True when `a` and `b` name the same file as Windows compares paths: letters without regard
/// to case, "/" and "\" alike, repeated separators as one.
bool samePath(const std::wstring &a, const std::wstring &b);
/// `a` and `b` equal after upper-casing the letters A to Z (as the server tools compare titles).
bool sameTitle(const std::wstring &a, const std::wstring &b);

/// `LoadDateDB`: finds the main window of the `variant` server and posts `command` to it.
///
/// With an empty game name nothing is looked for. Windows of class "TFrmMain" whose title
/// matches are looked for below the console window (or among all top-level windows when no
/// console runs); among several, the one whose executable is the server's M2Server.exe wins,
/// otherwise the last one. When none matches, a top-level window of that class and title is
/// taken.
Outcome LoadDateDB(ServerWindows &windows, unsigned command, Variant variant, const GameConf &conf,
    const std::wstring &serverRoot);

/// The reload: `LoadDateDB` for GEE, then for GOM when GEE found nothing.
Outcome reload(
    ServerWindows &windows, unsigned command, const GameConf &conf, const std::wstring &serverRoot);

} // namespace ServerReload
