// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `rows --dir DIR [--form F] [--file NAME] --table T (--copy N (--paste-before M | --append) |
/// --delete N | --insert-blank M)`: one row command of the editor's row menu, on rows numbered
/// 1, 2, ... in file order. On StdItems a paste, an append or a delete renumbers the items, and a
/// blank row gets the row count + 1 as its Idx; a blank row is stored at once. Each command is
/// one rewrite or one transaction. Exit 0 done (the row count on stdout), 1 refused (the reason
/// first on stderr; nothing changed), 2 usage.
namespace RowsCommand {

int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--file NAME] --table StdItems|Monster|Magic "
      u"(--copy N (--paste-before M | --append) | --delete N | --insert-blank M)";

} // namespace RowsCommand
