// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativepath.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

class NativeFile;
class PendingFile;

/// The file operations of the workers and the editor, on native paths. Every whole-file write
/// goes through a `PendingFile` in the target's folder, renamed over the target. Error texts are
/// the system's own.
namespace FileActions {

/// The backup of a file: its full name with ".rpk" appended, in the same folder.
NativePath backupName(const NativePath &path);

/// The file a backup belongs to: the backup's name without its last four characters.
NativePath backedUpName(const NativePath &backup);

/// Where a write to `path` lands: the file a link names (links are written through), else
/// `path` itself.
NativePath resolved(const NativePath &path);

/// Whether anything has this name, a dangling link included.
bool exists(const NativePath &path);

/// "Archive only": clears read-only, hidden and system on Windows; elsewhere the owner may write
/// the file and its other permission bits stay. False when the attributes could not be set.
bool makeArchiveOnly(const NativePath &path);

/// Replaces the file's content with `bytes`, keeping its permissions (a new file: rw-r--r--).
bool writeAtomically(const NativePath &path, QByteArrayView bytes, QString *error);

/// Writes the backup `backup` of the open `source`, read again from its first byte, for a
/// `PendingBatch` to put in place with the new file (never over an existing file); nothing, with
/// the error, when it cannot. The backup carries the original's permissions and last-write time,
/// as a system copy would.
std::unique_ptr<PendingFile> prepareBackup(
    NativeFile &source, const NativePath &backup, QString *error);

/// Copies `from` over `to` (which may exist), with `from`'s last-write time.
bool copyOver(const NativePath &from, const NativePath &to, QString *error);

/// Deletes a file.
bool remove(const NativePath &path, QString *error = nullptr);

} // namespace FileActions
