// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/lineendnormalizer.h"

#include <cstring>

namespace {

// Whether every LF follows a CR and every CR precedes an LF.
bool onlyPairs(const char *begin, const char *end)
{
    qsizetype feeds = 0;
    for (const char *p = begin;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p) {
        if (p == begin || p[-1] != '\r')
            return false;
        ++feeds;
    }
    qsizetype returns = 0;
    for (const char *p = begin;
         (p = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)))); ++p)
        ++returns;
    // Each LF counted has its own CR in front, so equal counts leave no CR alone. "a\r\nb\r" has
    // one LF and two CRs and fails; an empty range passes.
    return returns == feeds;
}

} // namespace

QByteArrayView LineEndNormalizer::feed(QByteArrayView piece)
{
    const char *begin = piece.data();
    const char *end = begin + piece.size();
    // Kept before the member is overwritten below for this piece's own last CR.
    const bool carried = m_pendingReturn;
    if (carried && begin < end && *begin == '\n')
        ++begin; // the LF of a CR LF split between two pieces
    m_pendingReturn = begin < end && end[-1] == '\r';
    if (m_pendingReturn)
        --end;
    if (carried || begin < end) {
        m_anyText = true;
        // When nothing but the carried CR is left, the text ends with its break. A CR left in last
        // place here ("\r\r") has another one pending behind it, so `finish` still adds the break.
        m_endsWithBreak = begin < end ? end[-1] == '\n' : carried;
    }

    // A carried CR rules out the shortcut, as its CR LF has to be written in front of this piece.
    if (!carried && onlyPairs(begin, end))
        return QByteArrayView(begin, end - begin);

    // Every lone CR or LF grows by one byte; a carried CR becomes a CR LF.
    m_out.resize(2 * (end - begin) + 2);
    char *write = m_out.data();
    if (carried) {
        *write++ = '\r';
        *write++ = '\n';
    }
    const char *p = begin;
    while (p < end) {
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        std::memcpy(write, p, size_t(lineEnd - p));
        write += lineEnd - p;
        // A line still open at the end of the piece gets no break; the next piece may continue it.
        if (lineEnd == end)
            break;
        *write++ = '\r';
        *write++ = '\n';
        // CR LF is stepped over as one break, while LF CR counts as two. "a\rb\nc" grows from five
        // bytes to seven.
        p = (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? lineEnd + 2
                                                                          : lineEnd + 1;
    }
    return QByteArrayView(m_out.constData(), write - m_out.constData());
}

QByteArrayView LineEndNormalizer::finish()
{
    static const char lineBreak[] = "\r\n";
    // An empty file gets no break. A file holding just one CR never sets `m_anyText`, but its
    // pending CR still yields one. The flags set below make a second call return nothing.
    const bool addBreak = m_pendingReturn || (m_anyText && !m_endsWithBreak);
    m_pendingReturn = false;
    m_endsWithBreak = m_endsWithBreak || addBreak;
    return addBreak ? QByteArrayView(lineBreak, 2) : QByteArrayView();
}
