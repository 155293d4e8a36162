// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

/// Swapwright without a window: one run for scripts on servers.
namespace Headless {

/// Whether `word` is a mode word that asks for a headless run.
bool isModeWord(const QString &word);

/// Whether the first argument asks for a run without a window (a mode word or --help).
bool isHeadlessRequest(const QString &word);

/// Runs `mode options...` (the arguments after the program name) on a worker thread, waiting in
/// a local event loop; needs a QCoreApplication. Writes the rows, tab-separated, and a count line
/// to `out` in UTF-8. Returns 0 after a run; 1 when an error cut the run short (the error goes
/// to `err`); 2 with an option error or a refused input (no file to handle included), whose
/// message (the main window's own) goes to `err`.
int run(const QStringList &args, QIODevice &out, QIODevice &err);

/// The usage text printed with an option error.
QString usage();

} // namespace Headless
