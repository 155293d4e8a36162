// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runreport.h"
#include "core/workerthread.h"

#include <QEventLoop>
#include <QList>
#include <QStringList>
#include <QThread>

#include <functional>

/// What a worker reported, in order, with row updates applied to the rows.
struct Outcome
{
    // The history as it arrived: a RowUpdate stays here as its own entry, while rows holds only
    // the merged state.
    QList<RunReport> reports;
    QList<ResultRow> rows;
    qsizetype steps = 0;
    // Stays -1 when no Counted report came, which keeps that case apart from a count of zero.
    qsizetype counted = -1;
    qsizetype finishedReports = 0;
    // Means something only once finishedReports is above zero, since it starts out as Completed.
    RunReport::Ending ending = RunReport::Ending::Completed;

    // Only the argument is lowered, so a row is found only if its own fileName is already lower
    // case. The pointer leads into rows and is void once that list changes.
    const ResultRow *rowFor(const QString &fileName) const
    {
        for (const ResultRow &row : rows) {
            if (row.fileName == fileName.toLower())
                return &row;
        }
        return nullptr;
    }
    QStringList fileNames() const
    {
        QStringList out;
        for (const ResultRow &row : rows)
            out << row.fileName;
        out.sort();
        return out;
    }
};

// Runs the worker on its thread and applies its reports here, as the result window does;
// `observe`, when set, sees each report as it is applied.
inline Outcome runWorker(
    WorkerThread *worker, const std::function<void(const RunReport &)> &observe = {})
{
    Outcome outcome;
    QEventLoop loop;
    const auto apply = [&](const RunReport &report) {
        if (observe)
            observe(report);
        outcome.reports << report;
        switch (report.kind) {
        case RunReport::Kind::Step:
            outcome.steps += report.count;
            break;
        case RunReport::Kind::Counted:
            outcome.counted = report.count;
            break;
        case RunReport::Kind::NewRow:
            outcome.rows << report.row;
            break;
        case RunReport::Kind::RowUpdate:
            // The index is a position in rows, so the NewRow report must have been applied before
            // its update.
            outcome.rows[report.index].status = report.row.status;
            outcome.rows[report.index].remark = report.row.remark;
            break;
        case RunReport::Kind::Finished:
            ++outcome.finishedReports;
            outcome.ending = report.ending;
            // quit() ends exec() only after this slot returns, so reports left in the same batch
            // are still applied.
            loop.quit();
            break;
        case RunReport::Kind::CurrentFolder:
            break;
        }
    };
    QObject::connect(
        worker, &WorkerThread::reportsReady, &loop,
        [&] {
            if (QThread::currentThread() != loop.thread())
                qFatal("a report was applied off the receiving thread");
            for (const RunReport &report : worker->takeReports())
                apply(report);
        },
        Qt::QueuedConnection);
    // Started after connecting; reports signalled before exec() runs wait in this thread's event
    // queue.
    worker->start();
    loop.exec();
    // The worker is owned from here on: it must come from new, and the caller's pointer dangles
    // after the return.
    delete worker;
    return outcome;
}
