// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

/// The file operations of the workers. Every whole-file write goes to a temporary file in the
/// target's folder and is renamed over the target, so a crash or a full disk leaves either the
/// old file or the new one, never a half-written file.
namespace FileActions {

/// The backup of a file: its full name with ".rpk" appended, in the same folder.
QString backupName(const QString &path);

/// The file a backup belongs to: the backup's name without its last four characters.
QString backedUpName(const QString &backup);

/// "Archive only": clears read-only, hidden and system on Windows; elsewhere the owner may write
/// the file and its other permission bits stay. False when the attributes could not be set.
bool makeArchiveOnly(const QString &path);

/// Replaces the file's content with `bytes`, keeping its permissions (a new file: rw-r--r--).
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error);

/// Makes the backup `backup` of `path`; an existing file there is never overwritten. The backup
/// carries the original's last-write time, as a system copy would.
bool makeBackup(const QString &path, const QString &backup, QString *error);

/// Copies `from` over `to` (which may exist), with `from`'s last-write time.
bool copyOver(const QString &from, const QString &to, QString *error);

} // namespace FileActions
