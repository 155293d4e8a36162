// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Where the editor's own files go when the user named no folder: beside the program when that
/// folder takes new files (it often does not under "Program Files"), else the user's documents.
namespace WritableFolder {

/// True when a new file can be made in `folder`; tried, since permissions alone do not tell on
/// every system.
bool isWritable(const QString &folder);

struct Choice
{
    QString folder;
    bool fellBack = false; ///< `preferred` could not be written, so this is `fallback`
};

/// `preferred` when it is writable, otherwise `fallback`.
Choice choose(const QString &preferred, const QString &fallback);

/// The program's own folder.
QString programFolder();
/// The user's documents folder.
QString documentsFolder();
/// The program's folder when writable, else the user's documents.
Choice defaultFolder();

} // namespace WritableFolder
