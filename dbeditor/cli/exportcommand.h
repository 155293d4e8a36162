// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `export`: writes a table as the export dialog does (TXT, CSV, one field, item categories),
/// GBK files with CR LF line ends, into the folder --out.
namespace ExportCommand {

/// Runs the command: 0 with the written files on `out`; 1 with the reason on `err` when the
/// table cannot be read or a file cannot be written (an earlier file of that name then stays as
/// it was); 2 for wrong options.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--file NAME] --table StdItems|Monster|Magic "
      u"--format txt|csv|field|categories [--sep ;|,] [--field NAME] [--before TEXT] "
      u"[--after TEXT] [--filter EXPRESSION] [--all] --out DIR";

} // namespace ExportCommand
