// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runsetup.h"

#include <QObject>

#include <memory>

/// At most one run at a time: starts its worker and turns the worker's reports, in the order
/// sent, into signals on the thread that owns the controller (the GUI thread).
class RunController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunController)
public:
    explicit RunController(QObject *parent = nullptr);
    ~RunController() override;

    /// False from the start of a run until its "finished" report has been applied.
    bool isFinished() const { return m_finished; }
    /// Starts a worker for `plan`; false (and nothing started) while a run is going.
    bool start(const RunPlan &plan);

Q_SIGNALS:
    /// The folder now being walked.
    void currentFolder(const QString &folder);
    /// One file step done.
    void stepped();
    /// A new row.
    void rowAdded(const ResultRow &row);
    /// A new status and remark for row `index` (0-based).
    void rowUpdated(qsizetype index, const QString &status, const QString &remark);
    /// The run is over and its worker freed; `isFinished()` is true.
    void finished();

private:
    void apply(const RunReport &report);

    std::unique_ptr<WorkerThread> m_worker;
    bool m_finished = true;
};
