// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// Exit codes of the headless commands.
namespace CliExit {
enum : int { Success = 0, Failure = 1, Usage = 2 };
}

/// Runs one headless command; `args` starts with the command name (no program name). Results go
/// to `out`, messages and usage to `err`; returns the process exit code.
int runCli(const QStringList &args, QTextStream &out, QTextStream &err);
