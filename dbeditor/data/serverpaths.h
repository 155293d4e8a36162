// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Where a game server keeps its files. Paths are accepted with "\" or "/" and given back with
/// "/", which both platforms' file functions take.
namespace ServerPaths {

/// `path` with every "\" turned into "/".
QString normalized(const QString &path);

/// The folder of the table files for the server directory `serverDir`, ending with "/": the
/// text itself when it holds "/Mud2/DB", its "DB" subfolder when it holds "/Mud2", otherwise
/// its "Mud2/DB" subfolder. The test is case-sensitive, as the server's own tools make it.
QString databaseDirectory(const QString &serverDir);

/// The top folder of the server installation: `serverDir` without a trailing "Mud2/DB" or
/// "Mud2" and without a trailing separator (a drive root keeps its separator).
QString serverRoot(const QString &serverDir);

/// `path` as it exists on disk when its folders and file name differ from it only in case,
/// else `path` unchanged (case-sensitive file systems hold "mud2/db/stditems.DB" as well).
QString findExisting(const QString &path);

} // namespace ServerPaths
