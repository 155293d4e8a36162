// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/mbcsscanner.h"

#include <QByteArray>
#include <QByteArrayView>

/// `MbcsReplace` over a text given piece by piece, in memory bounded by a piece: the same
/// occurrences, the same output. Between pieces it holds back only the tail where an occurrence
/// could still begin, cut at a character start of the search's own walk.
///
/// Without an output it only searches: `occurrences()` tells whether the text holds the pattern.
/// The text is GBK unless `characters` says UTF-8.
class StreamReplace final
{
public:
    StreamReplace(QByteArrayView find, QByteArrayView replacement, bool caseSensitive,
        Mbcs::Characters characters = Mbcs::Characters::Gbk);

    /// Takes the next piece; appends to `out` (when given) the replaced text up to the tail
    /// held back.
    void feed(QByteArrayView piece, QByteArray *out);
    /// Ends the text: appends the tail held back.
    void finish(QByteArray *out);
    /// How many occurrences were found so far.
    qsizetype occurrences() const { return m_occurrences; }

private:
    void process(const char *text, qsizetype length, QByteArray *out);

    QByteArray m_replacement;
    Mbcs::Pattern m_pattern;
    QByteArray m_carry;
    qsizetype m_occurrences = 0;
};
