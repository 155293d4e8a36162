// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/replacethread.h"

#include "core/fileactions.h"
#include "core/filewalk.h"
#include "core/lineendnormalizer.h"
#include "core/nativefile.h"
#include "core/pendingfile.h"
#include "core/streamreplace.h"

#include <cstring>
#include <new>

namespace {

// The replaced text goes to the disk in pieces of about this size.
constexpr qsizetype writePiece = qsizetype(1) << 20;

// A batch of new files is put in place at this many files, or bytes, or once its first file has
// waited this long: a sync costs about as much for a few files as for many, and the window gets
// no rows (nor progress) while a batch is open.
constexpr qsizetype batchFiles = 256;
constexpr qint64 batchBytes = qint64(64) << 20;
constexpr qint64 batchWaitMs = 250;

// Only the named files that replace mode may rewrite: never a backup.
QList<NativePath> replaceable(const QList<NativePath> &files)
{
    const FileWalk::Filter filter {QStringLiteral(".*"), true};
    QList<NativePath> out;
    for (const NativePath &file : files) {
        if (filter.matches(file.fileName()))
            out.append(file);
    }
    return out;
}

} // namespace

ReplaceThread::ReplaceThread(Parameters parameters, QObject *parent)
    : WorkerThread(parameters.folder, {maskExtension(parameters.mask), true},
        parameters.includeSubfolders, parent)
    , m_parameters(std::move(parameters))
    , m_patterns(m_parameters.findText, m_parameters.findTextUtf8, m_parameters.caseSensitive,
          m_parameters.encoding)
    , m_batch(batchFiles, batchBytes, batchWaitMs)
{
    if (m_parameters.files)
        setFiles(replaceable(*m_parameters.files));
}

void ReplaceThread::fileStep(const NativePath &folder, const NativePath &fileName)
{
    if (m_batch.isDue())
        commitBatch();
    const NativePath path = folder + fileName;
    NativeFile file;
    if (!file.open(path)) {
        step(); // unreadable: skipped without a row, like a locked file
        return;
    }
    if (!claim(file.status().identity, folder, fileName))
        return;

    // First pass: does the file hold the text, in which encoding, and is it text at all?
    StreamSearch search(m_patterns);
    bool binary = false;
    bool stopped = false;
    BlockReader reader(file, m_parameters.blockSize, &m_buffer);
    const bool read = reader.forEachBlock([&](QByteArrayView block) {
        if (!goOn()) {
            stopped = true;
            return false;
        }
        if (!binary && std::memchr(block.data(), 0, size_t(block.size())))
            binary = true;
        if (!search.found())
            search.feed(block);
        return !(binary && search.found());
    });
    if (stopped)
        return;
    if (read && !search.found())
        search.finish();
    if (!read || !search.found()) {
        step();
        return;
    }
    if (binary) {
        // Rewriting line ends would break it.
        step();
        addRow(folder, fileName, ResultRow::skipped(), ResultRow::binaryFile());
        return;
    }
    if (file.status().links > 1) {
        // The new text replaces the file by a rename, which would give this name a file of its
        // own: the other names would keep the old text (and the backup would restore only one).
        step();
        addRow(folder, fileName, ResultRow::skipped(), ResultRow::hardLinked());
        return;
    }

    const FileEncoding encoding = search.encoding();
    ResultRow::Findings findings;
    findings.encoding = Encoding::name(encoding);
    if (encoding == FileEncoding::Gbk && !m_parameters.replacementInGbk) {
        step();
        addRow(folder, fileName, ResultRow::failed(), ResultRow::replacementNotGbk(), nullptr,
            std::move(findings));
        return;
    }

    QString error;
    std::unique_ptr<PendingFile> written;
    std::unique_ptr<PendingFile> backup;
    const Rewrite outcome
        = rewrite(file, reader, path, encoding, &error, &written, &backup, &findings.matches);
    if (outcome == Rewrite::Stopped)
        return;
    step();
    if (outcome == Rewrite::Failed) {
        findings.matches = -1;
        addRow(folder, fileName, ResultRow::failed(), error, nullptr, std::move(findings));
        return;
    }
    // The new file is a new identity; a later name of it must not be rewritten again.
    PendingRow pending;
    pending.written = written->status();
    if (pending.written)
        claimAlso(pending.written->identity);
    // The row says "failed" until its batch is in place, and is held until then.
    holdReports();
    pending.row = addRow(
        folder, fileName, ResultRow::failed(), {}, pending.written ? &*pending.written : nullptr);
    pending.findings = std::move(findings);
    m_batch.add(std::move(written), std::move(backup));
    m_pendingRows.append(std::move(pending));
    if (m_batch.isDue())
        commitBatch();
}

