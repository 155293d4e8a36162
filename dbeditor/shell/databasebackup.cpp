// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/databasebackup.h"
#include "common/systemerror.h"

#include "common/runmark.h"
#include "common/wholefilewriter.h"
#include "data/serverpaths.h"
#include "data/tabledescriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace DatabaseBackup {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseBackup", text);
}

/// One file to copy: where it is and its name in the backup folder.
struct Copy
{
    QString from;
    QString name;
};

/// The directory as it is on disk, ending with "/".
QString withSlash(const QString &directory)
{
    QString dir = ServerPaths::findExisting(ServerPaths::normalized(directory));
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString existingFile(const QString &path)
{
    const QString found = ServerPaths::findExisting(path);
    return QFileInfo(found).isFile() ? found : QString();
}

/// The files of `source`; never an empty list.
Outcome<QList<Copy>> filesOf(const BackupSource &source)
{
    const auto missing = [](const QString &why) {
        return Outcome<QList<Copy>>::failed(ToolkitError::Kind::Missing, why);
    };
    QList<Copy> copies;
    if (source.directory.isEmpty())
        return missing(tr("没有数据库目录"));
    const QString dir = withSlash(source.directory);
    if (!QFileInfo(dir).isDir())
        return missing(tr("找不到数据库目录 %1").arg(QDir::toNativeSeparators(source.directory)));
    if (source.form == StorageForm::Paradox) {
        for (TableId id : {TableId::Skills, TableId::Monsters, TableId::Items}) {
            const QString &table = describe(id).tableName;
            const QString tablePath = existingFile(dir + table + QLatin1String(".DB"));
            if (tablePath.isEmpty())
                continue;
            copies.append({tablePath, QFileInfo(tablePath).fileName()});
            // The primary index and the memo file belong to the table.
            for (const char *companion : {".PX", ".MB"}) {
                const QString path = existingFile(dir + table + QLatin1String(companion));
                if (!path.isEmpty())
                    copies.append({path, QFileInfo(path).fileName()});
            }
        }
        if (copies.isEmpty())
            return missing(tr("%1 中没有数据表文件 Magic.DB、Monster.DB、StdItems.DB")
                               .arg(QDir::toNativeSeparators(dir)));
        return Outcome<QList<Copy>>::success(copies);
    }
    const QString file
        = source.file.isEmpty() ? QString() : existingFile(ServerPaths::normalized(source.file));
    if (file.isEmpty())
        return missing(tr("找不到数据库文件 %1").arg(QDir::toNativeSeparators(source.file)));
    copies.append({file,
        source.form == StorageForm::Access ? QStringLiteral("HeroDB.MDB")
                                           : QStringLiteral("GEEM2.DB")});
    return Outcome<QList<Copy>>::success(copies);
}

/// A copy through SQLite's online backup: one read transaction on the source, so a file that
/// another program writes meanwhile is copied as one consistent state.
bool copySqlite(const QString &from, const QString &to, QString &error)
{
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(
            to.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup *backup = sqlite3_backup_init(target, "main", source, "main")) {
            // A writer holding the file gets a few seconds to finish before we give up.
            for (int waits = 0;;) {
                rc = sqlite3_backup_step(backup, -1);
                if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waits++ < 200) {
                    sqlite3_sleep(25);
                    continue;
                }
                if (rc != SQLITE_OK)
                    break;
            }
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finished;
        } else {
            rc = sqlite3_errcode(target);
        }
    }
    if (rc != SQLITE_OK) {
        const char *message = source && sqlite3_errcode(source) != SQLITE_OK
            ? sqlite3_errmsg(source)
            : sqlite3_errstr(rc);
        error
            = tr("无法备份 %1：%2").arg(QDir::toNativeSeparators(from), QString::fromUtf8(message));
    }
    sqlite3_close(target);
    sqlite3_close(source);
    return rc == SQLITE_OK;
}

/// A copy whose every byte is checked: QFile::copy can leave a short file on a full disk.
bool copyFile(const QString &from, const QString &to, QString &error)
{
    const auto failed = [&](const QString &why) {
        error = tr("无法复制 %1：%2").arg(QDir::toNativeSeparators(from), why);
        return false;
    };
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return failed(SystemError::explained(source.errorString()));
    WholeFileWriter copy(to);
    if (!copy.open())
        return failed(SystemError::explained(copy.errorString()));
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(piece.data(), piece.size());
        if (got < 0)
            return failed(SystemError::explained(source.errorString()));
        if (got == 0)
            break;
        if (!copy.append(QByteArrayView(piece.constData(), got)))
            return failed(SystemError::explained(copy.errorString()));
    }
    if (!copy.commit())
        return failed(SystemError::explained(copy.errorString()));
    QFile::setPermissions(to, source.permissions());
    return true;
}

