// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/dumpcommand.h"

#include "exchange/textimport.h"

#include <QStringList>

class QTextStream;

/// `import`: stores the lines of a delimited GBK text file in a table, as the import dialog
/// does.
namespace ImportCommand {

/// Runs the command: 0 when the rows are stored (rejected values listed in the error file,
/// whose path is printed); 1 with the reason on `err` when the file cannot be read, holds no
/// data, the table is read only or the import fails (the table is then as it was); 2 for wrong
/// options.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

/// The backup that --backup takes before anything changes: the editor's backup of the database
/// that `table` lies in.
ImportBackup backupStep(const DumpCommand::TableOptions &table);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--file NAME] --table StdItems|Monster|Magic "
      u"--input FILE [--empty] [--overwrite-idx] [--backup] [--errors FILE]";

} // namespace ImportCommand
