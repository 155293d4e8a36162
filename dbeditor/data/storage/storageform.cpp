// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/storageform.h"

#include "common/toolkiterror.h"
#include "data/paradox/paradoxtable.h"
#include "data/serverpaths.h"
#include "data/storagemessages.h"
#include "data/tabledescriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace StorageForms {

namespace {

// Settles which of three storage forms a database directory is read in, and opens its tables. An
// open normalizes the directory, looks for the files of each form, takes the wanted form or the
// first fallback that is present, and opens the database file if that form has one. The result is
// then passed to the table opener, which asks that file for a table or opens a separate .DB file.
// Nothing is cached, so a later call looks at the disk again.
QString withSlash(const QString &directory)
{
    QString dir = ServerPaths::normalized(directory);
    // Callers append a file name straight to the result, so the slash must be there. Passing a
    // result in again adds no second one.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

} // namespace

QString databaseFile(const QString &directory, const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString path = ServerPaths::findExisting(withSlash(directory) + fileName);
    // A directory that happens to bear the name does not count as a database file.
    return QFileInfo(path).isFile() ? path : QString();
}

std::optional<StorageForm> fromModeNumber(int mode)
{
    // Compares with the known forms instead of casting, so 0 or 4 gives nullopt and not an enum
    // value that chooseForm would turn into a bad array index.
    for (StorageForm form : {StorageForm::Paradox, StorageForm::Access, StorageForm::Sqlite}) {
        if (modeNumber(form) == mode)
            return form;
    }
    return std::nullopt;
}

int modeNumber(StorageForm form)
{
    return static_cast<int>(form);
}

bool PresentForms::holds(StorageForm form) const
{
    switch (form) {
    case StorageForm::Paradox:
        return paradox;
    case StorageForm::Access:
        return !accessFile.isEmpty();
    case StorageForm::Sqlite:
        return !sqliteFile.isEmpty();
    }
    return false;
}

PresentForms findForms(
    const QString &directory, const QString &accessFileName, const QString &sqliteFileName)
{
    const QString dir = withSlash(directory);
    PresentForms present;
    for (TableId table : allTables) {
        if (QFileInfo(paradoxTablePath(dir, describe(table).tableName)).isFile())
            present.paradox = true;
    }
    present.accessFile = databaseFile(dir, accessFileName);
    present.sqliteFile = databaseFile(dir, sqliteFileName);
    return present;
}

std::optional<StorageForm> chooseForm(StorageForm wanted, const PresentForms &present)
{
    // The two file forms stand in for each other before the table files do; a Paradox server
    // whose table files are gone may have been converted to a file form.
    static constexpr StorageForm fallbacks[][3] = {
        {StorageForm::Paradox, StorageForm::Access, StorageForm::Sqlite},
        {StorageForm::Access, StorageForm::Sqlite, StorageForm::Paradox},
        {StorageForm::Sqlite, StorageForm::Access, StorageForm::Paradox},
    };
    // The rows stand in enum order, so the form's number minus 1 selects its row. Wanted Sqlite
    // (3) reads row 2: with only table files present it tries Sqlite, then Access, and returns
    // Paradox. Enum and rows must change together.
    for (StorageForm form : fallbacks[modeNumber(wanted) - 1]) {
        if (present.holds(form))
            return form;
    }
    return std::nullopt;
}

std::shared_ptr<DatabaseFile> openFile(StorageForm form, const QString &path)
{
    switch (form) {
    case StorageForm::Access:
        return openAccessFile(path);
    case StorageForm::Sqlite:
        return openSqliteFile(path);
    case StorageForm::Paradox:
        break;
    }
    throw ToolkitError(
        QCoreApplication::translate("StorageForms", "Paradox 数据表不是一个数据库文件：%1")
            .arg(QDir::toNativeSeparators(path)));
}

OpenedDatabase open(StorageForm wanted, const QString &directory, const QString &accessFileName,
    const QString &sqliteFileName)
{
    OpenedDatabase db;
    db.directory = withSlash(directory);
    const PresentForms present = findForms(db.directory, accessFileName, sqliteFileName);
    db.form = chooseForm(wanted, present).value_or(StorageForm::Paradox);
    if (db.form == StorageForm::Access)
        db.file = openFile(db.form, present.accessFile);
    else if (db.form == StorageForm::Sqlite)
        db.file = openFile(db.form, present.sqliteFile);
    return db;
}

OpenedDatabase openExactly(StorageForm form, const QString &directory, const QString &fileName)
{
    OpenedDatabase db;
    db.directory = withSlash(directory);
    db.form = form;
    if (form == StorageForm::Paradox)
        return db;
    const QString path = databaseFile(db.directory, fileName);
    if (path.isEmpty())
        throw ToolkitError(
            StorageMessages::noDatabaseFile(QDir::toNativeSeparators(db.directory + fileName)),
            ToolkitError::Kind::Missing);
    db.file = openFile(form, path);
    return db;
}

QString paradoxTablePath(const QString &directory, const QString &tableName)
{
    return ServerPaths::findExisting(withSlash(directory) + tableName + QLatin1String(".DB"));
}

std::unique_ptr<TableStorage> openTable(const OpenedDatabase &database, const QString &tableName)
{
    if (database.form == StorageForm::Paradox) {
        const QString path = paradoxTablePath(database.directory, tableName);
        if (!QFileInfo(path).isFile())
            throw ToolkitError(QCoreApplication::translate("StorageForms", "找不到数据表文件 %1")
                                   .arg(QDir::toNativeSeparators(path)),
                ToolkitError::Kind::Missing);
        return Paradox::openTable(path);
    }
    return database.file->openTable(tableName);
}

QString name(StorageForm form)
{
    switch (form) {
    case StorageForm::Paradox:
        return QStringLiteral("paradox");
    case StorageForm::Access:
        return QStringLiteral("access");
    case StorageForm::Sqlite:
        return QStringLiteral("sqlite");
    }
    return {};
}

std::optional<StorageForm> fromName(const QString &text)
{
    for (StorageForm form : {StorageForm::Paradox, StorageForm::Access, StorageForm::Sqlite}) {
        // Going through name() keeps both directions on one spelling: "SQLite" matches "sqlite",
        // and an empty text matches nothing.
        if (text.compare(name(form), Qt::CaseInsensitive) == 0)
            return form;
    }
    return std::nullopt;
}

} // namespace StorageForms
