// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mbcstext.h"

#include "core/mbcsscanner.h"

#include <algorithm>
#include <cstring>

namespace {

using Mbcs::Pattern;
using Mbcs::Scanner;

qsizetype position(QByteArrayView text, QByteArrayView pattern, qsizetype start, bool noCase)
{
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from >= text.size())
        return 0;
    const Pattern prepared(pattern, noCase);
    Scanner scanner(prepared, text);
    return scanner.find(from) + 1; // -1 (none) becomes 0
}

} // namespace

qsizetype MbcsPos(QByteArrayView text, QByteArrayView pattern, qsizetype start)
{
    return position(text, pattern, start, false);
}

qsizetype MbcsPosNoCase(QByteArrayView text, QByteArrayView pattern, qsizetype start)
{
    return position(text, pattern, start, true);
}

QByteArray MbcsReplace(
    const QByteArray &text, QByteArrayView find, QByteArrayView replacement, bool caseSensitive)
{
    const qsizetype length = text.size();
    const qsizetype findLength = find.size();
    const qsizetype replacementLength = replacement.size();
    if (findLength == 0 || length < findLength)
        return text;

    const Pattern prepared(find, !caseSensitive);
    Scanner scanner(prepared, text);
    qsizetype found = scanner.find(0);
    if (found < 0)
        return text; // shared, not copied

    // Sized once: the text's own length when the replacement is not longer, else the bound
    // for the most occurrences the text can hold. When that bound would dwarf the text (a long
    // replacement for a one-byte find in a big file) the occurrences are counted instead, so the
    // output is still sized once but a big file cannot ask for many times its size.
    qsizetype capacity = length;
    if (replacementLength > findLength) {
        capacity = length + replacementLength * (length / findLength) + replacementLength;
        if (capacity > 4 * length + (qsizetype(1) << 24)) {
            Scanner counter(prepared, text);
            qsizetype occurrences = 0;
            for (qsizetype at = found; at >= 0; at = counter.find(at + findLength))
                ++occurrences;
            capacity = length + occurrences * (replacementLength - findLength);
        }
    }

    QByteArray out(capacity, Qt::Uninitialized);
    char *write = out.data();
    qsizetype from = 0;
    while (found >= 0) {
        std::memcpy(write, text.constData() + from, size_t(found - from));
        write += found - from;
        if (replacementLength > 0)
            std::memcpy(write, replacement.data(), size_t(replacementLength));
        write += replacementLength;
        // Occurrences never overlap and inserted text is never searched: go on after this one.
        from = found + findLength;
        found = scanner.find(from);
    }
    std::memcpy(write, text.constData() + from, size_t(length - from));
    write += length - from;
    out.truncate(write - out.constData());
    return out;
}
