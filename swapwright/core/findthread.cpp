// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/findthread.h"

#include "core/lineendnormalizer.h"
#include "core/nativefile.h"
#include "core/streamreplace.h"

FindThread::FindThread(Parameters parameters, QObject *parent)
    : WorkerThread(parameters.folder, {maskExtension(parameters.mask), false},
        parameters.includeSubfolders, parent)
    , m_parameters(std::move(parameters))
{
}

void FindThread::fileStep(const NativePath &folder, const NativePath &fileName)
{
    const QByteArray &pattern = m_parameters.findText;
    NativeFile file;
    if (!file.open(folder + fileName)) {
        // With a text an unreadable file is skipped without a row; a listing says why it failed.
        step();
        if (pattern.isEmpty())
            addRow(folder, fileName, ResultRow::failed(), file.errorText());
        return;
    }
    if (!claim(file.status().identity, folder, fileName))
        return;
    if (pattern.isEmpty()) {
        // Listing only: opening tells whether the file can be read; its bytes are not needed.
        file.close();
        step();
        addRow(folder, fileName, ResultRow::done(), {}, &file.status());
        return;
    }

    // Line ends are the only bytes normalising changes; a find text without CR or LF matches
    // the raw bytes exactly where it matches the normalised text (a position after CR or LF
    // always starts a character), so most files are searched as they are read.
    const bool normalize = pattern.contains('\r') || pattern.contains('\n');
    StreamReplace search(pattern, {}, m_parameters.caseSensitive);
    LineEndNormalizer lines;
    bool stopped = false;
    BlockReader reader(file, m_parameters.blockSize, &m_buffer);
    const bool read = reader.forEachBlock([&](QByteArrayView block) {
        if (!keepGoing()) {
            stopped = true;
            return false;
        }
        search.feed(normalize ? lines.feed(block) : block, nullptr);
        return search.occurrences() == 0; // the first occurrence is enough
    });
    if (stopped)
        return;
    if (read && normalize && search.occurrences() == 0)
        search.feed(lines.finish(), nullptr);
    step();
    if (read && search.occurrences() > 0)
        addRow(folder, fileName, ResultRow::done(), {}, &file.status());
}
