// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fileidentity.h"
#include "core/workerthread.h"

#include <QHash>
#include <QString>

/// The restore worker: copies ".rpk" backups back over their files and deletes them on request.
/// A file reached through a second backup (its other name's) is restored once: the second backup
/// gets a row saying so and stays.
class RestoreThread final : public WorkerThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestoreThread)
public:
    /// What a restore run needs; the mask is always "*.rpk".
    struct Parameters
    {
        QString folder; ///< root folder
        bool restore = false;
        bool deleteBackups = false;
        bool includeSubfolders = false;
    };

    explicit RestoreThread(Parameters parameters, QObject *parent = nullptr);

private:
    void fileStep(const NativePath &folder, const NativePath &fileName) override;
    void afterWalk() override;

    Parameters m_parameters;
    QHash<FileIdentity, QString> m_restored; // restored file -> the backup restored into it
};