void ReplaceThread::whileWaiting()
{
    if (m_batch.isDue())
        commitBatch();
}

bool ReplaceThread::goOn()
{
    if (m_batch.isDue())
        commitBatch();
    return keepGoing();
}

void ReplaceThread::commitBatch()
{
    if (!m_batch.isEmpty()) {
        QList<PendingRow> rows = std::exchange(m_pendingRows, {});
        const QList<PendingBatch::Outcome> outcomes = m_batch.commit();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            PendingRow &pending = rows[i];
            if (outcomes.at(i).replaced) {
                settleRow(pending.row, ResultRow::done(), {},
                    pending.written ? &*pending.written : nullptr, std::move(pending.findings));
            } else {
                pending.findings.matches = -1;
                settleRow(pending.row, ResultRow::failed(), outcomes.at(i).error, nullptr,
                    std::move(pending.findings));
            }
        }
    }
    releaseReports();
}

void ReplaceThread::tidy(const NativePath &folder)
{
    if (m_tidied.contains(folder.native()))
        return;
    m_tidied.insert(folder.native());
    PendingFile::removeLeftovers(folder);
}

ReplaceThread::Rewrite ReplaceThread::rewrite(NativeFile &file, BlockReader &reader,
    const NativePath &path, FileEncoding encoding, QString *error,
    std::unique_ptr<PendingFile> *written, std::unique_ptr<PendingFile> *backup,
    qsizetype *replaced)
{
    try {
        if (m_parameters.backup) {
            // An existing backup keeps the state before the first replacement. A backup that
            // cannot be made stops this file's rewrite: without it the change could not be undone.
            // A dangling link under the backup's name is no backup, and no backup can be made.
            // The backup goes in place with the new file, just before it.
            const NativePath backupPath = FileActions::backupName(path);
            if (!NativeFile::statusOf(backupPath)) {
                tidy(backupPath.folder());
                *backup = FileActions::prepareBackup(file, backupPath, error);
                if (!*backup)
                    return Rewrite::Failed;
            }
        }
        FileActions::makeArchiveOnly(path);
        const NativePath target = FileActions::resolved(path);
        const std::optional<FileStatus> before = NativeFile::statusOf(target);
        tidy(target.folder());
        auto out = std::make_unique<PendingFile>(target);
        if (!out->create()) {
            *error = out->errorText();
            return Rewrite::Failed;
        }

        // The text is replaced in the file's own encoding; a byte order mark stays in front.
        const bool utf8 = encoding != FileEncoding::Gbk;
        StreamReplace replace(utf8 ? m_parameters.findTextUtf8 : m_parameters.findText,
            utf8 ? m_parameters.replacementUtf8 : m_parameters.replacement,
            m_parameters.caseSensitive, utf8 ? Mbcs::Characters::Utf8 : Mbcs::Characters::Gbk);
        LineEndNormalizer lines;
        QByteArray pending;
        qsizetype markLeft = 0;
        if (encoding == FileEncoding::Utf8Bom) {
            pending = Encoding::bom.toByteArray();
            markLeft = Encoding::bom.size();
        }
        bool stopped = false;
        bool writeFailed = false;
        const bool read = reader.forEachBlock([&](QByteArrayView block) {
            if (!goOn()) {
                stopped = true;
                return false;
            }
            if (markLeft > 0) {
                const qsizetype skipped = qMin(markLeft, block.size());
                block = block.sliced(skipped);
                markLeft -= skipped;
            }
            replace.feed(lines.feed(block), &pending);
            if (pending.size() >= writePiece) {
                if (!out->write(pending)) {
                    writeFailed = true;
                    return false;
                }
                pending.resize(0);
            }
            return true;
        });
        if (stopped)
            return Rewrite::Stopped; // the file stays as it was
        if (!read) {
            *error = reader.errorText();
            return Rewrite::Failed;
        }
        replace.feed(lines.finish(), &pending);
        replace.finish(&pending);
        const quint32 mode = before ? before->mode : file.status().mode;
        // Windows refuses to replace a file that is still open when its batch renames it.
        file.close();
        if (writeFailed || !out->write(pending)
            || !out->finish(mode, std::nullopt, PendingFile::Sync::Later)) {
            *error = out->errorText();
            return Rewrite::Failed;
        }
        *replaced = replace.occurrences();
        *written = std::move(out);
        return Rewrite::Done;
    } catch (const std::bad_alloc &) {
        *error = tr("内存不足");
        return Rewrite::Failed;
    }
}
