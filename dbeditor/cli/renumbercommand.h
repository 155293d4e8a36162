// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `renumber --dir DIR [--form F] [--file NAME]`: numbers the Idx of every item row 0, 1, 2, ...
/// in file order, as the editor's item sorting does, in one rewrite or one transaction. Exit 0
/// done (the row count on stdout), 1 refused (the reason first on stderr: read-only, locked,
/// conflict, missing, ...; nothing changed), 2 usage.
namespace RenumberCommand {

int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[] = u"--dir DIR [--form paradox|access|sqlite] [--file NAME]";

} // namespace RenumberCommand
