// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pendingfile.h"

#include "common/runmark.h"
#include "common/systemerror.h"

#include <algorithm>
#include <optional>

#ifdef Q_OS_WIN
#include <QRandomGenerator>
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr QLatin1StringView tempPrefix {".swapwright-"};

// The name's start before its six random characters: ".swapwright-<mark>-".
const QString &tempStem()
{
    static const QString stem = tempPrefix + RunMark::current() + u'-';
    return stem;
}

bool isAsciiAlphanumeric(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// The mark in a temporary name, empty for a name of an earlier version (which had none); nothing
// for a name that is no temporary name. Read by hand: this runs on the worker's thread, where a
// regular expression must not be built (see RunMark::isMark).
std::optional<QStringView> leftoverMark(QStringView name)
{
    if (!name.startsWith(tempPrefix))
        return std::nullopt;
    QStringView rest = name.sliced(tempPrefix.size());
    if (rest.size() < 6 || !std::all_of(rest.end() - 6, rest.end(), isAsciiAlphanumeric))
        return std::nullopt;
    rest.chop(6);
    if (rest.isEmpty())
        return rest;
    if (!rest.endsWith(u'-'))
        return std::nullopt;
    rest.chop(1);
    if (!RunMark::isMark(rest))
        return std::nullopt;
    return rest;
}

#ifdef Q_OS_WIN
const wchar_t *wide(const NativePath &path)
{
    return reinterpret_cast<const wchar_t *>(path.native().utf16());
}

// The attributes a replaced file may carry over.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN
    | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
#endif

} // namespace

PendingFile::PendingFile(NativePath target)
    : m_target(std::move(target))
{
}

PendingFile::~PendingFile()
{
    discard();
}

// Resetting the handle makes a second call harmless; discard() runs this again after finish() has
// already closed the file.
void PendingFile::closeHandle()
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

bool PendingFile::create()
{
    const NativePath folder = m_target.folder();
#ifdef Q_OS_WIN
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->bounded(0x1000000), 16)
                                   .rightJustified(6, u'0');
        m_temp = NativePath(folder.native() + tempStem() + suffix);
        HANDLE handle = CreateFileW(
            wide(m_temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = handle;
            m_created = true;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) {
            m_error = SystemError::last();
            return false;
        }
    }
    m_error = SystemError::text(ERROR_FILE_EXISTS);
    return false;
#else
    QByteArray name = folder.native() + tempStem().toLatin1() + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = SystemError::last();
        return false;
    }
    m_fd = fd;
    m_temp = NativePath(name);
    m_created = true;
    return true;
#endif
}

bool PendingFile::write(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
#ifdef Q_OS_WIN
        DWORD written = 0;
        if (!WriteFile(m_handle, data, DWORD(qMin<qint64>(left, 1 << 30)), &written, nullptr)) {
            m_error = SystemError::last();
            return false;
        }
#else
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_error = SystemError::last();
            return false;
        }
#endif
        // A write that stores nothing would loop for ever; the systems give a full disk for it.
        if (written == 0) {
#ifdef Q_OS_WIN
            m_error = SystemError::text(ERROR_DISK_FULL);
#else
            m_error = SystemError::text(ENOSPC);
#endif
            return false;
        }
        data += written;
        left -= qint64(written);
        m_size += qint64(written);
    }
    return true;
}

bool PendingFile::finish(quint32 mode, std::optional<qint64> lastWrite, Sync sync)
{
#ifdef Q_OS_WIN
    // Windows syncs one file at a time: a batch has nothing cheaper to do it with.
    Q_UNUSED(sync)
    if (!FlushFileBuffers(m_handle)) {
        m_error = SystemError::last();
        return false;
    }
    if (lastWrite) {
        FILETIME t;
        t.dwLowDateTime = DWORD(*lastWrite & 0xFFFFFFFF);
        t.dwHighDateTime = DWORD(quint64(*lastWrite) >> 32);
        SetFileTime(m_handle, nullptr, nullptr, &t);
    }
    closeHandle();
    const DWORD attributes = mode & keptAttributes;
    SetFileAttributesW(wide(m_temp), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
    return true;
#else
    // The bytes reach the disk before the rename: after a crash the name holds the old file or
    // the whole new one. A batch syncs them later, before any of its renames.
    if (sync == Sync::Now && ::fsync(m_fd) != 0) {
        m_error = SystemError::last();
        return false;
    }
    if (::fchmod(m_fd, mode_t(mode & 07777)) != 0) {
        m_error = SystemError::last();
        return false;
    }
    if (lastWrite) {
        const struct timespec times[2] = {
            {0, UTIME_OMIT},
            {time_t(*lastWrite / 1000000000), long(*lastWrite % 1000000000)},
        };
        ::futimens(m_fd, times);
    }
    if (::close(m_fd) != 0) {
        m_fd = -1;
        m_error = SystemError::last();
        return false;
    }
    m_fd = -1;
    return true;
#endif
}

bool PendingFile::commit(bool replace)
{
#ifdef Q_OS_WIN
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(wide(m_temp), wide(m_target), flags)) {
        m_error = SystemError::last();
        return false;
    }
#else
    if (replace) {
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            m_error = SystemError::last();
            return false;
        }
    } else if (::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE)
        != 0) {
        // These two codes mean the flag or the call is not supported. An existing target gives
        // EEXIST and fails here.
        if (errno != EINVAL && errno != ENOSYS) {
            m_error = SystemError::last();
            return false;
        }
        // A file system without the no-replace rename: a hard link refuses an existing name too.
        if (::link(m_temp.c_str(), m_target.c_str()) != 0) {
            m_error = SystemError::last();
            return false;
        }
        ::unlink(m_temp.c_str());
    }
#endif
    // The temporary name is gone, so discard() has nothing left to remove. A failed commit returns
    // earlier with m_created still true.
    m_created = false;
    return true;
}

// The handle is closed first because on Windows the file was opened without sharing and could not
// be deleted while open. Clearing m_created makes repeated calls do nothing.
void PendingFile::discard()
{
    closeHandle();
    if (!m_created)
        return;
#ifdef Q_OS_WIN
    DeleteFileW(wide(m_temp));
#else
    ::unlink(m_temp.c_str());
#endif
    m_created = false;
}

void PendingFile::removeLeftovers(const NativePath &folder)
{
#ifdef Q_OS_WIN
    // The system's own listing: QDir's name filters would build a regular expression on this
    // worker thread.
    QStringList names;
    WIN32_FIND_DATAW found;
    const QString pattern = folder.native() + tempPrefix + u'*';
    HANDLE search = FindFirstFileExW(reinterpret_cast<const wchar_t *>(pattern.utf16()),
        FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.append(QString::fromWCharArray(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
#else
    QStringList names;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        // Every name that can match is ASCII.
        if (std::strncmp(entry->d_name, tempPrefix.data(), size_t(tempPrefix.size())) == 0)
            names.append(QString::fromLatin1(entry->d_name));
    }
    ::closedir(dir);
#endif
    for (const QString &name : std::as_const(names)) {
        const std::optional<QStringView> mark = leftoverMark(name);
        if (!mark)
            continue;
        const NativePath path = folder + NativePath::fromText(name);
        const std::optional<FileStatus> status = NativeFile::statusOf(path, false);
        if (!status || !status->isFile || !RunMark::isOver(*mark, status->lastWriteTime()))
            continue;
#ifdef Q_OS_WIN
        DeleteFileW(wide(path));
#else
        ::unlink(path.c_str());
#endif
    }
}
