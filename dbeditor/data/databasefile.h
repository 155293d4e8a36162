// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/tablestorage.h"

#include <QString>
#include <QStringList>

#include <memory>

/// One database file holding several tables (the SQLite and the Access storage forms).
/// Tables opened from it keep the file open; they may outlive this object.
class DatabaseFile
{
public:
    virtual ~DatabaseFile() = default;

    /// The names of the tables in the file.
    virtual QStringList tableNames() const = 0;
    /// Opens table `name` (found without regard to case) and reads its field list.
    /// Throws ToolkitError (Missing) when the file has no such table.
    virtual std::unique_ptr<TableStorage> openTable(const QString &name) = 0;
    /// Runs one SQL statement without results (table creation). Throws ToolkitError.
    virtual void execute(const QString &statement) = 0;
};

/// Opens an SQLite file with normal locking. `create` makes a new empty file when none exists;
/// otherwise a missing file is an error. Throws ToolkitError (Missing, Damaged, Locked).
std::shared_ptr<DatabaseFile> openSqliteFile(const QString &path, bool create = false);

/// Opens an Access (.MDB) file. On Linux it is read through mdbtools and every write throws
/// ToolkitError (ReadOnly); on Windows through ODBC with the Microsoft Access driver.
std::shared_ptr<DatabaseFile> openAccessFile(const QString &path);
