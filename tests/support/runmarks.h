// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/runmark.h"

#include <QString>

/// Run marks for leftovers that a test makes by hand (see RunMark).
namespace RunMarks {

/// A run of this machine that is over: no system gives out this process id (Linux stops at
/// 2^22, Windows ids are multiples of 4).
inline QString endedRun()
{
    return RunMark::current().section(u'-', 0, 0) + QStringLiteral("-2147483646");
}

/// A run of another machine sharing the folder, whose process this one cannot see.
inline QString otherMachine()
{
    QString machine = RunMark::current().section(u'-', 0, 0);
    machine[0] = machine[0] == u'0' ? u'1' : u'0';
    return machine + QStringLiteral("-4242");
}

} // namespace RunMarks
