// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// A monster's drop list: the text file "<name>.txt" in the server's "Mir200/Envir/MonItems",
/// GBK with CR LF line ends. The lines are the game server's; nothing here interprets them.
///
/// The path is fixed when the file is located, so a later save reaches the same file whatever
/// the editor's server directory has become meanwhile. The folder is never created. Locating,
/// saving and creating refuse a list whose real place (links followed) is not directly in the
/// server's own MonItems folder: a linked list file or folder could lead anywhere.
class DropListFile final
{
public:
    /// The drop list of `monsterName` below the server root `serverRoot`; the folders and the
    /// file are found without regard to case. Throws ToolkitError (InvalidValue) when the name
    /// cannot be a file name of that folder (see `nameProblem`), or when the folder or file is
    /// a link that leads out of it.
    static DropListFile locate(const QString &serverRoot, const QString &monsterName);

    /// Why `monsterName` cannot name a drop list, or empty text when it can: it must not be empty
    /// nor hold a path separator, "..", a control character or one of < > : " | ? *, nor be a
    /// Windows device name (SafeFileName::windowsDevice), on every platform.
    static QString nameProblem(const QString &monsterName);

    /// The drop-list folder below the server root `serverRoot` ("…/Mir200/Envir/MonItems"),
    /// found without regard to case; it may not exist.
    static QString folderOf(const QString &serverRoot);

    const QString &monsterName() const { return m_name; }
    /// The drop-list folder ("…/Mir200/Envir/MonItems").
    const QString &folder() const { return m_folder; }
    /// The file, inside `folder`.
    const QString &path() const { return m_path; }
    bool folderExists() const;
    bool exists() const;

    /// The file's text with every line end as "\n". Throws ToolkitError when it cannot be read.
    QString read() const;
    /// Replaces the file with `text`, each line end written as CR LF, as GBK, through a temporary
    /// file so that a failed write leaves the old list. Throws ToolkitError when the folder is
    /// missing or leads out of the server (InvalidValue), a character has no GBK form (nothing
    /// is written then) or the write fails.
    void save(const QString &text) const;
    /// Creates the file empty. Throws ToolkitError when it exists already (it is left as it is)
    /// or cannot be made, or when the folder is missing or leads out of the server.
    void create() const;

private:
    DropListFile() = default;
    void checkWritable() const;
    /// Throws ToolkitError (InvalidValue) unless the folder is the server's own MonItems and
    /// the file lies directly in it, links followed.
    void checkPlace() const;

    QString m_root; ///< the server root, ending with "/"
    QString m_name;
    QString m_folder;
    QString m_path;
};
