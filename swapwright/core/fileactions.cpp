// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileactions.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <functional>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileActions {

namespace {

constexpr qint64 copyBlock = qint64(1) << 20;
constexpr QFileDevice::Permissions newFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A link is written through: the file it names is replaced, the link stays.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

// What the file's mode allows, without the "current user" flags: handing those back to
// setPermissions would turn the caller's own rights into owner bits (root may execute a file
// that only others may, and would make it executable for its owner).
QFileDevice::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Moves `from` to `to` unless `to` exists (a dangling link included); atomic where the file system
// allows, so a backup that exists is never overwritten by a concurrent one.
bool renameNoReplace(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
            reinterpret_cast<const wchar_t *>(to.utf16()), 0))
        return true;
    setError(error, QString::fromStdString(std::system_category().message(int(GetLastError()))));
    return false;
#else
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: a hard link refuses an existing name too.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
    }
    setError(error, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
#endif
}

// Fills a temporary file beside `target` and moves it to `target`, replacing the file there or
// (with `replace` false) only when there is none. QSaveFile would do the same, but its temporary
// name adds seven characters to the file's own, so it cannot write a file whose name is within
// seven characters of the system's limit; this name is short and fixed. Until the move the target
// is untouched, and on any failure the temporary file is removed.
bool writeBeside(const QString &target, bool replace, QFileDevice::Permissions permissions,
    const QDateTime &lastWrite, const std::function<bool(QFile &out, QString *error)> &fill,
    QString *error)
{
    const QString path = replace ? resolved(target) : target;
    QTemporaryFile temp(QFileInfo(path).absolutePath() + QLatin1String("/.swapwright-XXXXXX"));
    if (!temp.open()) {
        setError(error, temp.errorString());
        return false;
    }
    if (!fill(temp, error))
        return false;
    if (!syncToDisk(temp)) {
        setError(error, temp.errorString());
        return false;
    }
    temp.setPermissions(permissions);
    if (lastWrite.isValid())
        temp.setFileTime(lastWrite, QFileDevice::FileModificationTime);
    const QString tempName = temp.fileName();
    temp.close();
    temp.setAutoRemove(false);
    if (replace) {
        std::error_code failure;
        std::filesystem::rename(fsPath(tempName), fsPath(path), failure);
        if (!failure)
            return true;
        setError(error, QString::fromLocal8Bit(failure.message()));
    } else if (renameNoReplace(tempName, path, error)) {
        return true;
    }
    QFile::remove(tempName);
    return false;
}

// Copies the rest of `source` into `out` in blocks.
bool copyInto(QFile &source, QFile &out, QString *error)
{
    while (!source.atEnd()) {
        const QByteArray block = source.read(copyBlock);
        if (source.error() != QFileDevice::NoError) {
            setError(error, source.errorString());
            return false;
        }
        if (out.write(block) != block.size()) {
            setError(error, out.errorString());
            return false;
        }
    }
    return true;
}

} // namespace

QString backupName(const QString &path)
{
    return path + QLatin1String(".rpk");
}

QString backedUpName(const QString &backup)
{
    return backup.chopped(4);
}

bool makeArchiveOnly(const QString &path)
{
#ifdef Q_OS_WIN
    return SetFileAttributesW(
        reinterpret_cast<const wchar_t *>(path.utf16()), FILE_ATTRIBUTE_ARCHIVE);
#else
    const QFileDevice::Permissions now = modeOf(path);
    if (now.testFlag(QFileDevice::WriteOwner))
        return true;
    return QFile::setPermissions(path, now | QFileDevice::WriteOwner);
#endif
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeBeside(
        path, true, QFileInfo::exists(path) ? modeOf(resolved(path)) : newFileMode, {},
        [&bytes](QFile &out, QString *failure) {
            if (out.write(bytes) == bytes.size())
                return true;
            setError(failure, out.errorString());
            return false;
        },
        error);
}

bool makeBackup(const QString &path, const QString &backup, QString *error)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        setError(error, source.errorString());
        return false;
    }
    return writeBeside(
        backup, false, modeOf(path), source.fileTime(QFileDevice::FileModificationTime),
        [&source](QFile &out, QString *failure) { return copyInto(source, out, failure); }, error);
}

bool copyOver(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        setError(error, source.errorString());
        return false;
    }
    const QFileDevice::Permissions permissions
        = QFileInfo::exists(to) ? modeOf(resolved(to)) : modeOf(from);
    return writeBeside(
        to, true, permissions, source.fileTime(QFileDevice::FileModificationTime),
        [&source](QFile &out, QString *failure) { return copyInto(source, out, failure); }, error);
}

} // namespace FileActions
