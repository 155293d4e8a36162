// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/blockreader.h"
#include "core/workerthread.h"

#include <QByteArray>
#include <QString>

/// The find worker: lists the matching files that hold the text, or every matching file.
class FindThread final : public WorkerThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindThread)
public:
    /// What a find run needs; the text is GBK bytes.
    struct Parameters
    {
        QString folder; ///< root folder
        QByteArray findText; ///< empty lists every matching file
        QString mask; ///< "*.*" is every file, backups included
        bool caseSensitive = false;
        bool includeSubfolders = false;
        qsizetype blockSize = BlockReader::defaultBlockSize; ///< how much of a file is read at once
    };

    explicit FindThread(Parameters parameters, QObject *parent = nullptr);

private:
    void fileStep(const NativePath &folder, const NativePath &fileName) override;

    Parameters m_parameters;
    QByteArray m_buffer; // the files' bytes, one after the other
};
