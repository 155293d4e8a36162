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
{
    if (m_parameters.files)
        setFiles(replaceable(*m_parameters.files));
}

void ReplaceThread::fileStep(const NativePath &folder, const NativePath &fileName)
{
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
        if (!keepGoing()) {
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
    std::optional<FileStatus> written;
    const Rewrite outcome
        = rewrite(file, reader, path, encoding, &error, &written, &findings.matches);
    if (outcome == Rewrite::Stopped)
        return;
    step();
    if (outcome == Rewrite::Failed) {
        findings.matches = -1;
        addRow(folder, fileName, ResultRow::failed(), error, nullptr, std::move(findings));
    } else {
        addRow(folder, fileName, ResultRow::done(), {}, written ? &*written : nullptr,
            std::move(findings));
    }
}

ReplaceThread::Rewrite ReplaceThread::rewrite(NativeFile &file, BlockReader &reader,
    const NativePath &path, FileEncoding encoding, QString *error,
    std::optional<FileStatus> *written, qsizetype *replaced)
{
    try {
        if (m_parameters.backup) {
            // An existing backup keeps the state before the first replacement. A backup that
            // cannot be made stops this file's rewrite: without it the change could not be undone.
            // A dangling link under the backup's name is no backup, and no backup can be made.
            const NativePath backup = FileActions::backupName(path);
            if (!NativeFile::statusOf(backup) && !FileActions::makeBackup(file, backup, error))
                return Rewrite::Failed;
        }
        FileActions::makeArchiveOnly(path);
        const NativePath target = FileActions::resolved(path);
        const std::optional<FileStatus> before = NativeFile::statusOf(target);
        PendingFile out(target);
        if (!out.create()) {
            *error = out.errorText();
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
            if (!keepGoing()) {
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
                if (!out.write(pending)) {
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
        // Windows refuses to replace a file that is still open here.
        file.close();
        if (writeFailed || !out.write(pending) || !out.finish(mode) || !out.commit(true)) {
            *error = out.errorText();
            return Rewrite::Failed;
        }
        *replaced = replace.occurrences();
        // The new file is a new identity; a later name of it must not be rewritten again.
        *written = NativeFile::statusOf(target);
        if (*written)
            claimAlso((*written)->identity);
        return Rewrite::Done;
    } catch (const std::bad_alloc &) {
        *error = tr("内存不足");
        return Rewrite::Failed;
    }
}
