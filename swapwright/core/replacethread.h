// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/workerthread.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The replace worker: rewrites every matching file that holds the text.
class ReplaceThread final : public WorkerThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReplaceThread)
public:
    /// What a replace run needs; texts are GBK bytes.
    struct Parameters
    {
        QString folder; ///< root folder
        QByteArray findText; ///< not empty
        QByteArray replacement; ///< empty deletes every occurrence
        QString mask; ///< "*.txt"; "*.*" is every file but the backups
        bool caseSensitive = false;
        bool backup = false;
        bool includeSubfolders = false;
    };

    explicit ReplaceThread(Parameters parameters, QObject *parent = nullptr);

private:
    void work() override;
    void replaceStep(const QString &folder, const QString &fileName);
    // Empty when the file was rewritten, else the error text.
    std::optional<QString> rewrite(const QString &path, const QByteArray &raw) const;

    Parameters m_parameters;
};
