// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linematcher.h"

#include "core/mbcsscanner.h"

namespace {

// Finds the line ends of one text going forward; each byte value is looked for once.
class LineEnds
{
public:
    // Keeps a pointer to the bytes, not a copy: they must outlive this object.
    explicit LineEnds(QByteArrayView text)
        : m_text(reinterpret_cast<const unsigned char *>(text.data()))
        , m_length(text.size())
    {
    }

    // The first CR or LF at or after `from`, or the text's length.
    qsizetype endAt(qsizetype from)
    {
        // For an empty text `last` is -1; the cursors then look at no byte and the end is 0, the
        // text's length.
        const qsizetype last = m_length - 1;
        const qsizetype cr = m_returns.next(m_text, from, last);
        const qsizetype lf = m_feeds.next(m_text, from, last);
        if (cr < 0)
            return lf < 0 ? m_length : lf;
        return lf < 0 ? cr : qMin(cr, lf);
    }

    // Where the line after the one ending at `end` starts; past the text after the last line.
    qsizetype nextStart(qsizetype end) const
    {
        // One past the length is more than any occurrence's start, so the loop in `lines` that
        // moves on to later lines stops here.
        if (end >= m_length)
            return m_length + 1;
        // CR LF is one break; taken as two it would add an empty line and shift the later numbers.
        // In "a\r\nb" the line ends at 1 and the next starts at 3.
        if (m_text[end] == '\r' && end + 1 < m_length && m_text[end + 1] == '\n')
            return end + 2;
        return end + 1;
    }

private:
    const unsigned char *m_text;
    qsizetype m_length;
    Mbcs::ByteCursor m_returns {'\r'};
    Mbcs::ByteCursor m_feeds {'\n'};
};

} // namespace

// The pattern is held by reference and must live as long as the matcher.
LineMatcher::LineMatcher(
    const Mbcs::Pattern &pattern, FileEncoding encoding, std::optional<QString> replacement)
    : m_pattern(pattern)
    , m_encoding(encoding)
    , m_replacement(std::move(replacement))
{
}

qsizetype LineMatcher::count(QByteArrayView text) const
{
    const qsizetype size = m_pattern.size();
    if (size == 0)
        return 0;
    Mbcs::Scanner scanner(m_pattern, text);
    qsizetype occurrences = 0;
    // Going on after the whole occurrence keeps them from overlapping: "aa" in "aaaa" is found at
    // 0 and 2, not at 1.
    for (qsizetype at = scanner.find(0); at >= 0; at = scanner.find(at + size))
        ++occurrences;
    return occurrences;
}

// Walks occurrences and lines forward together. The starts on the current line are collected until
// one lies on a later line; only then is the line decoded and added. Lines without an occurrence
// are counted but not decoded.
QList<MatchLine> LineMatcher::lines(QByteArrayView text, qsizetype limit, qsizetype *total) const
{
    QList<MatchLine> out;
    const qsizetype size = m_pattern.size();
    qsizetype occurrences = 0;
    if (size > 0) {
        Mbcs::Scanner scanner(m_pattern, text);
        LineEnds ends(text);
        const char *data = text.data();
        qsizetype number = 1;
        qsizetype lineStart = 0;
        qsizetype lineEnd = ends.endAt(0);
        qsizetype nextStart = ends.nextStart(lineEnd);
        QList<qsizetype> starts; // the occurrences on the current line

        const auto piece = [&](qsizetype from, qsizetype to) {
            return Encoding::decode(QByteArrayView(data + from, to - from), m_encoding);
        };
        // What an occurrence covers of later lines is not shown: it is cut at its line's end.
        const auto flush = [&] {
            if (starts.isEmpty())
                return;
            if (limit < 0 || out.size() < limit) {
                MatchLine line;
                line.number = number;
                qsizetype at = lineStart;
                for (const qsizetype start : std::as_const(starts)) {
                    // An occurrence may start inside the line break: for a find text of LF in
                    // "ab\r\n" the start is 3 but the line ends at 2, so both bounds become 2 and
                    // the span is empty.
                    const qsizetype from = qMin(start, lineEnd);
                    const qsizetype to = qMin(start + size, lineEnd);
                    const QString before = piece(at, from);
                    const QString match = piece(from, to);
                    line.text += before;
                    // Spans count UTF-16 units, not bytes, so the start is the length of the text
                    // decoded so far: after one two-byte GBK character, byte 2 is position 1.
                    line.found.append({line.text.size(), match.size()});
                    line.text += match;
                    if (m_replacement) {
                        line.after += before;
                        // The replacement is shown whole, even where the occurrence was cut at the
                        // line's end.
                        line.replaced.append({line.after.size(), m_replacement->size()});
                        line.after += *m_replacement;
                    }
                    at = to;
                }
                const QString rest = piece(at, lineEnd);
                line.text += rest;
                if (m_replacement)
                    line.after += rest;
                out.append(std::move(line));
            }
            starts.clear();
        };

        for (qsizetype found = scanner.find(0); found >= 0; found = scanner.find(found + size)) {
            ++occurrences;
            // An occurrence may lie several lines on. The first `flush` empties the list, so those
            // for the lines skipped do nothing.
            while (found >= nextStart) {
                flush();
                lineStart = nextStart;
                ++number;
                lineEnd = ends.endAt(lineStart);
                nextStart = ends.nextStart(lineEnd);
            }
            starts.append(found);
            // Once the limit is reached, the start just added belongs to a line too many, which
            // the last `flush` drops. With `total` asked for, the search runs on to count the
            // rest.
            if (!total && limit >= 0 && out.size() >= limit)
                break;
        }
        // No later occurrence follows to push out the last line collected.
        flush();
    }
    if (total)
        *total = occurrences;
    return out;
}
