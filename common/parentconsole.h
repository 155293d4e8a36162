// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// A Windows GUI program has no console of its own. For a headless run started from a console,
/// its standard output and error are connected to that console, each unless it already goes to a
/// file or a pipe. Nothing happens elsewhere, or when the program was not started from a console.
/// Call it before anything is written.
void attachParentConsole();
