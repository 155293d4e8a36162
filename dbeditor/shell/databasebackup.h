// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/outcome.h"
#include "data/storage/storageform.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

/// The database a backup copies: the storage form, the database directory and, for the file
/// forms, the database file, as the last successful load found them.
struct BackupSource
{
    StorageForm form = StorageForm::Paradox;
    QString directory; ///< the database directory
    QString file; ///< the Access or SQLite file; not used for Paradox tables
};

/// What a backup wrote: the folder with the files in it.
struct BackupFolder
{
    QString folder;
    QStringList files; ///< the names in the folder
};

/// Copies of the game database in time-stamped folders under "Back" of the database directory.
namespace DatabaseBackup {

/// "yyyy年MM月dd日hh时mm分ss秒" of `when`.
QString timeStamp(const QDateTime &when);

/// `AutoBack`: one backup of `source` into "Back/<prefix><time stamp>" of its database directory.
///
/// Paradox: the three table files ("Magic.DB", "Monster.DB", "StdItems.DB", with their ".PX" and
/// ".MB" files when present) under their own names; Access: the file as "HeroDB.MDB"; SQLite:
/// the file through SQLite's online backup, as "GEEM2.DB". Names are found without regard to
/// case. The folder is filled under a temporary name (".backup-<run mark>-XXXXXX", see RunMark)
/// and renamed once complete; a folder of that name already there gets a numbered sibling ("_2",
/// "_3", ...). On failure nothing is left behind and the outcome says why (Missing when the
/// database directory or its files are not there); the temporary folders that killed backups
/// left in "Back" are removed first.
Outcome<BackupFolder> AutoBack(const BackupSource &source, const QString &prefix,
    const QDateTime &now = QDateTime::currentDateTime());

} // namespace DatabaseBackup
