// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

/// `check --dir DIR [--form F] [--file NAME] [--kinds a,b,...]`: the health check of the
/// server's three tables and its monsters' drop lists. One finding per line on stdout, UTF-8,
/// tab-separated: kind, table or file, row or line (empty for a whole file), field, value,
/// message (see HealthFinding::line), in a stable order. Exit 0 nothing found, 1 something
/// found, or refused with the reason word first on stderr (stdout then empty), 2 usage.
namespace CheckCommand {

int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--file NAME] [--kinds KIND,...]";

} // namespace CheckCommand
