// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/restorethread.h"

#include "core/fileactions.h"
#include "core/filewalk.h"

#include <QFile>
#include <QFileInfo>

RestoreThread::RestoreThread(Parameters parameters, QObject *parent)
    : WorkerThread(parent)
    , m_parameters(std::move(parameters))
{
}

void RestoreThread::work()
{
    const FileWalk walk({backupExtension, false}, m_parameters.includeSubfolders);
    walk.run(
        m_parameters.folder,
        [this](const QString &folder) { send(RunReport::currentFolder(folder)); },
        [this](const QString &folder, const QString &fileName) { restoreStep(folder, fileName); });
    if (m_parameters.deleteBackups)
        deletePass();
}

void RestoreThread::restoreStep(const QString &folder, const QString &fileName)
{
    const QString backup = folder + fileName;
    QString status = ResultRow::done();
    if (m_parameters.restore) {
        const QString target = FileActions::backedUpName(backup);
        FileActions::makeArchiveOnly(backup);
        if (QFileInfo::exists(target))
            FileActions::makeArchiveOnly(target);
        if (!FileActions::copyOver(backup, target, nullptr))
            status = ResultRow::failed();
    }
    send(RunReport::currentFolder(folder));
    send(RunReport::step());
    addRow(folder, fileName, status);
}

void RestoreThread::deletePass()
{
    const QList<ResultRow> &reported = rows();
    for (qsizetype i = 0; i < reported.size(); ++i) {
        // A backup whose restore failed may be the only good copy of its file: it stays.
        if (m_parameters.restore && reported[i].status == ResultRow::failed())
            continue;
        const QString backup = reported[i].fullPath;
        if (!QFileInfo::exists(backup))
            continue;
        FileActions::makeArchiveOnly(backup);
        if (!QFile::remove(backup))
            updateRow(i, ResultRow::failed(), ResultRow::deletionFailed());
    }
}
