// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/encodedsearch.h"

#include "core/linematcher.h"

namespace {

bool holdsLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

} // namespace

SearchPatterns::SearchPatterns(
    const QByteArray &gbk, const QByteArray &utf8, bool caseSensitive, EncodingRule rule)
    : m_gbk(gbk)
    , m_utf8(rule == EncodingRule::Detect ? utf8 : QByteArray())
    , m_caseSensitive(caseSensitive)
    , m_rule(rule)
    , m_hasLineBreak(holdsLineBreak(m_gbk) || holdsLineBreak(m_utf8))
    , m_gbkPattern(m_gbk, !caseSensitive, Mbcs::Characters::Gbk)
    , m_utf8Pattern(m_utf8, !caseSensitive, Mbcs::Characters::Utf8)
{
}

const QByteArray &SearchPatterns::bytes(FileEncoding encoding) const
{
    return encoding == FileEncoding::Gbk ? m_gbk : m_utf8;
}

const Mbcs::Pattern &SearchPatterns::pattern(FileEncoding encoding) const
{
    return encoding == FileEncoding::Gbk ? m_gbkPattern : m_utf8Pattern;
}

SearchOutcome searchText(QByteArrayView text, const SearchPatterns &patterns, MatchDetail detail,
    const std::optional<QString> &replacement, qsizetype lineLimit)
{
    SearchOutcome outcome;
    const auto holds = [&text](const Mbcs::Pattern &pattern) {
        return pattern.size() > 0 && Mbcs::Scanner(pattern, text).find(0) >= 0;
    };
    FileEncoding encoding = FileEncoding::Gbk;
    if (patterns.rule() == EncodingRule::Detect) {
        // An ASCII text has the same bytes in both: where they do not occur at all, the GBK
        // walk cannot find them either.
        const bool sameBytes
            = patterns.bytes(FileEncoding::Gbk) == patterns.bytes(FileEncoding::Utf8);
        const bool utf8Form = holds(patterns.pattern(FileEncoding::Utf8));
        const bool gbkForm = (!sameBytes || utf8Form) && holds(patterns.pattern(FileEncoding::Gbk));
        if (!gbkForm && !utf8Form)
            return outcome;
        encoding = encodingOf(text, EncodingRule::Detect);
        if (encoding == FileEncoding::Utf8Bom)
            text = text.sliced(Encoding::bom.size());
        outcome.encoding = encoding;
        // The form of the other encoding is there by chance: other characters in this file.
        const bool present = encoding == FileEncoding::Gbk ? gbkForm
            : encoding == FileEncoding::Utf8               ? utf8Form
                                                           : holds(patterns.pattern(encoding));
        if (!present)
            return outcome;
    } else {
        outcome.encoding = encoding;
        if (!holds(patterns.pattern(encoding)))
            return outcome;
    }
    outcome.found = true;
    if (detail == MatchDetail::None)
        return outcome;
    const LineMatcher matcher(patterns.pattern(encoding), encoding, replacement);
    if (detail == MatchDetail::Count)
        outcome.matches = matcher.count(text);
    else
        outcome.lines = matcher.lines(text, lineLimit, &outcome.matches);
    return outcome;
}

StreamSearch::StreamSearch(const SearchPatterns &patterns)
    : m_patterns(patterns)
    , m_gbk(patterns.bytes(FileEncoding::Gbk), {}, patterns.caseSensitive(), Mbcs::Characters::Gbk)
{
    if (patterns.rule() == EncodingRule::Detect)
        m_utf8.emplace(patterns.bytes(FileEncoding::Utf8), QByteArrayView(),
            patterns.caseSensitive(), Mbcs::Characters::Utf8);
}

void StreamSearch::feed(QByteArrayView block)
{
    // Line ends are the only bytes normalising changes; a text without CR or LF matches the raw
    // bytes exactly where it matches the normalised text (a position after CR or LF always
    // starts a character), so most files are searched as they are read.
    const QByteArrayView text = m_patterns.hasLineBreak() ? m_lines.feed(block) : block;
    m_gbk.feed(text, nullptr);
    if (m_utf8) {
        m_sniffer.feed(block);
        m_utf8->feed(text, nullptr);
    }
}

void StreamSearch::finish()
{
    m_finished = true;
    if (m_patterns.hasLineBreak()) {
        const QByteArrayView end = m_lines.finish();
        m_gbk.feed(end, nullptr);
        if (m_utf8)
            m_utf8->feed(end, nullptr);
    }
}

bool StreamSearch::found() const
{
    if (!m_utf8)
        return m_gbk.occurrences() > 0;
    if (m_finished)
        return occurrences() > 0;
    if (!m_sniffer.decided())
        return false;
    return (m_sniffer.result() == FileEncoding::Gbk ? m_gbk : *m_utf8).occurrences() > 0;
}

FileEncoding StreamSearch::encoding() const
{
    return m_utf8 ? m_sniffer.result() : FileEncoding::Gbk;
}

qsizetype StreamSearch::occurrences() const
{
    return (encoding() == FileEncoding::Gbk || !m_utf8 ? m_gbk : *m_utf8).occurrences();
}
