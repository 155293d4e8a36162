// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/blockreader.h"
#include "core/encodedsearch.h"
#include "core/nativefile.h"
#include "core/workerthread.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The replace worker: rewrites every matching file that holds the text. A file holding NUL
/// bytes is binary, and a file with several hard links cannot be replaced by a rename without
/// splitting them: both are left alone, their rows say why. A big file streams through bounded
/// memory.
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

    void fileStep(const NativePath &folder, const NativePath &fileName) override;
    Rewrite rewrite(NativeFile &file, BlockReader &reader, const NativePath &path,
        FileEncoding encoding, QString *error, std::optional<FileStatus> *written,
        qsizetype *replaced);

    Parameters m_parameters;
    SearchPatterns m_patterns;
    QByteArray m_buffer; // the files' bytes, one after the other
};
