// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/databasefile.h"
#include "data/tablestorage.h"

#include <QString>

#include <memory>
#include <optional>

/// The three ways a server stores its tables, numbered as the stored setting numbers them.
enum class StorageForm { Paradox = 1, Access = 2, Sqlite = 3 };

/// Opens the tables of one database directory in one storage form.
namespace StorageForms {

/// The default names of the single-file forms.
inline constexpr char defaultAccessFileName[] = "Herodb.MDB";
inline constexpr char defaultSqliteFileName[] = "GEEM2.DB";

/// What an open found: the form it opened and, for the file forms, the file.
struct OpenedDatabase
{
    StorageForm form = StorageForm::Paradox;
    QString directory;                  ///< the database directory, ending with "/"
    std::shared_ptr<DatabaseFile> file; ///< the Access or SQLite file; null for Paradox
};

/// Opens the database of `directory` in `wanted` form, falling back as the editor does: Access
/// tries the Access file, then the SQLite file, then Paradox tables; SQLite tries SQLite first.
/// Paradox opens nothing here (each table is its own file). Throws ToolkitError when a file
/// that exists cannot be opened.
OpenedDatabase open(StorageForm wanted, const QString &directory, const QString &accessFileName,
                    const QString &sqliteFileName);

/// The path of a Paradox table file, found without regard to case.
QString paradoxTablePath(const QString &directory, const QString &tableName);

/// Opens `tableName` of an opened database. Throws ToolkitError (Missing when it is not there).
std::unique_ptr<TableStorage> openTable(const OpenedDatabase &database, const QString &tableName);

/// The form's name as the command line spells it ("paradox", "access", "sqlite").
QString name(StorageForm form);
std::optional<StorageForm> fromName(const QString &name);

} // namespace StorageForms
