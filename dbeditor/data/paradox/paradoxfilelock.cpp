// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxfilelock.h"

#include "common/toolkiterror.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Opens a table file, polls for its lock until a deadline, and then serves size, identity, reads
// and writes through the handle that holds the lock. The constructor either finishes with an open
// handle or throws; as the destructor does not run after a throw, each failure once the file is
// open closes it first. Reads and writes name their offset explicitly and loop until the request
// is done, so they do not depend on a current file position. After release() there is no handle,
// so the other instance methods must not be called any more.
QString tr(const char *text)
{
    return QCoreApplication::translate("ParadoxFileLock", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// How long to wait between two attempts at a lock someone else holds.
constexpr int RetryMs = 5;

#ifdef Q_OS_WIN
/// Where the lock byte sits: far past any table, so it never covers data that others read.
constexpr DWORD LockOffsetHigh = 0x40000000;

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// The file index comes as two 32-bit halves: high 1 and low 2 give 0x100000002. On failure `valid`
// stays false; two such results compare equal, so check `valid` as well as equality.
ParadoxFileLock::Identity identityOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return {};
    return {
        info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}
#endif

} // namespace

// The lock is requested without blocking and retried every RetryMs, which lets `waitMs` bound the
// wait on both platforms.
ParadoxFileLock::ParadoxFileLock(const QString &path, Mode mode, int waitMs)
    : m_path(path)
{
    const bool exclusive = mode == Mode::Exclusive;
    const auto missing = [&path] {
        return ToolkitError(tr("文件 %1 不存在").arg(native(path)), ToolkitError::Kind::Missing);
    };
    // For an exclusive lock the failed open is reported as the file being held by someone; for a
    // shared one the message just gives the system's reason.
    const auto cannotOpen = [&path, exclusive](const QString &detail) {
        return ToolkitError(exclusive ? StorageMessages::fileHeld(native(path), detail)
                                      : tr("不能打开文件 %1（%2）").arg(native(path), detail),
            ToolkitError::Kind::Locked);
    };
    // A file without write permission is no sharing conflict: it says so as it is.
    const auto writeProtected = [&path](const QString &detail) {
        return ToolkitError(tr("不能写入文件 %1：它是只读文件（%2）").arg(native(path), detail),
            ToolkitError::Kind::ReadOnly);
    };
    const auto held = [&path] {
        return ToolkitError(tr("文件 %1 正被其他程序写入（已锁定），请稍后再试").arg(native(path)),
            ToolkitError::Kind::Locked);
    };
    const auto cannotLock = [&path](const QString &detail) {
        return ToolkitError(
            tr("不能锁定文件 %1，为免与其他程序同时写入，不作修改（%2）").arg(native(path), detail),
            ToolkitError::Kind::Locked);
    };
    // The deadline is tested only after a failed attempt, so a wait of 0 still tries once. A wait
    // of -1 never expires.
    QDeadlineTimer deadline(waitMs);

#ifdef Q_OS_WIN
    const std::wstring name = wide(path);
    // Delete sharing lets a rewrite (ours or another program's) rename over the file.
    m_handle = CreateFileW(name.c_str(), GENERIC_READ | (exclusive ? GENERIC_WRITE : 0),
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_handle == INVALID_HANDLE_VALUE) {
        // CreateFileW reports failure with INVALID_HANDLE_VALUE, while this class marks "no
        // handle" with null.
        m_handle = nullptr;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            throw missing();
        // Only a request to write can fail for lack of write permission; a reader that is denied
        // access gets the general message below.
        if (exclusive && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT))
            throw writeProtected(qt_error_string(int(error)));
        throw cannotOpen(qt_error_string(int(error)));
    }
    for (;;) {
        // The offset is 0x40000000 in the high half, that is 2^62, and one byte is locked there.
        // All users of the lock must agree on this offset, or they would not exclude each other.
        OVERLAPPED where {};
        where.OffsetHigh = LockOffsetHigh;
        const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
        if (LockFileEx(m_handle, flags, 0, 1, 0, &where))
            break;
        const DWORD error = GetLastError();
        // These two codes mean that someone else holds the lock, which is worth another try. Other
        // errors would not go away by waiting.
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            // A file system without locks: reading goes on, writing is not safe.
            if (!exclusive)
                break;
            CloseHandle(m_handle);
            m_handle = nullptr;
            throw cannotLock(qt_error_string(int(error)));
        }
        if (deadline.hasExpired()) {
            CloseHandle(m_handle);
            m_handle = nullptr;
            throw held();
        }
        QThread::msleep(RetryMs);
    }
