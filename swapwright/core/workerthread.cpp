// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/workerthread.h"

#include "core/filefeed.h"

#include <exception>
#include <new>

namespace {

// Steps go to the window in batches: one report per file would cost more than the file.
constexpr qint64 stepBatchMs = 40;

} // namespace

WorkerThread::WorkerThread(
    const QString &root, FileWalk::Filter filter, bool includeSubfolders, QObject *parent)
    : QThread(parent)
    , m_root(root)
    , m_filter(std::move(filter))
    , m_includeSubfolders(includeSubfolders)
{
}

WorkerThread::~WorkerThread()
{
    // The owner frees a worker after "finished"; the thread may still be returning from run().
    wait();
}

void WorkerThread::send(RunReport report)
{
    if (m_holding) {
        if (report.kind == RunReport::Kind::NewRow) {
            report.index = m_rows.size() - 1;
            report.row = {};
        }
        m_held.append(std::move(report));
        return;
    }
    const bool last = report.kind == RunReport::Kind::Finished;
    m_outgoing.append(std::move(report));
    // The window is woken a few times a second, not once per report; the first report goes at
    // once, so the window learns without delay that the run has found something.
    if (m_outgoing.size() == 1 && !m_sinceHandOver.isValid())
        flushReports();
    else if (last || m_sinceHandOver.elapsed() >= stepBatchMs)
        flushReports();
}

bool WorkerThread::keepGoing()
{
    if (!m_outgoing.isEmpty() && m_sinceHandOver.elapsed() >= stepBatchMs) {
        flushSteps();
        flushReports();
    }
    return !m_stopRequested;
}

void WorkerThread::flushReports()
{
    m_sinceHandOver.start();
    if (m_outgoing.isEmpty())
        return;
    bool wasEmpty = false;
    {
        QMutexLocker lock(&m_reportsMutex);
        wasEmpty = m_reports.isEmpty();
        if (wasEmpty)
            m_reports.swap(m_outgoing);
        else
            m_reports.append(m_outgoing);
    }
    m_outgoing.clear();
    if (wasEmpty)
        Q_EMIT reportsReady();
}

QList<RunReport> WorkerThread::takeReports()
{
    QMutexLocker lock(&m_reportsMutex);
    return std::exchange(m_reports, {});
}

void WorkerThread::step()
{
    // The steps due go before this file's: a row made next must follow its own file's step.
    if (m_pendingSteps > 0 && m_sinceSteps.elapsed() >= stepBatchMs)
        flushSteps();
    ++m_pendingSteps;
}

void WorkerThread::flushSteps()
{
    if (m_pendingSteps > 0)
        send(RunReport::step(m_pendingSteps));
    m_pendingSteps = 0;
    m_sinceSteps.restart();
}

void WorkerThread::enterFolder(const NativePath &folder)
{
    if (m_anyFolder && folder == m_currentFolder)
        return;
    flushSteps();
    m_anyFolder = true;
    m_currentFolder = folder;
    send(RunReport::currentFolder(folder.toText()));
}

qsizetype WorkerThread::addRow(const NativePath &folder, const NativePath &fileName,
    const QString &status, const QString &remark, const FileStatus *now,
    ResultRow::Findings findings)
{
    // Most rows are in the folder of the row before.
    if (m_rowFolder.text.isEmpty() || m_rowFolder.path != folder)
        m_rowFolder = ResultRow::FolderText::of(folder);
    m_rows.append(
        ResultRow::forFile(m_times, m_rows.size() + 1, m_rowFolder, fileName, status, remark, now));
    m_rows.last().findings = std::move(findings);
    // A row comes right after its folder and the step of its file.
    send(RunReport::currentFolder(m_rowFolder.text));
    flushSteps();
    send(RunReport::newRow(m_rows.constLast()));
    return m_rows.size() - 1;
}

void WorkerThread::releaseReports()
{
    m_holding = false;
    QList<RunReport> held = std::exchange(m_held, {});
    for (RunReport &report : held) {
        if (report.kind == RunReport::Kind::NewRow) {
            report.row = m_rows.at(report.index);
            report.index = -1;
        }
        send(std::move(report));
    }
}

void WorkerThread::settleRow(qsizetype index, const QString &status, const QString &remark,
    const FileStatus *now, ResultRow::Findings findings)
{
    ResultRow &row = m_rows[index];
    row.status = status;
    row.remark = remark;
    row.findings = std::move(findings);
    if (now)
        row.date = m_times.text(now->lastWriteMSecs());
    else if (const std::optional<FileStatus> current = NativeFile::statusOf(row.path))
        row.date = m_times.text(current->lastWriteMSecs());
    else
        row.date.clear();
}

