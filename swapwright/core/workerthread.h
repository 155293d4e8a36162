// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runreport.h"

#include <QList>
#include <QThread>

/// The base of the three workers: one run on its own thread, reported through `reported`.
///
/// Thread rules: the worker touches only files and its own data. `reported` is emitted on the
/// worker thread; receivers connect with Qt::QueuedConnection so every report reaches their thread
/// in the order sent. `RunReport::Kind::Finished` is always the last report, also after an error.
/// A worker runs once; connect before `start()`.
class WorkerThread : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkerThread)
public:
    ~WorkerThread() override;

Q_SIGNALS:
    /// One report of the run (emitted on the worker thread).
    void reported(const RunReport &report);

protected:
    explicit WorkerThread(QObject *parent = nullptr);

    /// The mode's walk, run on the worker thread.
    virtual void work() = 0;

    /// Sends one report.
    void send(const RunReport &report);
    /// Sends a new row for `folder` + `fileName` and keeps it; returns its 0-based index.
    qsizetype addRow(const QString &folder, const QString &fileName, const QString &status,
        const QString &remark = {});
    /// Sends a new status and remark for an earlier row.
    void updateRow(qsizetype index, const QString &status, const QString &remark);
    /// The rows sent so far.
    const QList<ResultRow> &rows() const { return m_rows; }

private:
    void run() final;

    QList<ResultRow> m_rows;
};
