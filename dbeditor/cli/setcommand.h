// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `set --dir DIR [--form F] [--file NAME] --table T (--row N | --idx N) --field F --value V
/// [--expect OLD]`: writes one cell through the dataset, as an edit in the grid does, so the
/// storage's rules for other programs' changes apply. With --expect only while the cell still
/// holds OLD. Exit 0 written, 1 refused (the reason first on stderr: conflict, locked,
/// read-only, damaged, bad value, missing, failed), 2 usage.
namespace SetCommand {

int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--file NAME] --table StdItems|Monster|Magic "
      u"(--row N | --idx N) --field NAME --value TEXT [--expect OLD]";

} // namespace SetCommand