#else
    // O_CLOEXEC keeps the descriptor out of programs started by this process. An flock lock lasts
    // until every copy of the descriptor is closed, so an inherited one would keep the table
    // locked.
    m_fd = ::open(QFile::encodeName(path).constData(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (m_fd < 0) {
        // errno is copied at once because later calls may overwrite it.
        const int error = errno;
        if (error == ENOENT)
            throw missing();
        if (exclusive && (error == EACCES || error == EPERM || error == EROFS))
            throw writeProtected(qt_error_string(error));
        throw cannotOpen(qt_error_string(error));
    }
    for (;;) {
        if (::flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            break;
        const int error = errno;
        // EWOULDBLOCK means the lock is taken and EINTR that a signal interrupted the call; both
        // go on to the deadline check and another try.
        if (error != EWOULDBLOCK && error != EINTR) {
            // A file system without locks: reading goes on, writing is not safe.
            if (!exclusive)
                break;
            ::close(m_fd);
            m_fd = -1;
            throw cannotLock(qt_error_string(error));
        }
        if (deadline.hasExpired()) {
            ::close(m_fd);
            m_fd = -1;
            throw held();
        }
        QThread::msleep(RetryMs);
    }
#endif
}

ParadoxFileLock::~ParadoxFileLock()
{
    release();
}

// Resetting the member makes a second call harmless, so the destructor can follow an early
// release.
void ParadoxFileLock::release()
{
    // Closing the handle releases the lock.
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

void ParadoxFileLock::fail(const QString &what) const
{
    throw ToolkitError(tr("%1文件 %2 失败").arg(what, native(m_path)));
}

// Asks the open handle, not the path, so after a rename over the table this still describes the
// old file.
ParadoxFileLock::Identity ParadoxFileLock::identity() const
{
#ifdef Q_OS_WIN
    return identityOfHandle(m_handle);
#else
    struct stat info;
    if (::fstat(m_fd, &info) != 0)
        return {};
    return {quint64(info.st_dev), quint64(info.st_ino), true};
#endif
}

ParadoxFileLock::Identity ParadoxFileLock::identityOf(const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring name = wide(path);
    // Access 0 asks for attributes only, so no read or write permission is needed and the lock
    // holder is not disturbed.
    HANDLE handle
        = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    const Identity result = identityOfHandle(handle);
    CloseHandle(handle);
    return result;
#else
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {quint64(info.st_dev), quint64(info.st_ino), true};
#endif
}

qint64 ParadoxFileLock::size() const
{
#ifdef Q_OS_WIN
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size))
        fail(tr("读取"));
    return size.QuadPart;
#else
    struct stat info;
    if (::fstat(m_fd, &info) != 0)
        fail(tr("读取"));
    return info.st_size;
#endif
}

// A length of zero or less gives an empty array. The buffer starts uninitialised, so it must be
// cut to the bytes really read before it is returned.
QByteArray ParadoxFileLock::read(qint64 offset, qint64 length) const
{
    QByteArray bytes(qsizetype(std::max<qint64>(length, 0)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const qint64 at = offset + done;
#ifdef Q_OS_WIN
        // The 64-bit position travels in two halves: 0x100000010 becomes Offset 0x10 and
        // OffsetHigh 1.
        OVERLAPPED where {};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so a long read goes in pieces of at most 1 GiB.
        const DWORD chunk = DWORD(std::min<qint64>(length - done, 1 << 30));
        if (!ReadFile(m_handle, bytes.data() + done, chunk, &got, &where)) {
            // With an explicit offset, reading at or past the end is reported as this error; it
            // ends the read like a count of 0 and is no failure.
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            fail(tr("读取"));
        }
#else
        const ssize_t got = ::pread(m_fd, bytes.data() + done, size_t(length - done), off_t(at));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(tr("读取"));
        }
#endif
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

// An empty array writes nothing but still flushes. When a later piece fails, the pieces already
// written stay in the file.
void ParadoxFileLock::write(qint64 offset, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 at = offset + done;
#ifdef Q_OS_WIN
        OVERLAPPED where {};
        where.Offset = DWORD(at);
        where.OffsetHigh = DWORD(at >> 32);
        DWORD put = 0;
        if (!WriteFile(m_handle, bytes.constData() + done, DWORD(bytes.size() - done), &put, &where)
            || put == 0)
            fail(tr("写入"));
#else
        const ssize_t put
            = ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(at));
        if (put < 0 && errno == EINTR)
            continue;
        // A write that makes no progress counts as failed, otherwise the loop would never end.
        if (put <= 0)
            fail(tr("写入"));
#endif
        done += put;
    }
#ifdef Q_OS_WIN
    if (!FlushFileBuffers(m_handle))
        fail(tr("写入"));
#else
    // Data may still sit in the system's cache after pwrite, so success is reported only once
    // fsync has returned.
    if (::fsync(m_fd) != 0)
        fail(tr("写入"));
#endif
}
