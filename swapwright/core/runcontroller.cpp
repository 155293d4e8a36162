// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runcontroller.h"

RunController::RunController(QObject *parent)
    : QObject(parent)
{
}

RunController::~RunController() = default;

bool RunController::start(const RunPlan &plan)
{
    if (!m_finished)
        return false;
    m_finished = false;
    m_ending = RunReport::Ending::Completed;
    m_failure.clear();
    m_total = -1;
    m_worker.reset(plan.createWorker());
    // Queued even if the worker were to report on this thread: reports are applied from the
    // event loop, one after the other, in the order sent.
    connect(m_worker.get(), &WorkerThread::reportsReady, this, &RunController::takeReports,
        Qt::QueuedConnection);
    m_worker->start();
    return true;
}

void RunController::takeReports()
{
    // A wake-up may come after the batch that held "finished" was applied.
    if (!m_worker)
        return;
    const QList<RunReport> reports = m_worker->takeReports();
    for (const RunReport &report : reports)
        apply(report);
}

void RunController::stop()
{
    if (m_worker)
        m_worker->stop();
}

void RunController::apply(const RunReport &report)
{
    switch (report.kind) {
    case RunReport::Kind::CurrentFolder:
        Q_EMIT currentFolder(report.text);
        break;
    case RunReport::Kind::Step:
        Q_EMIT stepped(report.count);
        break;
    case RunReport::Kind::Counted:
        m_total = report.count;
        Q_EMIT counted(report.count);
        break;
    case RunReport::Kind::NewRow:
        Q_EMIT rowAdded(report.row);
        break;
    case RunReport::Kind::RowUpdate:
        Q_EMIT rowUpdated(report.index, report.row.status, report.row.remark);
        break;
    case RunReport::Kind::Finished:
        m_worker.reset(); // waits for run() to return, which it is about to do
        m_ending = report.ending;
        m_failure = report.text;
        m_finished = true;
        Q_EMIT finished();
        break;
    }
}
