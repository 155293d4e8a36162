// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/streamreplace.h"

StreamReplace::StreamReplace(QByteArrayView find, QByteArrayView replacement, bool caseSensitive,
    Mbcs::Characters characters)
    : m_replacement(replacement.toByteArray())
    , m_pattern(find, !caseSensitive, characters)
{
}

void StreamReplace::feed(QByteArrayView piece, QByteArray *out)
{
    if (piece.isEmpty())
        return;
    if (m_carry.isEmpty()) {
        process(piece.data(), piece.size(), out);
        return;
    }
    QByteArray joined = std::move(m_carry);
    m_carry = QByteArray();
    joined.append(piece);
    process(joined.constData(), joined.size(), out);
}

void StreamReplace::finish(QByteArray *out)
{
    // The tail held back cannot hold a whole occurrence: each that fitted was found already.
    if (out)
        out->append(m_carry);
    m_carry.clear();
}

void StreamReplace::process(const char *text, qsizetype length, QByteArray *out)
{
    const qsizetype size = m_pattern.size();
    if (size == 0) {
        if (out)
            out->append(text, length);
        return;
    }
    Mbcs::Scanner scanner(m_pattern, QByteArrayView(text, length));
    qsizetype from = 0; // a character start of the walk: the piece starts at one
    for (qsizetype found = scanner.find(from); found >= 0; found = scanner.find(from)) {
        ++m_occurrences;
        if (out) {
            out->append(text + from, found - from);
            out->append(m_replacement);
        }
        // Occurrences never overlap and inserted text is never searched: go on after this one.
        from = found + size;
    }
    // An occurrence may still begin where fewer than `size` bytes are left; keep from the last
    // character start before that, so the next piece goes on with the same walk.
    const qsizetype lastFit = length - size + 1;
    const qsizetype cut = lastFit <= from ? from : scanner.lastStartAtOrBefore(from, lastFit);
    if (out)
        out->append(text + from, cut - from);
    m_carry = QByteArray(text + cut, length - cut);
}
