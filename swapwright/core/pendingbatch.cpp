// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pendingbatch.h"

#include "common/systemerror.h"
#include "core/pendingbatchhook.h"

#include <QHash>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace {

PendingBatchHook::Check &hook()
{
    static PendingBatchHook::Check check;
    return check;
}

// The error a test puts in place of the step, or 0.
int injected(PendingBatchHook::Step step, const NativePath &path)
{
    const PendingBatchHook::Check &check = hook();
    return check ? check(step, path) : 0;
}

bool putInPlace(PendingFile &file, bool replace, QString *error)
{
    if (const int code = injected(PendingBatchHook::Step::Rename, file.target())) {
        *error = SystemError::text(code);
        return false;
    }
    if (file.commit(replace))
        return true;
    *error = file.errorText();
    return false;
}

#ifndef Q_OS_WIN
// Runs `call` on `path` opened with `flags`; the system's text on failure.
template<typename Call>
bool onOpened(const NativePath &path, int flags, Call call, QString *error)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        *error = SystemError::last();
        return false;
    }
    const bool done = call(fd) == 0;
    if (!done)
        *error = SystemError::last();
    ::close(fd);
    return done;
}

// One file's own sync, for a file system that could not be synced whole.
bool syncFile(const PendingFile &file, QString *error)
{
    if (const int code = injected(PendingBatchHook::Step::SyncFile, file.target())) {
        *error = SystemError::text(code);
        return false;
    }
    return onOpened(
        file.temporaryPath(), O_RDONLY, [](int fd) { return ::fsync(fd); }, error);
}

#ifdef Q_OS_LINUX
// syncfs() reports the file system's write errors only since Linux 5.8; before, a failed write
// would go unseen, and the files are synced one by one instead.
bool syncfsReportsErrors()
{
    static const bool reports = [] {
        struct utsname system;
        int major = 0;
        int minor = 0;
        if (::uname(&system) != 0 || std::sscanf(system.release, "%d.%d", &major, &minor) != 2)
            return false;
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}
#endif

// Syncs the file system of `through` at once; false where it cannot (the files are then synced
// one by one).
bool syncFileSystem(const PendingFile &through)
{
#ifdef Q_OS_LINUX
    if (injected(PendingBatchHook::Step::SyncFileSystem, through.target())
        || !syncfsReportsErrors())
        return false;
    QString ignored;
    return onOpened(
        through.temporaryPath(), O_RDONLY, [](int fd) { return ::syncfs(fd); }, &ignored);
#else
    Q_UNUSED(through)
    return false;
#endif
}

// Makes the renames into `folder` last. A folder that cannot be opened for reading (write and
// search rights only) is synced through `inside`, a file in it, with its whole file system.
bool syncFolder(const NativePath &folder, const NativePath &inside, QString *error)
{
    if (const int code = injected(PendingBatchHook::Step::SyncFolder, folder)) {
        *error = SystemError::text(code);
        return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
#ifdef Q_OS_LINUX
        if (errno == EACCES)
            return onOpened(
                inside, O_RDONLY | O_NONBLOCK, [](int f) { return ::syncfs(f); }, error);
#else
        Q_UNUSED(inside)
#endif
        *error = SystemError::last();
        return false;
    }
    const bool done = ::fsync(fd) == 0;
    if (!done)
        *error = SystemError::last();
    ::close(fd);
    return done;
}
#endif

// The temporary files of the entries that have not failed, with the entry each belongs to.
template<typename Entry>
QList<std::pair<qsizetype, const PendingFile *>> liveFiles(
    const std::vector<Entry> &entries, const QList<PendingBatch::Outcome> &outcomes)
{
    QList<std::pair<qsizetype, const PendingFile *>> files;
    for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
        if (!outcomes.at(i).error.isEmpty())
            continue;
        if (entries[i].backup)
            files.append({i, entries[i].backup.get()});
        files.append({i, entries[i].file.get()});
    }
    return files;
}

} // namespace

namespace PendingBatchHook {

void install(Check check)
{
    hook() = std::move(check);
}

} // namespace PendingBatchHook

