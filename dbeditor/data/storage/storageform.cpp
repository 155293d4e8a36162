// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storage/storageform.h"

#include "data/paradox/paradoxtable.h"
#include "data/serverpaths.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace StorageForms {

namespace {
QString existingFile(const QString &directory, const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString path = ServerPaths::findExisting(directory + fileName);
    return QFileInfo(path).isFile() ? path : QString();
}
} // namespace

OpenedDatabase open(StorageForm wanted, const QString &directory, const QString &accessFileName,
                    const QString &sqliteFileName)
{
    OpenedDatabase db;
    db.directory = ServerPaths::normalized(directory);
    if (!db.directory.endsWith(u'/'))
        db.directory += u'/';
    if (wanted == StorageForm::Paradox)
        return db;

    const QString access = existingFile(db.directory, accessFileName);
    const QString sqlite = existingFile(db.directory, sqliteFileName);
    const bool accessFirst = wanted == StorageForm::Access;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool tryAccess = (attempt == 0) == accessFirst;
        if (tryAccess && !access.isEmpty()) {
            db.form = StorageForm::Access;
            db.file = openAccessFile(access);
            return db;
        }
        if (!tryAccess && !sqlite.isEmpty()) {
            db.form = StorageForm::Sqlite;
            db.file = openSqliteFile(sqlite);
            return db;
        }
    }
    return db;
}

QString paradoxTablePath(const QString &directory, const QString &tableName)
{
    QString dir = ServerPaths::normalized(directory);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return ServerPaths::findExisting(dir + tableName + QLatin1String(".DB"));
}

std::unique_ptr<TableStorage> openTable(const OpenedDatabase &database, const QString &tableName)
{
    if (database.form == StorageForm::Paradox) {
        const QString path = paradoxTablePath(database.directory, tableName);
        if (!QFileInfo(path).isFile())
            throw ToolkitError(QCoreApplication::translate("StorageForms", "找不到数据表文件 %1")
                                   .arg(path),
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
        if (text.compare(name(form), Qt::CaseInsensitive) == 0)
            return form;
    }
    return std::nullopt;
}

} // namespace StorageForms
