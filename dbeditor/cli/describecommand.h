// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `describe --dir DIR [table options] --idx N`: the description lines of the item whose Idx is
/// N, one per line, as the editor's text mode shows them.
namespace DescribeCommand {

/// Runs the command. Returns 0 with the lines on `out`; 1 with a message on `err` when the table
/// cannot be read, N is not a whole number, no item has that Idx, or the description stops at a
/// field error (the lines built before it are still printed); 2 for wrong options.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--table NAME] [--file NAME] "
      u"[--filter EXPRESSION] --idx N";

} // namespace DescribeCommand
