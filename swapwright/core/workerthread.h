// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/filefeed.h"
#include "core/fileidentity.h"
#include "core/filewalk.h"
#include "core/nativefile.h"
#include "core/runreport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>

/// The base of the three workers: one run on its own thread, reported through `takeReports`. The
/// walk runs ahead on a second thread (`FileFeed`); this thread takes its files in walk order
/// and hands each to the mode's file step.
///
/// Every file is handled once: a second name of a file already handled in the run (a link, a
/// hard link) gets a row saying so when the first name got one, and nothing else.
///
/// Thread rules: the worker touches only files and its own data. Its reports wait in a queue;
/// `reportsReady` is emitted on the worker thread when the queue stops being empty, and the
/// receiver (connected with Qt::QueuedConnection) takes them all with `takeReports()`, in the
/// order sent. One wake-up per batch, not per report: thousands of files make thousands of
/// reports. `RunReport::Kind::Finished` is always the last report, also after an error or a stop.
/// `stop()` and `takeReports()` may be called from any thread. A worker runs once; connect
/// before `start()`.
class WorkerThread : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerThread)
public:
    ~WorkerThread() override;

    /// Asks the run to stop; the worker checks between files and between the blocks of a big
    /// file. Files handled stay handled; a file cut short is left as it was.
    void stop() { m_stopRequested = true; }
    /// The reports sent since the last call, oldest first.
    QList<RunReport> takeReports();

Q_SIGNALS:
    /// Reports are waiting for `takeReports()` (emitted on the worker thread).
    void reportsReady();

protected:
    WorkerThread(const QString &root, FileWalk::Filter filter, bool includeSubfolders,
        QObject *parent = nullptr);

    /// The mode's file step for one file of the walk, run on the worker thread. It reports the
    /// file's step (`step()`) and its row, if any.
    virtual void fileStep(const NativePath &folder, const NativePath &fileName) = 0;
    /// The part of the file step that needs nothing from the files before it, to be run ahead
    /// on the feed's helper thread (none by default); the file step finds its result in
    /// `prepared()`.
    virtual FileFeed::Prepare preparation() const { return {}; }
    /// What the preparation made of the current file; empty without one.
    const std::any &prepared() const { return *m_prepared; }
    /// Hands the file step these files, in this order, instead of the walk's (call before
    /// `start()`).
    void setFiles(QList<NativePath> files) { m_files = std::move(files); }
    /// What the mode does once the walk is over (the restore worker's delete pass).
    virtual void afterWalk() { }
    /// Called once no file step follows, however the walk ended (also after an error that ended
    /// the run), before `afterWalk`: a mode that holds work back finishes it here.
    virtual void filesDone() { }
    /// Called now and then while the worker waits for the walk.
    virtual void whileWaiting() { }

    /// Whether `stop()` was called.
    bool stopRequested() const { return m_stopRequested; }
    /// For the blocks of a big file: hands over the reports held back when they are due, and
    /// tells whether to go on (false once `stop()` was called).
    bool keepGoing();

    /// Sends one report.
    void send(RunReport report);
    /// One file step done (sent in batches, always before the next row).
    void step();
    /// Sends a new row for `folder` + `fileName` and keeps it; returns its 0-based index. The
    /// row's date comes from `now` when the caller has the file's status at hand.
    qsizetype addRow(const NativePath &folder, const NativePath &fileName, const QString &status,
        const QString &remark = {}, const FileStatus *now = nullptr,
        ResultRow::Findings findings = {});
    /// Sends a new status and remark for an earlier row.
    void updateRow(qsizetype index, const QString &status, const QString &remark);

    /// From now on the reports wait, in the order sent, until `releaseReports()`: a row whose
    /// outcome is not yet known is sent once `settleRow` has given it one, and the steps and rows
    /// of the files after it wait with it, so the window still gets them in walk order.
    void holdReports() { m_holding = true; }
    /// Sends the reports held back, each held row as it is now.
    void releaseReports();
    /// Gives a row that is still held its outcome: status, remark, findings and date (from
    /// `now`, else from the file as it is now).
    void settleRow(qsizetype index, const QString &status, const QString &remark,
        const FileStatus *now, ResultRow::Findings findings);
    /// The rows sent so far.
    const QList<ResultRow> &rows() const { return m_rows; }

    /// Claims the file `identity` for the current file of the walk. When another name claimed it
    /// earlier in the run, reports this name's step and (if the first name got a row) a row
    /// saying so, and returns false: the step is then done with this file.
    bool claim(const FileIdentity &identity, const NativePath &folder, const NativePath &fileName);
    /// Claims a further identity for the current file (a rewritten file is a new one).
    void claimAlso(const FileIdentity &identity);

private:
    struct Claim
    {
        // The first name's folder (an index into m_claimFolders: a folder's files share it) and
        // name, kept apart: joined only when shown.
        qsizetype firstFolder = -1;
        NativePath firstName;
        bool listed = false;
    };

    void run() final;
    void handle(const FileFeed::Entry &entry);
    void enterFolder(const NativePath &folder);
    void flushSteps();
    void addNote(const QString &status, const QString &remark);
    Claim &newClaim(const FileIdentity &identity, bool *isNew);

    QString m_root;
    FileWalk::Filter m_filter;
    bool m_includeSubfolders;
    std::optional<QList<NativePath>> m_files;
    std::atomic<bool> m_stopRequested = false;
    void flushReports();

    QMutex m_reportsMutex;
    QList<RunReport> m_reports; // handed over, not yet taken
    QList<RunReport> m_outgoing; // sent, still held here to be handed over in one go
    // Held back by holdReports(); a held new row carries only its index, the row is taken from
    // m_rows when released.
    QList<RunReport> m_held;
    bool m_holding = false;
    QElapsedTimer m_sinceHandOver;
    QList<ResultRow> m_rows;
    FileTimeText m_times; // the rows' dates, made on the worker thread only
    QHash<FileIdentity, Claim> m_claims;
    QList<NativePath> m_claimFolders; // the folders of first names, each once
    QList<FileIdentity> m_claimedNow; // by the current file
    NativePath m_currentName; // of the current file, without its folder (m_currentFolder)
    const std::any *m_prepared = &m_nothingPrepared;
    const std::any m_nothingPrepared;
    NativePath m_currentFolder;
    ResultRow::FolderText m_rowFolder; // the last folder a row was made in
    bool m_anyFolder = false;
    qsizetype m_pendingSteps = 0;
    QElapsedTimer m_sinceSteps;
};
