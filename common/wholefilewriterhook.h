// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <functional>

/// For tests: lets them make the low-level writes of every WholeFileWriter behave as those of a
/// full or failing disk. Product code never includes this.
namespace WholeFileWriterHook {

/// What one low-level write does instead of the system's: with `error` set (an errno value, or
/// a Windows error code on Windows) it fails with that error and stores nothing; otherwise it
/// stores the first `stored` bytes (at most those asked for; 0 stores nothing).
struct Outcome
{
    qint64 stored = 0;
    int error = 0;
};

/// Called with the byte count of each low-level write.
using Write = std::function<Outcome(qint64 requested)>;

/// Installs `write` for every writer of the process; an empty function restores the system's
/// writes. Only while no writer runs on another thread.
void install(Write write);

} // namespace WholeFileWriterHook
