// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativepath.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

/// A new file written beside the file it becomes, then moved there by one rename: until
/// `commit` the target is untouched, so a crash or a full disk leaves the old file or the new
/// one, never half of one. One that is not committed removes itself.
///
/// The temporary name is short and fixed (".swapwright-" and six characters): a name of the
/// system's greatest length can still be replaced.
class PendingFile final
{
    Q_DISABLE_COPY_MOVE(PendingFile)
public:
    explicit PendingFile(NativePath target);
    ~PendingFile();

    /// Creates the temporary file in the target's folder.
    bool create();
    /// Appends bytes.
    bool write(QByteArrayView bytes);
    /// Puts the bytes on the disk, gives the file `mode` (permission bits, or attributes on
    /// Windows) and, when set, the last-write time in the system's units; then closes it.
    bool finish(quint32 mode, std::optional<qint64> lastWrite = std::nullopt);
    /// Moves the file to the target: over an existing one with `replace`, else only when
    /// nothing has the target's name (atomic where the file system allows).
    bool commit(bool replace);
    /// Removes the temporary file (done on destruction unless committed).
    void discard();

    /// The system's text for the last failure.
    const QString &errorText() const { return m_error; }

private:
    void closeHandle();

    NativePath m_target;
    NativePath m_temp;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    bool m_created = false;
    QString m_error;
};