void WorkerThread::addNote(const QString &status, const QString &remark)
{
    flushSteps();
    m_rows.append(ResultRow::note(m_rows.size() + 1, status, remark));
    send(RunReport::newRow(m_rows.constLast()));
}

void WorkerThread::updateRow(qsizetype index, const QString &status, const QString &remark)
{
    m_rows[index].status = status;
    m_rows[index].remark = remark;
    send(RunReport::rowUpdate(index, status, remark));
}

WorkerThread::Claim &WorkerThread::newClaim(const FileIdentity &identity, bool *isNew)
{
    // One look-up per file: most files are met once. The table grows four times over when
    // full: it holds every file of the run, and moving its entries costs more than the space.
    const qsizetype before = m_claims.size();
    if (before >= m_claims.capacity())
        m_claims.reserve(qMax<qsizetype>(1024, before * 4));
    Claim &claim = m_claims[identity];
    *isNew = m_claims.size() > before;
    if (*isNew) {
        if (m_claimFolders.isEmpty() || m_claimFolders.constLast() != m_currentFolder)
            m_claimFolders.append(m_currentFolder);
        claim.firstFolder = m_claimFolders.size() - 1;
        claim.firstName = m_currentName;
        m_claimedNow.append(identity);
    }
    return claim;
}

bool WorkerThread::claim(
    const FileIdentity &identity, const NativePath &folder, const NativePath &fileName)
{
    if (!identity.valid)
        return true;
    bool isNew = false;
    const Claim &earlier = newClaim(identity, &isNew);
    if (isNew)
        return true;
    step();
    if (earlier.listed) {
        const NativePath first = m_claimFolders.at(earlier.firstFolder) + earlier.firstName;
        addRow(folder, fileName, ResultRow::skipped(), ResultRow::sameFileAs(first.toText()));
    }
    return false;
}

void WorkerThread::claimAlso(const FileIdentity &identity)
{
    if (!identity.valid)
        return;
    bool isNew = false;
    newClaim(identity, &isNew);
}

void WorkerThread::handle(const FileFeed::Entry &entry)
{
    enterFolder(entry.folder);
    m_currentName = entry.name;
    m_claimedNow.clear();
    const qsizetype rowsBefore = m_rows.size();
    m_prepared = &entry.prepared;
    fileStep(entry.folder, entry.name);
    m_prepared = &m_nothingPrepared;
    if (m_rows.size() > rowsBefore) {
        for (const FileIdentity &identity : std::as_const(m_claimedNow))
            m_claims[identity].listed = true;
    }
}

void WorkerThread::run()
{
    m_sinceSteps.start();
    RunReport::Ending ending = RunReport::Ending::Completed;
    QString error;
    // An error no file step handles ends the run with a row and a message; "finished" is sent
    // regardless, since it is the only signal that the run is over.
    try {
        FileFeed feed(
            FileWalk(m_filter, m_includeSubfolders), NativePath::fromText(NormalizePath(m_root)),
            [this] { return bool(m_stopRequested); }, preparation(), m_files);
        feed.start();
        bool counted = false;
        for (;;) {
            if (m_stopRequested) {
                ending = RunReport::Ending::Stopped;
                break;
            }
            // Reports held back reach the window while the feed is waited for: `keepGoing` hands
            // them over when due (handing them over before every short wait would wake the
            // window hundreds of times a second).
            const std::optional<FileFeed::Entry> entry = feed.next([this] {
                whileWaiting();
                return keepGoing();
            });
            if (!counted) {
                if (const std::optional<qsizetype> total = feed.total()) {
                    flushSteps();
                    send(RunReport::counted(*total));
                    counted = true;
                }
            }
            if (!entry)
                break;
            handle(*entry);
        }
        feed.stop();
        flushSteps();
        filesDone();
        if (ending == RunReport::Ending::Completed) {
            afterWalk();
            if (m_stopRequested)
                ending = RunReport::Ending::Stopped;
        }
    } catch (const std::bad_alloc &) {
        ending = RunReport::Ending::Failed;
        error = tr("内存不足");
    } catch (const std::exception &e) {
        ending = RunReport::Ending::Failed;
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        ending = RunReport::Ending::Failed;
        error = tr("未知错误");
    }
    if (ending == RunReport::Ending::Failed) {
        // The files the steps finished are still put in place; should that fail too, the rows
        // not yet settled say "failed", and the files not yet renamed stay as they were.
        try {
            filesDone();
        } catch (...) {
        }
    }
    flushSteps();
    releaseReports();
    flushReports();
    if (ending == RunReport::Ending::Stopped)
        addNote(ResultRow::stopped(), ResultRow::runStopped());
    else if (ending == RunReport::Ending::Failed)
        addNote(ResultRow::failed(), ResultRow::runFailed(error));
    send(RunReport::finished(ending, error));
}
