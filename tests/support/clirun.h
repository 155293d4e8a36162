// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/clicommands.h"

#include <QStringList>
#include <QTextStream>

/// What one in-process run of a dbeditor-cli command gave.
struct CliRun
{
    int exit = 0;
    QString out;
    QString err;
};

/// Runs the command line `args` (without the program name) in this process.
inline CliRun cli(const QStringList &args)
{
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exit = runCli(args, out, err);
    return run;
}
