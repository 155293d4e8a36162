// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workerthread.h"

#include <QString>

/// The restore worker: copies ".rpk" backups back over their files and deletes them on request.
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
    void work() override;
    void restoreStep(const QString &folder, const QString &fileName);
    void deletePass();

    Parameters m_parameters;
};
