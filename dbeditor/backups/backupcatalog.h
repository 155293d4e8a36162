// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/storage/storageform.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TableStorage;

/// Why a backup was made, as its folder name's prefix tells.
enum class BackupKind { Periodic, Manual, BeforeImport, BeforeGeneration, BeforeRestore };

/// One complete backup folder under "Back" of a database directory.
struct BackupEntry
{
    QString name; ///< the folder's name ("手动_2026年01月02日03时04分05秒")
    QString path; ///< the folder
    BackupKind kind = BackupKind::Periodic;
    QDateTime time; ///< from the name; invalid when the name carries no time stamp
    StorageForm form = StorageForm::Paradox;
    QStringList tables; ///< the tables it holds
    QString file; ///< the Access or SQLite file in it; empty for Paradox tables
    qint64 size = 0; ///< bytes of every file in it
};

namespace BackupCatalog {

/// The prefix of a kind's folder names ("" for periodic backups).
QString prefixOf(BackupKind kind);
/// The kind in words for the user.
QString kindText(BackupKind kind);

/// The backups under "Back" of `databaseDirectory`, newest first (by their time stamp, then by
/// name). Staging folders of running or killed backups are no backups and are left out, as are
/// folders holding no table file.
QList<BackupEntry> list(const QString &databaseDirectory);

/// The bytes all of `entries` take.
qint64 totalSize(const QList<BackupEntry> &entries);

/// The backup called `name` among `entries`, or null.
const BackupEntry *find(const QList<BackupEntry> &entries, const QString &name);

/// Removes the oldest periodic backups under "Back" of `databaseDirectory` so that `keep` of
/// them remain; `keep` 0 or less removes nothing. Backups of every other kind stay. Returns the
/// names removed; a folder that cannot be removed whole is left to the next call.
QStringList removeOldPeriodic(const QString &databaseDirectory, int keep);

/// The table `table` as the backup holds it, for reading: nothing here writes to a backup.
/// Throws ToolkitError (Missing when the backup has no such table).
std::unique_ptr<TableStorage> openTable(const BackupEntry &entry, const QString &table);

} // namespace BackupCatalog
