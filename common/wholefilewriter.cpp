// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/wholefilewriter.h"

#include "common/runmark.h"
#include "common/systemerror.h"
#include "common/wholefilewriterhook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <string>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

WholeFileWriterHook::Write &hook()
{
    static WholeFileWriterHook::Write write;
    return write;
}

#ifdef Q_OS_WIN
constexpr int NoSpace = ERROR_DISK_FULL;
constexpr int Denied = ERROR_ACCESS_DENIED;

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}
#else
constexpr int NoSpace = ENOSPC;
constexpr int Denied = EACCES;

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}
#endif

/// The largest piece one system call is asked to write.
constexpr qint64 MaxChunk = qint64(1) << 30;

/// The target with links followed, as QSaveFile finds it; a link to a missing file names where
/// the file goes.
QString followLinks(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymbolicLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymbolicLink() ? path : info.filePath();
}

QString randomPart()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString part;
    for (int i = 0; i < 6; ++i)
        part += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return part;
}

const QRegularExpression &leftoverName()
{
    static const QRegularExpression name(
        QStringLiteral("^\\.tarnel-%1-[0-9a-z]{6}\\.tmp$").arg(RunMark::pattern()));
    return name;
}

/// Removes `path` unless a writer holds it: on Windows a writer's file cannot be deleted while it
/// is open; elsewhere the writer holds a lock on it from creation to rename.
void removeUnlessHeld(const QString &path)
{
#ifdef Q_OS_WIN
    DeleteFileW(wide(path).c_str());
#else
    const QByteArray name = local(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
        ::unlink(name.constData());
    ::close(fd);
#endif
}

/// Removes from `folder` the temporary files of writers whose run is over.
void removeLeftovers(const QString &folder)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral(".tarnel-*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = leftoverName().match(entry.fileName());
        if (match.hasMatch() && RunMark::isOver(match.capturedView(1), entry.lastModified()))
            removeUnlessHeld(entry.filePath());
    }
}

} // namespace

namespace WholeFileWriterHook {

void install(Write write)
{
    hook() = std::move(write);
}

} // namespace WholeFileWriterHook

WholeFileWriter::WholeFileWriter(QString target)
    : m_target(std::move(target))
{
}

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

bool WholeFileWriter::write(const QString &target, QByteArrayView bytes, QString *error)
{
    WholeFileWriter writer(target);
    const bool written = writer.open() && writer.append(bytes) && writer.commit();
    if (!written && error)
        *error = writer.errorString();
    return written;
}

bool WholeFileWriter::open()
{
    if (m_state != State::New)
        return m_state == State::Open;
    m_final = followLinks(m_target);
    const QFileInfo existing(m_final);
    if (existing.exists() && !existing.isWritable())
        return fail(Denied);
    const QString folder = existing.absolutePath();
    removeLeftovers(folder);
    const QString stem = folder + QStringLiteral("/.tarnel-") + RunMark::current() + u'-';

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp = stem + randomPart() + QStringLiteral(".tmp");
#ifdef Q_OS_WIN
        // No delete sharing: nobody removes the file while it is written.
        HANDLE handle = CreateFileW(wide(temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return fail(int(error));
        }
        m_handle = handle;
        m_temp = temp;
#else
        // A new file is made as the target would be; an existing one's permissions follow below.
        const int fd = ::open(local(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
            existing.exists() ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno);
        }
        m_fd = fd;
        m_temp = temp;
        // Held until the rename; a file system without locks still has the run mark.
        ::flock(fd, LOCK_EX | LOCK_NB);
        struct stat info;
        if (existing.exists() && ::stat(local(m_final).constData(), &info) == 0)
            ::fchmod(fd, info.st_mode & 07777);
#endif
        m_state = State::Open;
        return true;
    }
#ifdef Q_OS_WIN
    return fail(ERROR_FILE_EXISTS);
#else
    return fail(EEXIST);
#endif
}

bool WholeFileWriter::append(QByteArrayView bytes)
{
    if (m_state != State::Open)
        return false;
    const char *data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        qint64 chunk = std::min(left, MaxChunk);
        int error = 0;
        if (const WholeFileWriterHook::Write &injected = hook()) {
            const WholeFileWriterHook::Outcome outcome = injected(chunk);
            error = outcome.error;
            chunk = std::clamp<qint64>(outcome.stored, 0, chunk);
        }
        qint64 put = 0;
        if (error == 0 && chunk > 0) {
#ifdef Q_OS_WIN
            DWORD written = 0;
            if (WriteFile(m_handle, data, DWORD(chunk), &written, nullptr))
                put = qint64(written);
            else
                error = int(GetLastError());
#else
            const ssize_t written = ::write(m_fd, data, size_t(chunk));
            if (written >= 0)
                put = qint64(written);
            else if (errno == EINTR)
                continue;
            else
                error = errno;
#endif
        }
        if (error != 0)
            return fail(error);
        // A write that stores nothing has no cause the systems name but a full disk.
        if (put == 0)
            return fail(NoSpace);
        data += put;
        left -= put;
        m_size += put;
    }
    return true;
}

bool WholeFileWriter::finish()
{
    if (m_state == State::Finished)
        return true;
    if (m_state != State::Open)
        return false;
#ifdef Q_OS_WIN
    if (!FlushFileBuffers(m_handle))
        return fail(int(GetLastError()));
    // Windows renames no file that is open.
    const bool closed = CloseHandle(m_handle);
    m_handle = nullptr;
    if (!closed)
        return fail(int(GetLastError()));
#else
    // The bytes reach the disk before the rename: after a crash the target holds the old file
    // or the whole new one.
    if (::fsync(m_fd) != 0)
        return fail(errno);
#endif
    m_state = State::Finished;
    return true;
}

bool WholeFileWriter::commit()
{
    if (!finish())
        return false;
#ifdef Q_OS_WIN
    if (!MoveFileExW(wide(m_temp).c_str(), wide(m_final).c_str(),
            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(int(GetLastError()));
#else
    if (::rename(local(m_temp).constData(), local(m_final).constData()) != 0)
        return fail(errno);
    closeHandle();
    // The folder's new entry reaches the disk too; the file is in place whatever this gives.
    const int folder = ::open(
        local(QFileInfo(m_final).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
#endif
    m_temp.clear();
    m_state = State::Committed;
    return true;
}

void WholeFileWriter::discard()
{
    closeHandle();
    if (!m_temp.isEmpty()) {
#ifdef Q_OS_WIN
        DeleteFileW(wide(m_temp).c_str());
#else
        ::unlink(local(m_temp).constData());
#endif
        m_temp.clear();
    }
    if (m_state != State::Committed)
        m_state = State::Cancelled;
}

bool WholeFileWriter::fail(int systemError)
{
    m_error = SystemError::text(systemError);
    discard();
    return false;
}

void WholeFileWriter::closeHandle()
{
#ifdef Q_OS_WIN
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
#else
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
#endif
}
