// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileactions.h"

#include "common/systemerror.h"
#include "core/nativefile.h"
#include "core/pendingfile.h"

#include <QByteArray>

#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#include <qt_windows.h>
#else
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileActions {

namespace {

// One block is 1 << 20 = 1048576 bytes (1 MiB), so the buffer of a copy stays this size however
// large the file is.
constexpr qint64 copyBlock = qint64(1) << 20;

#ifdef Q_OS_WIN
// Used as the mode when no earlier file supplies one: attribute bits here, permission bits in the
// other branch.
constexpr quint32 newFileMode = FILE_ATTRIBUTE_ARCHIVE;

// The cast converts nothing: wchar_t is 16 bits wide on Windows, the same as the units of utf16().
const wchar_t *wide(const NativePath &path)
{
    return reinterpret_cast<const wchar_t *>(path.native().utf16());
}
#else
constexpr quint32 newFileMode = 0644;
#endif

// A null `error` means the caller does not want the text.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Copies the rest of `source` into `out`.
bool copyInto(NativeFile &source, PendingFile &out, QString *error)
{
    QByteArray block(copyBlock, Qt::Uninitialized);
    for (;;) {
        // A read may return less than a block, so only the first `got` bytes are written, and only
        // 0 ends the copy.
        const qint64 got = source.read(block.data(), copyBlock);
        if (got < 0) {
            setError(error, source.errorText());
            return false;
        }
        if (got == 0)
            return true;
        if (!out.write(QByteArrayView(block.constData(), got))) {
            setError(error, out.errorText());
            return false;
        }
    }
}

// The commit runs only after a successful finish, so a failed finish never replaces the target.
// Either failure leaves its text in `out`.
bool finishAndCommit(
    PendingFile &out, bool replace, quint32 mode, std::optional<qint64> lastWrite, QString *error)
{
    if (out.finish(mode, lastWrite) && out.commit(replace))
        return true;
    setError(error, out.errorText());
    return false;
}

} // namespace

NativePath backupName(const NativePath &path)
{
    return path.withSuffix(".rpk");
}

// The suffix is not checked, so the caller must pass a real backup name: "a.txt.rpk" gives
// "a.txt".
NativePath backedUpName(const NativePath &backup)
{
    return backup.chopped(4);
}

// Without this, renaming over a link would replace the link itself and leave its target as it was.
// A link that cannot be resolved comes back unchanged.
NativePath resolved(const NativePath &path)
{
    if (!NativeFile::isLink(path))
        return path;
#ifdef Q_OS_WIN
    const QString target = QFileInfo(path.native()).canonicalFilePath();
    return target.isEmpty() ? path : NativePath(QDir::toNativeSeparators(target));
#else
    // With a null buffer, realpath allocates the result with malloc: it is copied into `out`
    // first, then freed.
    char *target = ::realpath(path.c_str(), nullptr);
    if (!target)
        return path;
    NativePath out {QByteArray(target)};
    std::free(target);
    return out;
#endif
}

bool exists(const NativePath &path)
{
#ifdef Q_OS_WIN
    return GetFileAttributesW(wide(path)) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat st;
    // lstat looks at the link itself, where stat would fail on a dangling one.
    return ::lstat(path.c_str(), &st) == 0;
#endif
}

bool makeArchiveOnly(const NativePath &path)
{
#ifdef Q_OS_WIN
    return SetFileAttributesW(wide(path), FILE_ATTRIBUTE_ARCHIVE);
#else
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Skipping chmod here lets a writable file succeed even when this user may not change its
    // mode.
    if (st.st_mode & S_IWUSR)
        return true;
    // The mask drops the file type bits from st_mode: 0444 becomes 0444 | 0200 = 0644.
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
#endif
}

bool writeAtomically(const NativePath &path, QByteArrayView bytes, QString *error)
{
    const NativePath target = resolved(path);
    // Taken before the commit, which replaces the file that holds the old mode.
    const std::optional<FileStatus> before = NativeFile::statusOf(target);
    PendingFile out(target);
    if (!out.create() || !out.write(bytes)) {
        setError(error, out.errorText());
        return false;
    }
    return finishAndCommit(out, true, before ? before->mode : newFileMode, std::nullopt, error);
}

std::unique_ptr<PendingFile> prepareBackup(
    NativeFile &source, const NativePath &backup, QString *error)
{
    // The caller may already have read `source` to its end, and copyInto copies only from the
    // current position.
    if (!source.rewind()) {
        setError(error, source.errorText());
        return {};
    }
    auto out = std::make_unique<PendingFile>(backup);
    if (!out->create()) {
        setError(error, out->errorText());
        return {};
    }
    if (!copyInto(source, *out, error))
        return {};
    // The backup is finished but not committed: the caller decides when it takes its name.
    if (!out->finish(source.status().mode, source.status().lastWrite, PendingFile::Sync::Later)) {
        setError(error, out->errorText());
        return {};
    }
    return out;
}

bool copyOver(const NativePath &from, const NativePath &to, QString *error)
{
    NativeFile source;
    // Opened before the pending file is created, so an unreadable source fails before anything is
    // written.
    if (!source.open(from)) {
        setError(error, source.errorText());
        return false;
    }
    const NativePath target = resolved(to);
    const std::optional<FileStatus> existing = NativeFile::statusOf(target);
    PendingFile out(target);
    if (!out.create()) {
        setError(error, out.errorText());
        return false;
    }
    if (!copyInto(source, out, error))
        return false;
    // An existing target keeps its own mode, while the last-write time comes from the source.
    return finishAndCommit(out, true, existing ? existing->mode : source.status().mode,
        source.status().lastWrite, error);
}

bool remove(const NativePath &path, QString *error)
{
#ifdef Q_OS_WIN
    if (DeleteFileW(wide(path)))
        return true;
#else
    if (::unlink(path.c_str()) == 0)
        return true;
#endif
    // Read right after the failed call, before another system call can change the error.
    setError(error, SystemError::last());
    return false;
}

} // namespace FileActions
