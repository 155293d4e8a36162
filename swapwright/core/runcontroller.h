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
    /// Asks the running worker to stop; "finished" follows once it has.
    void stop();
    /// How the last run ended, once it has.
    RunReport::Ending ending() const { return m_ending; }
    /// The error that ended the last run (`RunReport::Ending::Failed`).
    const QString &failure() const { return m_failure; }
    /// The number of files of the current or last run; -1 until the walk is over.
    qsizetype total() const { return m_total; }

Q_SIGNALS:
    /// The folder now being walked.
    void currentFolder(const QString &folder);
    /// `count` file steps done.
    void stepped(qsizetype count);
    /// The walk is over: the run has `total` files.
    void counted(qsizetype total);
    /// A new row.
    void rowAdded(const ResultRow &row);
    /// A new status and remark for row `index` (0-based).
    void rowUpdated(qsizetype index, const QString &status, const QString &remark);
    /// The run is over and its worker freed; `isFinished()` is true.
    void finished();

private:
    void takeReports();
    void apply(const RunReport &report);

    std::unique_ptr<WorkerThread> m_worker;
    bool m_finished = true;
    RunReport::Ending m_ending = RunReport::Ending::Completed;
    QString m_failure;
    qsizetype m_total = -1;
};