PendingBatch::PendingBatch(qsizetype maxFiles, qint64 maxBytes, qint64 maxWaitMs)
    : m_maxFiles(maxFiles)
    , m_maxBytes(maxBytes)
    , m_maxWaitMs(maxWaitMs)
{
}

PendingBatch::~PendingBatch() = default;

void PendingBatch::add(std::unique_ptr<PendingFile> file, std::unique_ptr<PendingFile> backup)
{
    if (m_entries.empty())
        m_since.start();
    m_bytes += file->size() + (backup ? backup->size() : 0);
    m_entries.push_back({std::move(file), std::move(backup)});
}

bool PendingBatch::isDue() const
{
    if (m_entries.empty())
        return false;
    return qsizetype(m_entries.size()) >= m_maxFiles || m_bytes >= m_maxBytes
        || m_since.elapsed() >= m_maxWaitMs;
}

QList<PendingBatch::Outcome> PendingBatch::commit()
{
    // Taken out first: whatever happens below, nothing is committed twice, and what is not
    // committed goes with `entries`.
    const std::vector<Entry> entries = std::exchange(m_entries, {});
    m_bytes = 0;
    QList<Outcome> outcomes(qsizetype(entries.size()));
    const auto failed = [&](qsizetype i) { return !outcomes.at(i).error.isEmpty(); };

#ifndef Q_OS_WIN
    // Every new byte on the disk before any rename: one sync per file system.
    {
        QHash<quint64, QList<std::pair<qsizetype, const PendingFile *>>> byDevice;
        for (const auto &[entry, file] : liveFiles(entries, outcomes)) {
            struct stat st;
            if (::stat(file->temporaryPath().c_str(), &st) != 0)
                outcomes[entry].error = SystemError::last();
            else
                byDevice[quint64(st.st_dev)].append({entry, file});
        }
        for (const auto &files : std::as_const(byDevice)) {
            if (syncFileSystem(*files.constFirst().second))
                continue;
            for (const auto &[entry, file] : files) {
                if (!failed(entry))
                    syncFile(*file, &outcomes[entry].error);
            }
        }
    }
#endif

    // The folders renamed into, each once, and the entries whose renames went there.
    struct Folder
    {
        NativePath path;
        NativePath inside;
        QList<qsizetype> entries;
    };
    const auto syncFolders = [&](const QList<Folder> &folders) {
#ifndef Q_OS_WIN
        for (const Folder &folder : folders) {
            QString error;
            if (syncFolder(folder.path, folder.inside, &error))
                continue;
            for (const qsizetype entry : folder.entries)
                outcomes[entry].error = error;
        }
#else
        Q_UNUSED(folders)
#endif
    };
    const auto addTo = [](QList<Folder> &folders, QHash<NativePath::Storage, qsizetype> &index,
                           const NativePath &target, qsizetype entry) {
        const NativePath folder = target.folder();
        auto at = index.constFind(folder.native());
        if (at == index.constEnd()) {
            at = index.insert(folder.native(), folders.size());
            folders.append({folder, target, {}});
        }
        folders[*at].entries.append(entry);
    };

    // The backups, each on the disk under its name before its file's rename.
    {
        QList<Folder> folders;
        QHash<NativePath::Storage, qsizetype> index;
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
            const std::unique_ptr<PendingFile> &backup = entries[i].backup;
            if (!backup || failed(i))
                continue;
            if (putInPlace(*backup, false, &outcomes[i].error))
                addTo(folders, index, backup->target(), i);
        }
        syncFolders(folders);
    }

    {
        QList<Folder> folders;
        QHash<NativePath::Storage, qsizetype> index;
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
            if (failed(i))
                continue;
            if (putInPlace(*entries[i].file, true, &outcomes[i].error))
                addTo(folders, index, entries[i].file->target(), i);
        }
        syncFolders(folders);
    }

    for (Outcome &outcome : outcomes)
        outcome.replaced = outcome.error.isEmpty();
    return outcomes;
}
