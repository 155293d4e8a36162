// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;

/// `generate --dir DIR --engine gee|gom --form paradox|sqlite|access --tables LIST [--convert]
/// [--backup]`: makes the engine's empty tables in DIR's "Gee" or "Gom" folder; with --convert
/// fills them with the rows of the Paradox tables in DIR's database folder (for SQLite and
/// Access, of those tables too), and with --backup also backs up and puts each filled Paradox
/// table in place of the live one.
namespace GenerateCommand {

/// Makes one backup of the database of `serverDirectory` with a folder-name prefix (the
/// editor's `AutoBack`); gives the reason when it failed.
using Backup
    = std::function<std::optional<QString>(const QString &serverDirectory, const QString &prefix)>;

/// Installs the backup that --backup runs. Until one is installed, --backup is refused.
void setBackup(Backup backup);

/// Runs the command: 0 done, 1 refused or failed (the reason on `err`), 2 wrong options.
/// Progress lines and the closing notice go to `out`.
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR --engine gee|gom --form paradox|sqlite|access --tables StdItems,Monster,Magic "
      u"[--convert] [--backup]";

} // namespace GenerateCommand
