// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/workerthread.h"

#include <exception>

WorkerThread::WorkerThread(QObject *parent)
    : QThread(parent)
{
}

WorkerThread::~WorkerThread()
{
    // The owner frees a worker after "finished"; the thread may still be returning from run().
    wait();
}

void WorkerThread::send(const RunReport &report)
{
    Q_EMIT reported(report);
}

qsizetype WorkerThread::addRow(
    const QString &folder, const QString &fileName, const QString &status, const QString &remark)
{
    m_rows.append(ResultRow::forFile(m_rows.size() + 1, folder, fileName, status, remark));
    send(RunReport::newRow(m_rows.constLast()));
    return m_rows.size() - 1;
}

void WorkerThread::updateRow(qsizetype index, const QString &status, const QString &remark)
{
    m_rows[index].status = status;
    m_rows[index].remark = remark;
    send(RunReport::rowUpdate(index, status, remark));
}

void WorkerThread::run()
{
    // An error no file step handles ends the walk; "finished" is sent regardless, since it is the
    // only signal that the run is over.
    try {
        work();
    } catch (const std::exception &) {
    } catch (...) {
    }
    send(RunReport::finished());
}
