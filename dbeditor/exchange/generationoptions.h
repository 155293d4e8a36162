// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/outcome.h"
#include "data/databasefile.h"
#include "data/storage/storageform.h"
#include "exchange/tablelayouts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

/// Makes one backup of the open database with a folder-name prefix (the editor's `AutoBack`).
using BackupFunction = std::function<Outcome<>(const QString &prefix)>;

/// Creates an empty Access file at a path that does not exist and opens it.
using AccessFileFactory = std::function<std::shared_ptr<DatabaseFile>(const QString &path)>;

/// The tables the editor has open, whose rows a generation imports.
struct ConversionSource
{
    /// The storage form the editor works on; none while nothing is open.
    std::optional<StorageForm> form;
    QString databaseDirectory;
    QString accessFileName = QString::fromLatin1(StorageForms::defaultAccessFileName);
    QString sqliteFileName = QString::fromLatin1(StorageForms::defaultSqliteFileName);
};

/// One step of a generation, reported as it is done.
struct GenerationProgress
{
    enum class Step {
        TableCreated, ///< an empty table of the layout exists (`path`)
        BackupMade, ///< the backup before replacing `table` succeeded
        RowCopied, ///< row `row` of `rows` is in the new table (in memory or a transaction)
        TableFilled, ///< every row is in the new table (an SQL file's, in the run's transaction)
        CopyWritten, ///< the filled table is beside the live one under a temporary name
        CopyChecked, ///< that copy reads back with every row
        LiveReleased, ///< the editor let go of the live table
        LiveReplaced, ///< the live file is the new table
        LiveReopened, ///< the editor opened it again
    };
    Step step = Step::TableCreated;
    QString table;
    QString path;
    qsizetype row = 0;
    qsizetype rows = 0;
    int fields = 0; ///< fields of the new table
};

using ProgressFunction = std::function<void(const GenerationProgress &)>;

/// What the conversion and generation dialog asks for.
struct GenerationOptions
{
    /// The main window's server directory; the new tables go to its "Gee" or "Gom" folder.
    QString serverDirectory;
    Engine engine = Engine::Gee;
    StorageForm form = StorageForm::Paradox;
    /// Any of "StdItems", "Monster", "Magic"; they are made in that order.
    QStringList tables;
    /// "生成后导入现有数据": copy the rows of the open tables into the new ones.
    bool importExisting = false;
    /// "导入前备份": for Paradox, back up and then put each filled table in place of the live one.
    bool backupFirst = true;
    ConversionSource source;
    BackupFunction backup;
    /// Called before a live table's file is replaced, and after (also when the replacement
    /// failed), with the table's name; the editor closes and reopens its dataset.
    std::function<void(const QString &table)> releaseTable;
    std::function<void(const QString &table)> reopenTable;
    /// How an Access file is made; by default the platform's way (AccessFileCreator).
    AccessFileFactory createAccessFile;
    ProgressFunction progress;
};

/// What a finished generation made.
struct GeneratedDatabase
{
    QString notice; ///< the completion notice
    QStringList created; ///< files written in the engine's folder
    QStringList replaced; ///< live tables that now hold the new layout
};
