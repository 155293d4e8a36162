// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

/// An operating-system lock on a Paradox table file, and the handle that holds it.
///
/// Every check-and-write of a table happens under an exclusive lock and every read under a shared
/// one, so no program can write between another one's check and its write. The lock is advisory
/// and taken on the open handle, not the process (flock on Unix; LockFileEx on a byte far beyond
/// the end of the file on Windows, so that plain reads of the data are never refused), so two
/// tables of one process exclude each other too. It ends with this object.
///
/// A rewrite replaces the table by renaming a new file over it, which leaves a lock on the old
/// file: whoever locks a table must compare `identity()` with `identityOf(path)` before trusting
/// what it reads. On Windows the handle lets others rename over the file while it is held.
class ParadoxFileLock final
{
public:
    enum class Mode { Shared, Exclusive };

    /// Which file a handle or path reaches: device and inode, or volume and file index.
    struct Identity
    {
        quint64 device = 0;
        quint64 file = 0;
        bool valid = false;
        bool operator==(const Identity &) const = default;
    };

    /// Opens `path` (read-write for Exclusive) and takes the lock, trying for up to `waitMs`.
    /// Throws ToolkitError: Missing when there is no such file; Locked when it cannot be opened
    /// for the mode or another program keeps the lock for longer than that. On a file system
    /// without locks a shared lock goes without and an exclusive one is refused (Locked).
    ParadoxFileLock(const QString &path, Mode mode, int waitMs);
    ~ParadoxFileLock();
    Q_DISABLE_COPY_MOVE(ParadoxFileLock)

    /// The identity of the locked file.
    Identity identity() const;
    /// The identity of the file that `path` names now (invalid when there is none).
    static Identity identityOf(const QString &path);

    /// The locked file's size now.
    qint64 size() const;
    /// `length` bytes from `offset`, fewer at the end of the file. Throws ToolkitError.
    QByteArray read(qint64 offset, qint64 length) const;
    /// Writes `bytes` at `offset` and forces them to the disk. Throws ToolkitError.
    void write(qint64 offset, const QByteArray &bytes);
    /// Closes the file early, giving up the lock.
    void release();

private:
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};
