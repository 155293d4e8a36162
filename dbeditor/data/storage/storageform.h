// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/databasefile.h"
#include "data/tablestorage.h"

#include <QString>

#include <memory>
#include <optional>

/// The three ways a server stores its tables, numbered as the stored setting numbers them.
enum class StorageForm { Paradox = 1, Access = 2, Sqlite = 3 };

/// The storage-form policy: which form's files a database directory holds, the fallbacks
/// between forms, and opening the tables of the chosen form.
namespace StorageForms {

/// The default names of the single-file forms.
inline constexpr char defaultAccessFileName[] = "Herodb.MDB";
inline constexpr char defaultSqliteFileName[] = "GEEM2.DB";

/// The form a stored connection-mode number names (1, 2, 3); nullopt for any other number.
std::optional<StorageForm> fromModeNumber(int mode);
/// The number the settings keep for `form`.
int modeNumber(StorageForm form);

/// The path of the database file `fileName` in `directory`, found without regard to case; empty
/// when no such file is there.
QString databaseFile(const QString &directory, const QString &fileName);

/// What of each form a database directory holds.
struct PresentForms
{
    bool paradox = false; ///< at least one of the three table files
    QString accessFile; ///< the Access file's path; empty when there is none
    QString sqliteFile; ///< the SQLite file's path; empty when there is none

    bool holds(StorageForm form) const;
};

/// Looks in `directory` for the three Paradox table files and the two database files, without
/// regard to case.
PresentForms findForms(
    const QString &directory, const QString &accessFileName, const QString &sqliteFileName);

/// The form a load opens: `wanted` when its files are there, else the first present form of
/// the fallbacks: Paradox falls back to Access, then SQLite; Access to SQLite, then Paradox;
/// SQLite to Access, then Paradox. nullopt when no form's files are there.
std::optional<StorageForm> chooseForm(StorageForm wanted, const PresentForms &present);

/// Opens the Access or SQLite file at `path`. Throws ToolkitError.
std::shared_ptr<DatabaseFile> openFile(StorageForm form, const QString &path);

/// What an open found: the form it opened and, for the file forms, the file.
struct OpenedDatabase
{
    StorageForm form = StorageForm::Paradox;
    QString directory; ///< the database directory, ending with "/"
    std::shared_ptr<DatabaseFile> file; ///< the Access or SQLite file; null for Paradox
};

/// Opens the database of `directory` in the form `chooseForm` gives for `wanted`, or in Paradox
/// form when no form's files are there (opening a table then reports it missing). Paradox opens
/// nothing here (each table is its own file). Throws ToolkitError when a file that exists cannot
/// be opened.
OpenedDatabase open(StorageForm wanted, const QString &directory, const QString &accessFileName,
    const QString &sqliteFileName);

/// Opens the database of `directory` in `form` and no other, as a command line that names its
/// form wants: the Access or SQLite file `fileName` of the directory, found without regard to
/// case (Paradox opens nothing here, as in `open`). Throws ToolkitError: Missing when that file
/// is not there, or what opening it throws.
OpenedDatabase openExactly(StorageForm form, const QString &directory, const QString &fileName);

/// The path of a Paradox table file, found without regard to case.
QString paradoxTablePath(const QString &directory, const QString &tableName);

/// Opens `tableName` of an opened database. Throws ToolkitError (Missing when it is not there).
std::unique_ptr<TableStorage> openTable(const OpenedDatabase &database, const QString &tableName);

/// The form's name as the command line spells it ("paradox", "access", "sqlite").
QString name(StorageForm form);
std::optional<StorageForm> fromName(const QString &name);

} // namespace StorageForms
