// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/findthread.h"

#include "core/lineendnormalizer.h"
#include "core/nativefile.h"
#include "core/streamreplace.h"

#include <stdexcept>

namespace {

FindThread::Scan scanFile(const FindThread::Parameters &parameters, const FileFeed::Entry &entry,
    FileFeed::Lane &lane, const FileFeed::KeepGoing &keepGoing)
{
    FindThread::Scan scan;
    const QByteArray &pattern = parameters.findText;
    NativeFile file;
    lane.folder.enter(entry.folder);
    scan.opened = file.open(lane.folder, entry.name);
    if (!scan.opened) {
        scan.error = file.errorText();
        return scan;
    }
    scan.status = file.status();
    // Listing only: opening tells whether the file can be read; its bytes are not needed.
    if (pattern.isEmpty())
        return scan;

    // Line ends are the only bytes normalising changes; a find text without CR or LF matches
    // the raw bytes exactly where it matches the normalised text (a position after CR or LF
    // always starts a character), so most files are searched as they are read.
    const bool normalize = pattern.contains('\r') || pattern.contains('\n');
    StreamReplace search(pattern, {}, parameters.caseSensitive);
    LineEndNormalizer lines;
    BlockReader reader(file, parameters.blockSize, &lane.buffer);
    scan.read = reader.forEachBlock([&](QByteArrayView block) {
        if (keepGoing && !keepGoing()) {
            scan.stopped = true;
            return false;
        }
        search.feed(normalize ? lines.feed(block) : block, nullptr);
        return search.occurrences() == 0; // the first occurrence is enough
    });
    if (scan.read && !scan.stopped && normalize && search.occurrences() == 0)
        search.feed(lines.finish(), nullptr);
    scan.found = search.occurrences() > 0;
    return scan;
}

} // namespace

FindThread::FindThread(Parameters parameters, QObject *parent)
    : WorkerThread(parameters.folder, {maskExtension(parameters.mask), false},
        parameters.includeSubfolders, parent)
    , m_parameters(std::move(parameters))
{
}

FileFeed::Prepare FindThread::preparation() const
{
    // A copy of the parameters: the helper thread must not share this object's members.
    return [parameters = m_parameters](const FileFeed::Entry &entry, FileFeed::Lane &lane,
               const FileFeed::KeepGoing &keepGoing) -> std::any {
        return scanFile(parameters, entry, lane, keepGoing);
    };
}

void FindThread::fileStep(const NativePath &folder, const NativePath &fileName)
{
    const Scan *scan = std::any_cast<Scan>(&prepared());
    if (!scan) // the feed prepares every file it hands on
        throw std::logic_error("a file was not searched");
    if (!scan->opened) {
        // With a text an unreadable file is skipped without a row; a listing says why it failed.
        step();
        if (m_parameters.findText.isEmpty())
            addRow(folder, fileName, ResultRow::failed(), scan->error);
        return;
    }
    if (!claim(scan->status.identity, folder, fileName))
        return;
    if (scan->stopped)
        return;
    step();
    if (m_parameters.findText.isEmpty() || (scan->read && scan->found))
        addRow(folder, fileName, m_doneText, {}, &scan->status);
}
