// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativepath.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

/// A folder path with one trailing separator and the platform's separators ("/" and "\" are both
/// accepted as typed); a blank path is returned as it is.
QString NormalizePath(const QString &path);

/// The pre-count of a run: the files `FileWalk` would hand to the step, with ".*" for every file
/// and, with `skipBackups`, never a ".rpk" backup.
qsizetype CountFiles(const QString &folder, bool includeSubfolders, const QString &extension,
    bool skipBackups = false);

/// The extension of a file name: from its last "." on, "." included; empty without a ".".
QString extensionOf(const QString &fileName);

/// A typed mask as the checks see it: every blank removed, lower case.
QString cleanMask(const QString &typed);

/// The extension a mask asks for: the mask without its leading "*".
QString maskExtension(const QString &mask);

/// The extension of the backups, lower case.
inline constexpr QLatin1StringView backupExtension {".rpk"};

/// The depth-first walk shared by the workers and `CountFiles`: every entry in the order the file
/// system gives them, hidden ones included; a sub-folder is walked when met. A folder's entries
/// are all read before the first is handed on, so files the steps create beside them (backups,
/// temporary files) never join the walk. A folder that cannot be listed yields nothing. Linked
/// folders are not entered (a link may lead back up the tree); a link to a file is a file; entries
/// that are neither files nor folders (pipes, sockets, devices) are passed over.
///
/// Names are the system's own (bytes on POSIX systems, whatever their encoding).
class FileWalk final
{
public:
    /// Which files a run handles.
    struct Filter
    {
        QString extension; ///< with its ".", any case; ".*" matches every file
        bool skipBackups = false; ///< ".rpk" backups never match (replace mode)

        /// Whether a file of this name goes to the mode's file step.
        bool matches(const QString &fileName) const;
        /// The same for a name as the system spells it.
        bool matches(const NativePath &fileName) const;
    };

    using FolderVisitor = std::function<void(const NativePath &folder)>;
    using FileVisitor = std::function<void(const NativePath &folder, const NativePath &fileName)>;
    /// Asked between entries: true ends the walk.
    using StopCheck = std::function<bool()>;

    FileWalk(Filter filter, bool includeSubfolders);

    /// Walks `root`: `onFolder` for each folder entered (normalised), `onFile` for each match.
    void run(const NativePath &root, const FolderVisitor &onFolder, const FileVisitor &onFile,
        const StopCheck &stop = {}) const;

private:
    bool matches(const NativePath &fileName) const;
    bool walk(const NativePath &folder, const FolderVisitor &onFolder, const FileVisitor &onFile,
        const StopCheck &stop) const;

    Filter m_filter;
    bool m_includeSubfolders;
#ifndef Q_OS_WIN
    std::optional<QByteArray> m_asciiExtension; // the filter's, when ASCII
#endif
};
