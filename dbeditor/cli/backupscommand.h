// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `backups --dir DIR`: the backups under Back of a server, newest first, one a line;
/// `backups diff ... --backup NAME --table T`: what differs between the backup's table and the
/// live one; `backups restore ... --backup NAME [--table T [--rows KEY,...]]`: puts the backup,
/// a table of it or chosen rows back, after a "恢复前_" backup of the live database.
namespace BackupsCommand {

/// Runs the command; returns the exit status (0, 1 refused or failed, 2 usage).
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"[diff|restore] --dir DIR [--form paradox|access|sqlite] [--file NAME] [--backup NAME] "
      u"[--table StdItems|Monster|Magic] [--rows KEY,...]";

} // namespace BackupsCommand
