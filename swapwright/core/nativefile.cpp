// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nativefile.h"

#include "common/systemerror.h"
#include "core/nativefolder.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
// The pointer goes into the path's own string, so it holds only while `path` lives unchanged; the
// callers here use it within a single system call.
const wchar_t *wide(const NativePath &path)
{
    return reinterpret_cast<const wchar_t *>(path.native().utf16());
}

// The high half is widened to 64 bits before the shift, or its bits would be lost: high 1 and low
// 5 give 4294967301.
qint64 fileTimeValue(const FILETIME &t)
{
    return (qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FileStatus statusFrom(const BY_HANDLE_FILE_INFORMATION &info)
{
    FileStatus s;
    s.identity.device = info.dwVolumeSerialNumber;
    s.identity.file = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    s.identity.valid = true;
    s.size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    s.links = info.nNumberOfLinks;
    s.mode = info.dwFileAttributes;
    s.lastWrite = fileTimeValue(info.ftLastWriteTime);
    s.isFolder = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    s.isFile = !s.isFolder && !(info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE);
    return s;
}
#else
// O_NOCTTY keeps a terminal opened by name from becoming the process's controlling one; O_CLOEXEC
// keeps the descriptor out of programs started with exec.
constexpr int openFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

FileStatus statusFrom(const struct stat &st)
{
    FileStatus s;
    s.identity.device = quint64(st.st_dev);
    s.identity.file = quint64(st.st_ino);
    s.identity.valid = true;
    s.size = qint64(st.st_size);
    s.links = quint64(st.st_nlink);
    // The mask drops the file type bits, so 0100644 becomes 0644; the type survives only in
    // `isFile` and `isFolder`.
    s.mode = quint32(st.st_mode & 07777);
    // Nanoseconds since 1970: 5 s and 20 ns give 5000000020. `PendingFile::finish` splits the
    // value with the same factor, so the two must change together.
    s.lastWrite = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.isFile = S_ISREG(st.st_mode);
    s.isFolder = S_ISDIR(st.st_mode);
    return s;
}
#endif

} // namespace

qint64 FileStatus::lastWriteMSecs() const
{
#ifdef Q_OS_WIN
    // 100 ns steps since 1601-01-01 UTC.
    constexpr qint64 epochDifferenceMs = 11644473600000LL;
    // 10000 steps of 100 ns make a millisecond: 116444736000000000 steps give 11644473600000 ms,
    // less the difference 0, which is 1970-01-01.
    return lastWrite / 10000 - epochDifferenceMs;
#else
    return lastWrite / 1000000;
#endif
}

QDateTime FileStatus::lastWriteTime() const
{
    return QDateTime::fromMSecsSinceEpoch(lastWriteMSecs());
}

bool NativeFile::isOpen() const
{
#ifdef Q_OS_WIN
    return m_handle != nullptr;
#else
    return m_fd >= 0;
#endif
}

void NativeFile::close()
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

bool NativeFile::open(const NativePath &path)
{
    // An object can be opened again: the earlier handle is released first, so it does not leak
    // even when the new open fails.
    close();
    m_error.clear();
#ifdef Q_OS_WIN
    // Sharing delete lets a rewritten file's new text be renamed over it while it is open.
    HANDLE handle = CreateFileW(wide(path), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // A failed CreateFileW returns INVALID_HANDLE_VALUE, not null. It is never stored, because
    // `isOpen` and `close` take any non-null handle for an open one.
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = SystemError::last();
        return false;
    }
    m_handle = handle;
#else
    // Not blocking: a name that became a pipe since the walk saw it must not hang the run.
    const int fd = ::open(path.c_str(), openFlags);
    if (fd < 0) {
        m_error = SystemError::last();
        return false;
    }
    m_fd = fd;
#endif
    return finishOpening();
}

bool NativeFile::open(const NativeFolder &folder, const NativePath &name)
{
#ifndef Q_OS_WIN
    if (folder.descriptor() >= 0) {
        close();
        m_error.clear();
        const int fd = ::openat(folder.descriptor(), name.c_str(), openFlags);
        if (fd < 0) {
            m_error = SystemError::last();
            return false;
        }
        m_fd = fd;
        return finishOpening();
    }
#endif
    // Reached on Windows, and elsewhere when the folder has no descriptor; the folder's path must
    // end with its separator, as the two are simply joined.
    return open(folder.path() + name);
}

// Both ways of opening end here. The status is asked of the open handle, not the name, so it
// describes the very file that `read` will use even if the name is given to another file
// meanwhile.
bool NativeFile::finishOpening()
{
#ifdef Q_OS_WIN
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(m_handle, &info)) {
        m_error = SystemError::last();
        close();
        return false;
    }
    m_status = statusFrom(info);
#else
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        m_error = SystemError::last();
        close();
        return false;
    }
    m_status = statusFrom(st);
#endif
    // A read-only open on POSIX also succeeds for folders and pipes, so they are turned away here.
    // `m_status` then still describes the rejected object.
    if (!m_status.isFile) {
        m_error = QStringLiteral("not a regular file");
        close();
        return false;
    }
    return true;
}

qint64 NativeFile::read(char *buffer, qint64 size)
{
#ifdef Q_OS_WIN
    DWORD got = 0;
    // The cap of 1 GiB keeps a 64-bit size from being cut when it is narrowed to DWORD.
    if (!ReadFile(m_handle, buffer, DWORD(qMin<qint64>(size, 1 << 30)), &got, nullptr)) {
        m_error = SystemError::last();
        return -1;
    }
    return got;
#else
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size_t(qMin<qint64>(size, 1 << 30)));
        if (got >= 0)
            return got;
        // A signal that arrives before any byte was read gives EINTR; the read is simply repeated.
        if (errno != EINTR) {
            m_error = SystemError::last();
            return -1;
        }
    }
#endif
}

bool NativeFile::rewind()
{
#ifdef Q_OS_WIN
    LARGE_INTEGER zero {};
    if (SetFilePointerEx(m_handle, zero, nullptr, FILE_BEGIN))
        return true;
#else
    if (::lseek(m_fd, 0, SEEK_SET) == 0)
        return true;
#endif
    m_error = SystemError::last();
    return false;
}

std::optional<FileStatus> NativeFile::statusOf(const NativePath &path, bool followLinks)
{
#ifdef Q_OS_WIN
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS; // folders open too
    if (!followLinks)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    // Asking only for the attributes lets this work on files whose contents may not be read.
    HANDLE handle = CreateFileW(wide(path), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok)
        return std::nullopt;
    FileStatus s = statusFrom(info);
    // A link to a folder carries the directory attribute itself, so `statusFrom` would call it a
    // folder. On POSIX, lstat() reports a type of its own for links and both flags are false
    // already.
    if (!followLinks && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        s.isFile = s.isFolder = false;
    return s;
#else
    struct stat st;
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return std::nullopt;
    return statusFrom(st);
#endif
}

bool NativeFile::isLink(const NativePath &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(wide(path));
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // pass for a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
#endif
}
