// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filematches.h"

#include "common/gbkcodec.h"
#include "core/blockreader.h"
#include "core/encodedsearch.h"
#include "core/filetext.h"
#include "core/nativefile.h"

// Gathers the whole file into one buffer through a block reader, then searches that buffer once
// for the lines to show. A failed open or read returns early with its error text and no lines.
FileMatches FileMatches::of(const NativePath &path, const Query &query)
{
    FileMatches out;
    NativeFile file;
    if (!file.open(path)) {
        out.error = file.errorText();
        return out;
    }
    QByteArray bytes;
    BlockReader reader(file, BlockReader::defaultBlockSize);
    out.read = reader.forEachBlock([&bytes](QByteArrayView block) {
        bytes.append(block);
        return true;
    });
    if (!out.read) {
        out.error = reader.errorText();
        return out;
    }
    // A text without a GBK form is in no GBK file.
    const SearchPatterns patterns(Gbk::encode(query.findText).value_or(QByteArray()),
        query.findText.toUtf8(), query.caseSensitive, query.encoding);
    // Files may end lines with LF or CR alone, so a text that spans lines is searched in the CR LF
    // form.
    if (patterns.hasLineBreak())
        bytes = FileText::normalize(bytes);
    SearchOutcome found
        = searchText(bytes, patterns, MatchDetail::Lines, query.replacement, query.lineLimit);
    out.encoding = found.encoding;
    out.occurrences = qMax<qsizetype>(0, found.matches);
    qsizetype shown = 0;
    for (const MatchLine &line : std::as_const(found.lines))
        shown += line.found.size();
    // Occurrences are compared, not lines: 3 shown out of 5 found means some were left out.
    out.cut = shown < out.occurrences;
    out.lines = std::move(found.lines);
    return out;
}
