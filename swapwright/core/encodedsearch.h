// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fileencoding.h"
#include "core/lineendnormalizer.h"
#include "core/matchline.h"
#include "core/mbcsscanner.h"
#include "core/streamreplace.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

/// How much a find learns of each file that holds the text.
enum class MatchDetail {
    None, ///< only that it does: the search stops at the first occurrence
    Count, ///< how many occurrences
    Lines, ///< how many, and every line that holds one
};

/// A find text prepared once for a run, in each encoding the run's rule can give a file. Read
/// only once made, so the threads of a run share it.
class SearchPatterns final
{
public:
    /// `gbk` is empty when the text has no GBK form: then no GBK file holds it. `utf8` is used
    /// only under `EncodingRule::Detect`.
    SearchPatterns(
        const QByteArray &gbk, const QByteArray &utf8, bool caseSensitive, EncodingRule rule);

    EncodingRule rule() const { return m_rule; }
    bool caseSensitive() const { return m_caseSensitive; }
    /// The text's bytes for a file in `encoding`.
    const QByteArray &bytes(FileEncoding encoding) const;
    /// The pattern for a file in `encoding`, matching that encoding's characters.
    const Mbcs::Pattern &pattern(FileEncoding encoding) const;
    /// Whether the text holds a line break: it then matches only the normalised text.
    bool hasLineBreak() const { return m_hasLineBreak; }

private:
    QByteArray m_gbk;
    QByteArray m_utf8;
    bool m_caseSensitive;
    EncodingRule m_rule;
    bool m_hasLineBreak;
    Mbcs::Pattern m_gbkPattern;
    Mbcs::Pattern m_utf8Pattern;
};

/// What a search found in one file.
struct SearchOutcome
{
    bool found = false;
    std::optional<FileEncoding> encoding; ///< known when the file was read far enough
    qsizetype matches = -1; ///< with `MatchDetail::Count` or `Lines`
    QList<MatchLine> lines; ///< with `MatchDetail::Lines`
};

/// Searches the whole text of one file (raw bytes, or normalised ones when the find text holds a
/// line break). The encoding is worked out only when some form of the text occurs: most files
/// of a find hold neither and cost one scan per form.
SearchOutcome searchText(QByteArrayView text, const SearchPatterns &patterns, MatchDetail detail,
    const std::optional<QString> &replacement = std::nullopt, qsizetype lineLimit = -1);

/// The same search for a file given block by block as read, in memory bounded by a block; it
/// counts occurrences but does not collect lines. Under `EncodingRule::Detect` both forms are
/// looked for while the encoding is worked out, and the one that applies counts.
class StreamSearch final
{
public:
    explicit StreamSearch(const SearchPatterns &patterns);

    /// Takes the next block of the file's bytes.
    void feed(QByteArrayView block);
    /// Ends the file.
    void finish();
    /// Whether the file is known to hold the text (before the end: already, which is enough for
    /// `MatchDetail::None`).
    bool found() const;
    /// The file's encoding, once finished.
    FileEncoding encoding() const;
    /// The occurrences in the file's encoding, once finished.
    qsizetype occurrences() const;

private:
    const SearchPatterns &m_patterns;
    LineEndNormalizer m_lines;
    StreamReplace m_gbk;
    std::optional<StreamReplace> m_utf8;
    EncodingSniffer m_sniffer;
    bool m_finished = false;
};
