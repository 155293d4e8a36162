// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filetext.h"

#include "core/blockreader.h"
#include "core/nativefile.h"

#include <algorithm>
#include <cstring>

namespace FileText {

// Turns a file's bytes into text whose lines all end in CR LF. Reading gathers the blocks into one
// array and passes it on; normalising first counts the breaks, returns the input itself if nothing
// needs changing, and otherwise fills a buffer of the exact final size. Empty input stays empty
// and gets no line break.
QByteArray normalize(const QByteArray &raw)
{
    const qsizetype size = raw.size();
    if (size == 0)
        return raw;
    const char *begin = raw.constData();
    const char *end = begin + size;
    const auto feeds = std::count(begin, end, '\n');
    const auto returns = std::count(begin, end, '\r');
    qsizetype pairs = 0;
    // Counts each LF that has a CR right before it; the test against `begin` keeps an LF in first
    // place from looking in front of the array.
    for (const char *p = begin;
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p) {
        if (p > begin && p[-1] == '\r')
            ++pairs;
    }
    const bool endsWithBreak = end[-1] == '\n' || end[-1] == '\r';
    // Most files already have CR LF everywhere and a final line break: keep them as they are.
    if (feeds == pairs && returns == pairs && endsWithBreak)
        return raw;

    // Every lone CR or LF grows by one byte, a missing final break adds two.
    const qsizetype lone = (feeds - pairs) + (returns - pairs);
    // For "a\nb" that is 3 bytes, plus 1 for the lone LF, plus 2 for the missing last break: 6,
    // the length of "a\r\nb\r\n".
    QByteArray out(size + lone + (endsWithBreak ? 0 : 2), Qt::Uninitialized);
    char *write = out.data();
    const char *p = begin;
    while (p < end) {
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        std::memcpy(write, p, size_t(lineEnd - p));
        write += lineEnd - p;
        *write++ = '\r';
        *write++ = '\n';
        // CR LF is skipped as one break, so "\r\r\n" makes two lines, not three.
        if (lineEnd < end && *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
            p = lineEnd + 2;
        else
            p = lineEnd + 1;
    }
    out.truncate(write - out.constData());
    return out;
}

std::optional<QByteArray> read(const NativePath &path, QString *error)
{
    NativeFile file;
    QByteArray raw;
    bool read = file.open(path);
    if (read) {
        BlockReader reader(file, BlockReader::defaultBlockSize);
        read = reader.forEachBlock([&raw](QByteArrayView block) {
            raw.append(block);
            return true;
        });
        if (!read && error)
            *error = reader.errorText();
    } else if (error) {
        *error = file.errorText();
    }
    // A read that fails midway drops the bytes gathered so far, so a caller never takes part of a
    // file for the whole.
    if (!read)
        return std::nullopt;
    return normalize(raw);
}

} // namespace FileText
