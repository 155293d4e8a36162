// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `generate --dir DIR --engine gee|gom --form paradox|sqlite|access --tables LIST [--convert]
/// [--backup]`: makes the engine's empty tables in DIR's "Gee" or "Gom" folder; with --convert
/// fills them with the rows of the Paradox tables in DIR's database folder, and with --backup
/// also backs that database up (as the editor's `AutoBack` does, prefix "生成前_") and puts each
/// filled Paradox table in place of the live one.
namespace GenerateCommand {

/// Runs the command: 0 done, 1 refused or failed (the reason on `err`), 2 wrong options.
/// Progress lines and the closing notice go to `out`.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR --engine gee|gom --form paradox|sqlite|access --tables StdItems,Monster,Magic "
      u"[--convert] [--backup]";

} // namespace GenerateCommand
