// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/blockreader.h"
#include "core/encodedsearch.h"
#include "core/workerthread.h"

#include <QByteArray>
#include <QString>

/// The find worker: lists the matching files that hold the text, or every matching file. Files
/// are opened and searched on two threads (the feed's helper and this one); rows, and the
/// checks for a file met twice, follow the walk's order.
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
        EncodingRule encoding = EncodingRule::AllGbk; ///< how each file's encoding is told
        QByteArray findTextUtf8 {}; ///< the text for UTF-8 files (with `EncodingRule::Detect`)
        MatchDetail detail = MatchDetail::None; ///< what the rows say of the occurrences

        /// Whether the run lists every matching file (no text to find). With `Detect` a text
        /// without a GBK form has an empty `findText` and is still looked for in UTF-8 files.
        bool listsEveryFile() const
        {
            return findText.isEmpty()
                && (encoding == EncodingRule::AllGbk || findTextUtf8.isEmpty());
        }
    };

    explicit FindThread(Parameters parameters, QObject *parent = nullptr);

    /// What opening and searching one file found.
    struct Scan
    {
        bool opened = false;
        QString error; ///< why it could not be opened
        FileStatus status;
        bool read = false; ///< every byte needed was read
        bool found = false;
        bool stopped = false; ///< the run was stopped before the search was over
        std::optional<FileEncoding> encoding; ///< when the file was read far enough to tell
        qsizetype matches = -1; ///< occurrences, when counted
        QList<MatchLine> lines; ///< the lines that hold them, when asked for
    };

private:
    void fileStep(const NativePath &folder, const NativePath &fileName) override;
    FileFeed::Prepare preparation() const override;

    Parameters m_parameters;
    const QString m_doneText = ResultRow::done(); // once per run, not per row
};
