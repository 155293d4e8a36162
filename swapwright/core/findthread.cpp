// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/findthread.h"

#include "core/lineendnormalizer.h"
#include "core/nativefile.h"
#include "core/streamreplace.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

FindThread::Scan scanFile(const FindThread::Parameters &parameters, const Mbcs::Pattern &prepared,
    const FileFeed::Entry &entry, FileFeed::Lane &lane, const FileFeed::KeepGoing &keepGoing)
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
    std::optional<StreamReplace> search; // for a file read in several blocks
    LineEndNormalizer lines;
    bool first = true;
    BlockReader reader(file, parameters.blockSize, &lane.buffer);
    scan.read = reader.forEachBlock([&](QByteArrayView block) {
        if (keepGoing && !keepGoing()) {
            scan.stopped = true;
            return false;
        }
        // A first block shorter than the reader asked for is the whole file (it asks for one
        // byte more than the size, or for a block): searched where it lies, with nothing held
        // back for a next one.
        if (first && !normalize && block.size() <= scan.status.size
            && block.size() < parameters.blockSize) {
            scan.found = Mbcs::Scanner(prepared, block).find(0) >= 0;
            return false;
        }
        first = false;
        if (!search)
            search.emplace(pattern, QByteArrayView(), parameters.caseSensitive);
        search->feed(normalize ? lines.feed(block) : block, nullptr);
        return search->occurrences() == 0; // the first occurrence is enough
    });
    if (search) {
        if (scan.read && !scan.stopped && normalize && search->occurrences() == 0)
            search->feed(lines.finish(), nullptr);
        scan.found = search->occurrences() > 0;
    }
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
    // A copy of the parameters: the helper thread must not share this object's members. The
    // pattern is prepared once for the run; both threads only read it.
    auto prepared
        = std::make_shared<const Mbcs::Pattern>(m_parameters.findText, !m_parameters.caseSensitive);
    return [parameters = m_parameters, prepared](const FileFeed::Entry &entry, FileFeed::Lane &lane,
               const FileFeed::KeepGoing &keepGoing) -> std::any {
        return scanFile(parameters, *prepared, entry, lane, keepGoing);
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
