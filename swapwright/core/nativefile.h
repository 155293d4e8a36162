// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fileidentity.h"
#include "core/nativepath.h"

#include <QDateTime>
#include <QString>

#include <optional>

/// What the system says about a file, links followed.
struct FileStatus
{
    FileIdentity identity;
    qint64 size = 0;
    /// How many names (hard links) the file has.
    quint64 links = 1;
    /// The permission bits (POSIX) or the attributes (Windows).
    quint32 mode = 0;
    /// The last-write time in the system's own units, to hand to `PendingFile::setLastWrite`.
    qint64 lastWrite = 0;
    bool isFile = false;
    bool isFolder = false;

    /// The last-write time as a date.
    QDateTime lastWriteTime() const;
    /// The last-write time in milliseconds since 1970-01-01 UTC.
    qint64 lastWriteMSecs() const;
};

class NativeFolder;

/// A file opened for reading by its native path. Every failure keeps the system's error text.
class NativeFile final
{
    Q_DISABLE_COPY_MOVE(NativeFile)
public:
    NativeFile() = default;
    ~NativeFile() { close(); }

    /// Opens a regular file (links followed); false for anything else, with the error text.
    bool open(const NativePath &path);
    /// The same for the file `name` in `folder`.
    bool open(const NativeFolder &folder, const NativePath &name);
    void close();
    bool isOpen() const;

    /// The file's status, read when it was opened.
    const FileStatus &status() const { return m_status; }
    /// The text of the last failure.
    const QString &errorText() const { return m_error; }

    /// Reads up to `size` bytes; 0 at the end, -1 on failure. A regular file gives fewer only at
    /// its end, so one read of more than the file's size reads it all without a second call.
    qint64 read(char *buffer, qint64 size);
    /// Goes back to the first byte.
    bool rewind();

    /// The status of `path` (links followed; with `followLinks` false, a link is neither file
    /// nor folder); nothing when it cannot be read.
    static std::optional<FileStatus> statusOf(const NativePath &path, bool followLinks = true);
    /// Whether `path` names a link.
    static bool isLink(const NativePath &path);

private:
    bool finishOpening();

#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    FileStatus m_status;
    QString m_error;
};
