// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Search and replace on GBK bytes (code page 936): a byte of 0x80 or above starts a two-byte
// character, every other byte is a character of its own. A match never starts on the second
// byte of a two-byte character. Positions are 1-based, 0 meaning "none".
//
// Case folding has one rule everywhere: only a–z of one-byte characters fold to A–Z. The second
// byte of a two-byte character may lie in 0x61–0x7A too; it is never folded, on either side.

/// The 1-based position of the first `pattern` at or after `start` in `text`, or 0. Case-sensitive.
qsizetype MbcsPos(QByteArrayView text, QByteArrayView pattern, qsizetype start = 1);

/// As `MbcsPos`, with the ASCII letters of one-byte characters compared regardless of case.
qsizetype MbcsPosNoCase(QByteArrayView text, QByteArrayView pattern, qsizetype start = 1);

/// `text` with every occurrence of `find` replaced by `replacement`, left to right, without
/// overlaps and without searching inserted text again.
QByteArray MbcsReplace(
    const QByteArray &text, QByteArrayView find, QByteArrayView replacement, bool caseSensitive);
