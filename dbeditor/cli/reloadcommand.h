// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `reload --dir DIR --table StdItems|Monster|Magic`: asks a game server running on this machine
/// to reload a table, as the editor's "加载数据库" does. Prints the server's configuration and
/// the windows looked for, then the outcome.
namespace ReloadCommand {

/// Runs the command with the installed window services. Returns 0 when a server window was sent
/// the command; 1 with the reason on `err` when none was found (always so where no Windows
/// server can run); 2 for wrong options.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[] = u"--dir DIR --table StdItems|Monster|Magic";

} // namespace ReloadCommand
