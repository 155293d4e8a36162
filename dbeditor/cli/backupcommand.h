// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/databasebackup.h"

#include <QStringList>

class QTextStream;

/// `backup --dir DIR [--form paradox|access|sqlite] [--file NAME] [--prefix TEXT]`: one backup
/// of a server's database as the editor makes it; prints the folder written.
namespace BackupCommand {

/// What a backup of the database named on the command line copies: DIR may name the server
/// directory or the database directory; FILE (or the form's default name) the single file.
BackupSource sourceFor(const QString &dir, StorageForm form, const QString &file);

/// Runs the command; returns the exit status (0, 1 when nothing could be backed up, 2 usage).
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--file NAME] [--prefix TEXT]";

} // namespace BackupCommand
