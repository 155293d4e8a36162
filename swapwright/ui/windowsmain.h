// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The program with its windows: the application, the main window and its event loop, until
/// the last window closes. Unmangled: where the windows are a module of their own, the program
/// loads it and looks this up by name only when a window is wanted.
extern "C" int swapwrightWindowsMain(int *argc, char **argv);
