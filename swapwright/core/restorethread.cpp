// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/restorethread.h"

#include "core/fileactions.h"
#include "core/nativefile.h"

// Copies backups back over their files and, if asked, deletes the backups afterwards. `fileStep`
// handles one backup at a time: it claims the backup's identity, restores its file and reports a
// row. Deletion waits for `afterWalk`, which goes through the reported rows and lets their status
// decide which backups may go. `m_restored` lives across the `fileStep` calls, so a file reached
// through two backups is written only once.
RestoreThread::RestoreThread(Parameters parameters, QObject *parent)
    : WorkerThread(
        parameters.folder, {backupExtension, false}, parameters.includeSubfolders, parent)
    , m_parameters(std::move(parameters))
{
}

void RestoreThread::fileStep(const NativePath &folder, const NativePath &fileName)
{
    const NativePath backup = folder + fileName;
    // A backup whose status cannot be read has no identity to claim; it still goes through the
    // steps below and gets a row.
    if (const std::optional<FileStatus> own = NativeFile::statusOf(backup)) {
        if (!claim(own->identity, folder, fileName))
            return;
    }
    // Without `restore` nothing is copied and the row says done, which leaves the backup open to
    // deletion in `afterWalk`.
    QString status = ResultRow::done();
    if (m_parameters.restore) {
        const NativePath target = FileActions::backedUpName(backup);
        const std::optional<FileStatus> before = NativeFile::statusOf(target);
        if (before && m_restored.contains(before->identity)) {
            // Two backups of one file (one per name): the first restored it; copying the
            // second over it would undo that.
            step();
            addRow(folder, fileName, ResultRow::skipped(),
                ResultRow::sameFileAs(m_restored.value(before->identity)));
            return;
        }
        FileActions::makeArchiveOnly(backup);
        if (FileActions::exists(target))
            FileActions::makeArchiveOnly(target);
        if (FileActions::copyOver(backup, target, nullptr)) {
            // Both identities are kept: if the copy gives the target a new one, another name of
            // the old file still has the identity from before, and its backup must be recognised
            // too.
            if (before)
                m_restored.insert(before->identity, backup.toText());
            if (const std::optional<FileStatus> after = NativeFile::statusOf(target))
                m_restored.insert(after->identity, backup.toText());
        } else {
            status = ResultRow::failed();
        }
    }
    step();
    addRow(folder, fileName, status);
}

void RestoreThread::afterWalk()
{
    if (!m_parameters.deleteBackups)
        return;
    const QList<ResultRow> &reported = rows();
    for (qsizetype i = 0; i < reported.size(); ++i) {
        if (stopRequested())
            return;
        const ResultRow &row = reported[i];
        // A backup whose restore failed may be the only good copy of its file, and a backup
        // left alone on purpose stays too.
        if (m_parameters.restore && row.status == ResultRow::failed())
            continue;
        if (row.status == ResultRow::skipped() || row.path.isEmpty())
            continue;
        // A backup that is already gone needs no deletion, so its row keeps its status.
        if (!FileActions::exists(row.path))
            continue;
        FileActions::makeArchiveOnly(row.path);
        // The row turns to failed even when the restore itself succeeded.
        if (!FileActions::remove(row.path))
            updateRow(i, ResultRow::failed(), ResultRow::deletionFailed());
    }
}
