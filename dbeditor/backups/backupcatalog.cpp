// SPDX-License-Identifier: GPL-3.0-or-later
#include "backups/backupcatalog.h"

#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/serverpaths.h"
#include "data/tabledescriptor.h"
#include "data/tablestorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace BackupCatalog {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BackupCatalog", text);
}

/// A folder name: an optional prefix, the time stamp DatabaseBackup writes, and the "_2", "_3"
/// of a second backup in the same second.
const QRegularExpression &folderName()
{
    static const QRegularExpression name(
        QStringLiteral("^(.*?)(\\d{4}年\\d{2}月\\d{2}日\\d{2}时\\d{2}分\\d{2}秒)(?:_\\d+)?$"));
    return name;
}

BackupKind kindOf(const QString &prefix)
{
    for (const BackupKind kind : {BackupKind::Manual, BackupKind::BeforeImport,
             BackupKind::BeforeGeneration, BackupKind::BeforeRestore}) {
        if (prefix == prefixOf(kind))
            return kind;
    }
    // Backups made from scripts with a prefix of their own are kept by hand, like manual ones.
    return prefix.isEmpty() ? BackupKind::Periodic : BackupKind::Manual;
}

qint64 sizeOf(const QString &folder)
{
    qint64 size = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        size += files.nextFileInfo().size();
    return size;
}

/// The canonical name of a table called `name` without regard to case, or empty text.
QString knownTable(const QString &name)
{
    const std::optional<TableId> table = tableNamed(name);
    return table ? describe(*table).tableName : QString();
}

/// Fills form, file and tables from what the folder holds; false when it holds no table.
bool readContents(BackupEntry &entry)
{
    for (const auto &[form, fileName] : {std::pair {StorageForm::Sqlite, "GEEM2.DB"},
             std::pair {StorageForm::Access, "HeroDB.MDB"}}) {
        const QString file = StorageForms::databaseFile(entry.path, QLatin1String(fileName));
        if (file.isEmpty())
            continue;
        entry.form = form;
        entry.file = file;
        try {
            const auto database = StorageForms::openFile(form, file);
            for (const QString &name : database->tableNames()) {
                const QString table = knownTable(name);
                if (!table.isEmpty())
                    entry.tables.append(table);
            }
        } catch (const ToolkitError &) {
            // A damaged copy is still listed: its size and time tell the user what it was.
        }
        return true;
    }
    entry.form = StorageForm::Paradox;
    for (TableId id : allTables) {
        const QString &table = describe(id).tableName;
        if (QFileInfo(StorageForms::paradoxTablePath(entry.path, table)).isFile())
            entry.tables.append(table);
    }
    return !entry.tables.isEmpty();
}

} // namespace

QString prefixOf(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Manual:
        return tr("手动_");
    case BackupKind::BeforeImport:
        return tr("导入_");
    case BackupKind::BeforeGeneration:
        return tr("生成前_");
    case BackupKind::BeforeRestore:
        return tr("恢复前_");
    case BackupKind::Periodic:
        break;
    }
    return {};
}

QString kindText(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Manual:
        return tr("手动备份");
    case BackupKind::BeforeImport:
        return tr("导入前备份");
    case BackupKind::BeforeGeneration:
        return tr("生成前备份");
    case BackupKind::BeforeRestore:
        return tr("恢复前备份");
    case BackupKind::Periodic:
        break;
    }
    return tr("定时备份");
}

QList<BackupEntry> list(const QString &databaseDirectory)
{
    QList<BackupEntry> entries;
    QString dir = ServerPaths::findExisting(ServerPaths::normalized(databaseDirectory));
    if (!dir.endsWith(u'/'))
        dir += u'/';
    const QString back = ServerPaths::findExisting(dir + QLatin1String("Back"));
    if (!QFileInfo(back).isDir())
        return entries;
    // Hidden folders are staging folders of backups that are not complete.
    const QFileInfoList folders
        = QDir(back).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders) {
        BackupEntry entry;
        entry.name = folder.fileName();
        entry.path = folder.absoluteFilePath();
        const QRegularExpressionMatch match = folderName().match(entry.name);
        if (match.hasMatch()) {
            entry.kind = kindOf(match.captured(1));
            entry.time = QDateTime::fromString(
                match.captured(2), QStringLiteral("yyyy年MM月dd日hh时mm分ss秒"));
        } else {
            entry.kind = BackupKind::Manual;
        }
        if (!readContents(entry))
            continue;
        entry.size = sizeOf(entry.path);
        entries.append(entry);
    }
    std::stable_sort(
        entries.begin(), entries.end(), [](const BackupEntry &a, const BackupEntry &b) {
            if (a.time != b.time)
                return a.time > b.time;
            // "_2" after the first of the same second: the longer name is the later one.
            if (a.name.size() != b.name.size())
                return a.name.size() > b.name.size();
            return a.name > b.name;
        });
    return entries;
}

qint64 totalSize(const QList<BackupEntry> &entries)
{
    qint64 total = 0;
    for (const BackupEntry &entry : entries)
        total += entry.size;
    return total;
}

const BackupEntry *find(const QList<BackupEntry> &entries, const QString &name)
{
    for (const BackupEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

QStringList removeOldPeriodic(const QString &databaseDirectory, int keep)
{
    QStringList removed;
    if (keep <= 0)
        return removed;
    int kept = 0;
    // Only names that carry a time stamp: a periodic backup's is nothing else.
    for (const BackupEntry &entry : list(databaseDirectory)) {
        if (entry.kind != BackupKind::Periodic || !entry.time.isValid() || ++kept <= keep)
            continue;
        if (QDir(entry.path).removeRecursively())
            removed.append(entry.name);
    }
    return removed;
}

std::unique_ptr<TableStorage> openTable(const BackupEntry &entry, const QString &table)
{
    StorageForms::OpenedDatabase database;
    database.form = entry.form;
    database.directory = entry.path.endsWith(u'/') ? entry.path : entry.path + u'/';
    if (entry.form != StorageForm::Paradox)
        database.file = StorageForms::openFile(entry.form, entry.file);
    return StorageForms::openTable(database, table);
}

} // namespace BackupCatalog
