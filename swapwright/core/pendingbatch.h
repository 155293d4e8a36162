// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pendingfile.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

/// Finished temporary files (`PendingFile::finish` with `Sync::Later`) put in place together:
/// one sync for them all, then the renames, then one sync of each folder they went into. Every
/// file is on the disk before its rename, as with a sync per file, so a crash leaves each target
/// old or new; but a sync per file costs more than the whole rewrite of a small file.
///
/// A file may bring the backup of its target: the backup goes in place first (never over an
/// existing file), on the disk under its name before the file is renamed; a file whose backup
/// does not get there stays as it was.
///
/// On Linux a file system is synced at once with syncfs(), asked through one of the batch's
/// files; where that fails (or is missing), and on other POSIX systems, each file is synced on
/// its own. Windows has no cheaper way than a FlushFileBuffers per file: there the files are
/// synced one by one as they are finished, and each rename is written through.
class PendingBatch final
{
    Q_DISABLE_COPY_MOVE(PendingBatch)
public:
    /// What came of one file.
    struct Outcome
    {
        bool replaced = false; ///< the target is the new file, and the system says it is on disk
        /// The system's text when not. After a failed sync of its folder the target may already
        /// be the new file: the system could not say that it is on the disk.
        QString error;
    };

    /// Due at `maxFiles` files, `maxBytes` bytes in all, or once its first file has waited
    /// `maxWaitMs` (so rows held for it are not held long).
    PendingBatch(qsizetype maxFiles, qint64 maxBytes, qint64 maxWaitMs);
    /// The files not put in place are removed.
    ~PendingBatch();

    /// Adds a finished file, and the finished backup of its target when there is one.
    void add(std::unique_ptr<PendingFile> file, std::unique_ptr<PendingFile> backup = {});
    bool isEmpty() const { return m_entries.empty(); }
    /// Whether it is time to commit.
    bool isDue() const;
    /// Puts the files in place: their outcomes, in the order added. The batch is empty after it
    /// (also when it throws: the files not yet in place are then removed).
    QList<Outcome> commit();

private:
    struct Entry
    {
        std::unique_ptr<PendingFile> file;
        std::unique_ptr<PendingFile> backup;
    };

    qsizetype m_maxFiles;
    qint64 m_maxBytes;
    qint64 m_maxWaitMs;
    std::vector<Entry> m_entries;
    qint64 m_bytes = 0;
    QElapsedTimer m_since;
};
