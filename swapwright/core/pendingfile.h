// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativefile.h"
#include "core/nativepath.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

/// A new file written beside the file it becomes, then moved there by one rename: until
/// `commit` the target is untouched, so a crash or a full disk leaves the old file or the new
/// one, never half of one. One that is not committed removes itself.
///
/// The temporary name does not grow with the target's (".swapwright-", the run's mark and six
/// characters): a name of the system's greatest length can still be replaced. The mark
/// (`RunMark`) tells a killed run's leftovers, which `removeLeftovers` takes away, from the files
/// of a run still going.
class PendingFile final
{
    Q_DISABLE_COPY_MOVE(PendingFile)
public:
    /// Whether `finish` puts the bytes on the disk itself, or leaves that to a `PendingBatch`
    /// that syncs many files at once (Windows has no such sync: there it always syncs).
    enum class Sync { Now, Later };

    explicit PendingFile(NativePath target);
    ~PendingFile();

    /// Creates the temporary file in the target's folder.
    bool create();
    /// Appends bytes.
    bool write(QByteArrayView bytes);
    /// Puts the bytes on the disk (with `Sync::Now`), gives the file `mode` (permission bits, or
    /// attributes on Windows) and, when set, the last-write time in the system's units; then
    /// closes it.
    bool finish(
        quint32 mode, std::optional<qint64> lastWrite = std::nullopt, Sync sync = Sync::Now);
    /// Moves the file to the target: over an existing one with `replace`, else only when
    /// nothing has the target's name (atomic where the file system allows).
    bool commit(bool replace);
    /// Removes the temporary file (done on destruction unless committed).
    void discard();

    /// The system's text for the last failure.
    const QString &errorText() const { return m_error; }
    /// The file it becomes.
    const NativePath &target() const { return m_target; }
    /// The temporary file's name, while there is one.
    const NativePath &temporaryPath() const { return m_temp; }
    /// The bytes written.
    qint64 size() const { return m_size; }
    /// The temporary file's status after `finish`: the new file's, as the rename leaves it.
    std::optional<FileStatus> status() const { return NativeFile::statusOf(m_temp); }

    /// Removes from `folder` the temporary files of runs that are over (killed ones); never one
    /// of a run still going.
    static void removeLeftovers(const NativePath &folder);

private:
    void closeHandle();

    NativePath m_target;
    NativePath m_temp;
    qint64 m_size = 0;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    bool m_created = false;
    QString m_error;
};
