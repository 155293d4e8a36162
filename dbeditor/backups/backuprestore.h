// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backups/backupcatalog.h"
#include "shell/databasebackup.h"

#include <QString>
#include <QStringList>

#include <functional>

class Dataset;

/// The live database a restore writes, and how the editor that has it open takes part.
struct LiveDatabase
{
    BackupSource source;
    /// The editor's open dataset of `table`, through which rows are written so that its view
    /// and its conflict checks see them; null (or no function) lets the restore open its own.
    std::function<Dataset *(const QString &table)> dataset;
    /// Before a live file is replaced the editor lets go of `table` (empty text: of the whole
    /// database file), and opens it again afterwards, also when the replacement failed.
    std::function<void(const QString &table)> release;
    std::function<void(const QString &table)> reopen;
};

/// What a restore did.
struct RestoreResult
{
    QString safetyBackup; ///< the "恢复前_" backup of the live database made first
    QStringList tables; ///< the tables restored
    qsizetype rows = 0; ///< rows written (for chosen rows: updated, added and removed)
};

/// Puts back a backup, one table of it, or chosen rows of one table. Every restore first backs
/// the live database up with the prefix "恢复前_", so it can itself be undone; nothing is
/// written when that backup fails. Each throws ToolkitError, leaving every table it did not
/// reach as it was and the one it was writing old or new, never half.
namespace BackupRestore {

/// Every table of the backup. The same form's files come back whole: Paradox tables each
/// renamed into place, an SQLite database through SQLite's online backup (one transaction), an
/// Access file as a whole-file replacement. A backup of another form is written table by table.
RestoreResult restoreAll(const BackupEntry &backup, const LiveDatabase &live);

/// One table: a Paradox table renamed into place as the conversion does, in the other forms
/// every row replaced in one group of the dataset (one transaction).
RestoreResult restoreTable(
    const BackupEntry &backup, const QString &table, const LiveDatabase &live);

/// The rows of `table` whose keys (as the comparison names them) are `keys`, in one group of the
/// dataset: a row both hold takes the backup's values of the fields both have, a row only the
/// backup holds is added at the end, one only the live table holds is removed. A key neither
/// holds is refused (Missing) before anything is written.
RestoreResult restoreRows(const BackupEntry &backup, const QString &table, const QStringList &keys,
    const LiveDatabase &live);

} // namespace BackupRestore
