// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fileencoding.h"
#include "core/matchline.h"
#include "core/nativepath.h"

#include <QList>
#include <QString>

#include <optional>

/// What the result window shows of one file a find listed: the lines that hold the text, read
/// from the file as it is now, in the encoding the run's rule gives it.
struct FileMatches
{
    /// What to look for, as the find run had it.
    struct Query
    {
        QString findText;
        bool caseSensitive = false;
        EncodingRule encoding = EncodingRule::AllGbk;
        std::optional<QString> replacement; ///< given: each line's preview
        qsizetype lineLimit = 2000; ///< at most this many lines (-1: all)
    };

    bool read = false; ///< false: `error` says why
    QString error;
    std::optional<FileEncoding> encoding; ///< known once some form of the text was found
    qsizetype occurrences = 0; ///< in all of the file
    QList<MatchLine> lines; ///< at most `lineLimit`
    bool cut = false; ///< some lines were left out

    static FileMatches of(const NativePath &path, const Query &query);
};
