// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/findthread.h"

#include "core/filetext.h"
#include "core/nativefile.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

void take(FindThread::Scan &scan, SearchOutcome outcome)
{
    scan.found = outcome.found;
    scan.encoding = outcome.encoding;
    scan.matches = outcome.matches;
    scan.lines = std::move(outcome.lines);
}

// Listing only: opening tells whether the file can be read. Its bytes are read only when the
// rows tell the encoding, and only until the encoding is known.
void sniffEncoding(FindThread::Scan &scan, const FindThread::Parameters &parameters,
    NativeFile &file, FileFeed::Lane &lane, const FileFeed::KeepGoing &keepGoing)
{
    if (parameters.detail == MatchDetail::None)
        return;
    if (parameters.encoding == EncodingRule::AllGbk) {
        scan.encoding = FileEncoding::Gbk;
        return;
    }
    EncodingSniffer sniffer;
    BlockReader reader(file, parameters.blockSize, &lane.buffer);
    scan.read = reader.forEachBlock([&](QByteArrayView block) {
        if (keepGoing && !keepGoing()) {
            scan.stopped = true;
            return false;
        }
        sniffer.feed(block);
        return !sniffer.decided();
    });
    if (scan.read && !scan.stopped)
        scan.encoding = sniffer.result();
}

FindThread::Scan scanFile(const FindThread::Parameters &parameters, const SearchPatterns &patterns,
    const FileFeed::Entry &entry, FileFeed::Lane &lane, const FileFeed::KeepGoing &keepGoing)
{
    FindThread::Scan scan;
    NativeFile file;
    lane.folder.enter(entry.folder);
    scan.opened = file.open(lane.folder, entry.name);
    if (!scan.opened) {
        scan.error = file.errorText();
        return scan;
    }
    scan.status = file.status();
    if (parameters.listsEveryFile()) {
        sniffEncoding(scan, parameters, file, lane, keepGoing);
        return scan;
    }

    const MatchDetail detail = parameters.detail;
    const bool normalize = patterns.hasLineBreak();
    const auto normalized = [normalize](QByteArrayView bytes) {
        return normalize ? FileText::normalize(bytes.toByteArray()) : bytes.toByteArray();
    };
    std::optional<StreamSearch> search; // for a file read in several blocks
    QByteArray whole; // a big file whose lines are wanted is held whole
    bool searched = false;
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
        if (first && block.size() <= scan.status.size && block.size() < parameters.blockSize
            && (!normalize || detail == MatchDetail::Lines)) {
            take(scan,
                searchText(
                    normalize ? QByteArrayView(normalized(block)) : block, patterns, detail));
            searched = true;
            return false;
        }
        first = false;
        if (detail == MatchDetail::Lines) {
            whole.append(block);
            return true;
        }
        if (!search)
            search.emplace(patterns);
        search->feed(block);
        // The first occurrence is enough unless they are counted.
        return detail != MatchDetail::None || !search->found();
    });
    if (searched || !scan.read || scan.stopped)
        return scan;
    if (detail == MatchDetail::Lines) {
        take(scan, searchText(normalized(whole), patterns, detail));
    } else if (search) {
        search->finish();
        scan.found = search->occurrences() > 0;
        scan.encoding = search->encoding();
        if (detail != MatchDetail::None)
            scan.matches = search->occurrences();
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
    auto prepared = std::make_shared<const SearchPatterns>(m_parameters.findText,
        m_parameters.findTextUtf8, m_parameters.caseSensitive, m_parameters.encoding);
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
        if (m_parameters.listsEveryFile())
            addRow(folder, fileName, ResultRow::failed(), scan->error);
        return;
    }
    if (!claim(scan->status.identity, folder, fileName))
        return;
    if (scan->stopped)
        return;
    step();
    if (m_parameters.listsEveryFile() || (scan->read && scan->found)) {
        ResultRow::Findings findings;
        findings.matches = scan->matches;
        if (scan->encoding)
            findings.encoding = Encoding::name(*scan->encoding);
        findings.lines = scan->lines;
        addRow(folder, fileName, m_doneText, {}, &scan->status, std::move(findings));
    }
}
