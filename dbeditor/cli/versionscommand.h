// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `versions (list | add DIR | pick N | remove N)`: the editor's stored server version list.
/// Entries are numbered from 1 and printed as "N<TAB>path<TAB>name".
namespace VersionsCommand {

/// Runs the command: `list` prints the entries; `add` appends DIR with the game name of its
/// Config.ini and prints the new entry; `pick` moves entry N to the top, makes its path the
/// editor's server directory and prints the path; `remove` removes entry N. Returns 0 when done;
/// 1 with the reason on `err` when DIR is no folder or is listed already, or no entry N exists;
/// 2 for wrong arguments.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[] = u"(list | add DIR | pick N | remove N)";

} // namespace VersionsCommand
