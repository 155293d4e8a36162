// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/replacethread.h"

#include "core/fileactions.h"
#include "core/lineendnormalizer.h"
#include "core/nativefile.h"
#include "core/pendingfile.h"
#include "core/streamreplace.h"

#include <cstring>
#include <new>

namespace {

// The replaced text goes to the disk in pieces of about this size.
constexpr qsizetype writePiece = qsizetype(1) << 20;

// Line ends are the only bytes normalising changes; a find text without CR or LF matches the raw
// bytes exactly where it matches the normalised text (a position after CR or LF always starts a
// character), so files without the text are read once and never copied.
bool hasLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

} // namespace

ReplaceThread::ReplaceThread(Parameters parameters, QObject *parent)
    : WorkerThread(parameters.folder, {maskExtension(parameters.mask), true},
        parameters.includeSubfolders, parent)
    , m_parameters(std::move(parameters))
{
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

    // First pass: does the file hold the text, and is it text at all?
    const bool normalize = hasLineBreak(m_parameters.findText);
    StreamReplace search(m_parameters.findText, {}, m_parameters.caseSensitive);
    LineEndNormalizer lines;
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
        if (search.occurrences() == 0)
            search.feed(normalize ? lines.feed(block) : block, nullptr);
        return !(binary && search.occurrences() > 0);
    });
    if (stopped)
        return;
    if (read && normalize && search.occurrences() == 0)
        search.feed(lines.finish(), nullptr);
    if (!read || search.occurrences() == 0) {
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

    QString error;
    std::optional<FileStatus> written;
    const Rewrite outcome = rewrite(file, reader, path, &error, &written);
    if (outcome == Rewrite::Stopped)
        return;
    step();
    if (outcome == Rewrite::Failed)
        addRow(folder, fileName, ResultRow::failed(), error);
    else
        addRow(folder, fileName, ResultRow::done(), {}, written ? &*written : nullptr);
}

ReplaceThread::Rewrite ReplaceThread::rewrite(NativeFile &file, BlockReader &reader,
    const NativePath &path, QString *error, std::optional<FileStatus> *written)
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

        StreamReplace replace(
            m_parameters.findText, m_parameters.replacement, m_parameters.caseSensitive);
        LineEndNormalizer lines;
        QByteArray pending;
        bool stopped = false;
        bool writeFailed = false;
        const bool read = reader.forEachBlock([&](QByteArrayView block) {
            if (!keepGoing()) {
                stopped = true;
                return false;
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
