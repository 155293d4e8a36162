// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

/// The mark that temporary files and folders carry in their names, so that a later run can tell
/// what a killed run left behind from the work of a run still going: "<machine>-<process id>",
/// the machine as 8 hex digits of its host name's hash.
///
/// A process id only means something on its own machine, and may be used again by a later
/// process; so a leftover is taken as over when its machine is this one and no process of that
/// id runs (one that runs, whatever it is, keeps the leftover), or, for a mark of another machine
/// sharing the folder (or a name without a mark, from an earlier version), once it has not been
/// written for a day: no backup, conversion or file write of this toolkit takes that long.
namespace RunMark {

/// This process's mark.
QString current();

/// The pattern of a mark inside a regular expression, as one capturing group.
QString pattern();

/// Whether `text` is a whole mark, as `pattern` matches it; for threads that must not build a
/// regular expression (one built on a worker thread keeps a Windows process from ending under
/// Wine).
bool isMark(QStringView text);

/// Whether the run of `mark` is over (see above); `lastWritten` is the leftover's last-write
/// time. An empty mark is a name without one.
bool isOver(QStringView mark, const QDateTime &lastWritten);

} // namespace RunMark
