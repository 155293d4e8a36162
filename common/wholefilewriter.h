// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

/// A file written whole or not at all: how the editor and the INI files replace a file
/// (Swapwright's workers have PendingFile, which also carries a file's attributes and times).
///
/// The bytes go to a temporary file in the target's folder; every write's byte count is checked
/// (a short write is continued, and one that stores nothing counts as a full disk); `finish`
/// puts them on the disk (fsync, FlushFileBuffers) and `commit` renames the file over the
/// target in one step. Any failure removes the temporary file and leaves the target exactly as
/// it was; `errorString` then holds the system's own text. Dropped without `commit`, nothing
/// changes either. QSaveFile is not enough for this: on a full disk it can commit a short file.
///
/// A target that is a link is written through, as QSaveFile does; an existing target's
/// permissions carry over to the new file. The temporary name is ".tarnel-<run mark>-<6
/// characters>.tmp" (see RunMark): every `open` removes those that killed runs left in its
/// folder, never one that a running writer holds.
class WholeFileWriter final
{
public:
    explicit WholeFileWriter(QString target);
    ~WholeFileWriter();
    Q_DISABLE_COPY_MOVE(WholeFileWriter)

    /// Writes `bytes` as the whole file at `target`. False, with the system's text in `error`
    /// when set, when it cannot.
    static bool write(const QString &target, QByteArrayView bytes, QString *error = nullptr);

    /// Creates the temporary file. False when the target exists and may not be written or the
    /// temporary file cannot be made.
    bool open();
    /// Appends `bytes`. False when they did not all reach the file; the write is then cancelled.
    bool append(QByteArrayView bytes);
    /// Puts every byte on the disk (done by `commit` when not done before). A caller that must
    /// give up a lock before the rename gives it up between the two.
    bool finish();
    /// Puts the file in place of the target.
    bool commit();
    /// Cancels the write: the temporary file goes, the target stays as it was.
    void discard();

    /// The file as named when made.
    const QString &target() const { return m_target; }
    /// The bytes appended so far.
    qint64 size() const { return m_size; }
    /// The system's text for the failure, or empty text.
    const QString &errorString() const { return m_error; }

private:
    enum class State { New, Open, Finished, Committed, Cancelled };

    bool fail(int systemError);
    void closeHandle();

    QString m_target;
    QString m_final; ///< the target, links followed
    QString m_temp;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    qint64 m_size = 0;
    State m_state = State::New;
    QString m_error;
};