/// A staging folder: ".backup-<run mark>-" and six characters, or without the mark from an
/// earlier version.
const QRegularExpression &stagingName()
{
    static const QRegularExpression name(
        QStringLiteral("^\\.backup-(?:%1-)?[^/\\\\]{6}$").arg(RunMark::pattern()));
    return name;
}

/// Removes from `back` the staging folders of backups killed half way; a running backup's
/// folder stays. They are no backups: only complete folders get a backup's name.
void removeLeftovers(const QString &back)
{
    const QFileInfoList entries = QDir(back).entryInfoList(
        {QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = stagingName().match(entry.fileName());
        if (match.hasMatch() && !entry.isSymbolicLink()
            && RunMark::isOver(match.capturedView(1), entry.lastModified()))
            QDir(entry.filePath()).removeRecursively();
    }
}

/// Characters no folder name may hold on the systems the servers run on.
bool validPrefix(const QString &prefix)
{
    for (const QChar c : prefix) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

Outcome<BackupFolder> failed(const QString &error)
{
    return Outcome<BackupFolder>::failed(ToolkitError::Kind::General, error);
}

} // namespace

QString timeStamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy年MM月dd日hh时mm分ss秒"));
}

Outcome<BackupFolder> AutoBack(
    const BackupSource &source, const QString &prefix, const QDateTime &now)
{
    if (!validPrefix(prefix))
        return Outcome<BackupFolder>::failed(ToolkitError::Kind::InvalidValue,
            tr("备份名称含有不能用于文件夹名的字符：%1").arg(prefix));
    const Outcome<QList<Copy>> found = filesOf(source);
    if (!found.ok())
        return Outcome<BackupFolder>::failed(found.failure());
    const QList<Copy> &copies = found.value();
    QString error;

    const QString dir = withSlash(source.directory);
    const QString back = ServerPaths::findExisting(dir + QLatin1String("Back"));
    const bool madeBack = !QFileInfo::exists(back);
    if (madeBack && !QDir().mkdir(back))
        return failed(tr("无法创建文件夹 %1").arg(QDir::toNativeSeparators(back)));
    if (!QFileInfo(back).isDir())
        return failed(tr("%1 不是文件夹").arg(QDir::toNativeSeparators(back)));
    removeLeftovers(back);
    // Whatever fails from here leaves the database directory as it was.
    auto undo = [&](QTemporaryDir *staging, const QString &why) {
        if (staging)
            staging->remove();
        if (madeBack)
            QDir().rmdir(back);
        return failed(why);
    };

    BackupFolder result;
    {
        QTemporaryDir staging(
            back + QLatin1String("/.backup-") + RunMark::current() + QLatin1String("-XXXXXX"));
        if (!staging.isValid())
            return undo(nullptr,
                tr("无法在 %1 中创建文件夹：%2")
                    .arg(QDir::toNativeSeparators(back),
                        SystemError::explained(staging.errorString())));
        for (const Copy &copy : copies) {
            const QString to = staging.filePath(copy.name);
            const bool ok = source.form == StorageForm::Sqlite ? copySqlite(copy.from, to, error)
                                                               : copyFile(copy.from, to, error);
            if (!ok)
                return undo(&staging, error);
            result.files.append(copy.name);
        }
        // A folder of that name (a backup made in the same second) gets a numbered sibling;
        // rename never replaces an existing folder, so two writers cannot mix their files.
        const QString name = prefix + timeStamp(now);
        for (int n = 1; n <= 1000 && result.folder.isEmpty(); ++n) {
            const QString target = back + u'/' + (n == 1 ? name : name + u'_' + QString::number(n));
            if (QFileInfo::exists(target))
                continue;
            if (QDir().rename(staging.path(), target)) {
                staging.setAutoRemove(false);
                result.folder = target;
            } else if (!QFileInfo::exists(target)) {
                return undo(
                    &staging, tr("无法创建文件夹 %1").arg(QDir::toNativeSeparators(target)));
            }
        }
        if (result.folder.isEmpty())
            return undo(&staging,
                tr("无法创建文件夹 %1").arg(QDir::toNativeSeparators(back + u'/' + name)));
    }
    return Outcome<BackupFolder>::success(result);
}

} // namespace DatabaseBackup
