// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/blockreader.h"
#include "core/encodedsearch.h"
#include "core/nativefile.h"
#include "core/pendingbatch.h"
#include "core/workerthread.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

/// The replace worker: rewrites every matching file that holds the text. A file holding NUL
/// bytes is binary, and a file with several hard links cannot be replaced by a rename without
/// splitting them: both are left alone, their rows say why. A big file streams through bounded
/// memory.
///
/// The new files (and their backups) are put in place in batches (`PendingBatch`): one sync for
/// many files instead of one each. A rewritten file's row is sent once its batch is in place,
/// and the reports after it wait with it, so the rows still come in walk order and none says a
/// file was replaced before its rename.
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
        qsizetype blockSize = BlockReader::defaultBlockSize; ///< how much of a file is held at once
        EncodingRule encoding = EncodingRule::AllGbk; ///< how each file's encoding is told
        QByteArray findTextUtf8 {}; ///< the texts for UTF-8 files (with `EncodingRule::Detect`)
        QByteArray replacementUtf8 {};
        /// False when the replacement has no GBK form (`replacement` then empty): GBK files that
        /// hold the text are left as they are, their rows say why.
        bool replacementInGbk = true;
        /// Only these files, in this order (the rows ticked in a find's result), not the walk;
        /// backups among them are never rewritten.
        std::optional<QList<NativePath>> files {};
    };

    explicit ReplaceThread(Parameters parameters, QObject *parent = nullptr);

private:
    enum class Rewrite { Done, Failed, Stopped };

    // A rewritten file waiting in the batch: its row, held, and what the row gets once in place.
    struct PendingRow
    {
        qsizetype row = -1;
        std::optional<FileStatus> written;
        ResultRow::Findings findings;
    };

    void fileStep(const NativePath &folder, const NativePath &fileName) override;
    void filesDone() override { commitBatch(); }
    void whileWaiting() override;
    Rewrite rewrite(NativeFile &file, BlockReader &reader, const NativePath &path,
        FileEncoding encoding, QString *error, std::unique_ptr<PendingFile> *written,
        std::unique_ptr<PendingFile> *backup, qsizetype *replaced);
    // Between the blocks of a file: commits a batch that has waited long enough.
    bool goOn();
    void commitBatch();
    // Takes away a killed run's temporary files from a folder about to get new ones.
    void tidy(const NativePath &folder);

    Parameters m_parameters;
    SearchPatterns m_patterns;
    QByteArray m_buffer; // the files' bytes, one after the other
    PendingBatch m_batch;
    QList<PendingRow> m_pendingRows; // of the files in m_batch, in the same order
    QSet<NativePath::Storage> m_tidied;
};
