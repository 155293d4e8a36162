// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// The Microsoft Access ODBC drivers by the names Windows registers them under, in the order the
/// engine tries them, for opening and for creating files: the Access Database Engine's ("ACE",
/// the one a 64-bit program can have, after installing that engine) and then the old Jet one,
/// which every Windows has for 32-bit programs.
namespace AccessDrivers {

/// "Microsoft Access Driver (*.mdb, *.accdb)", then "Microsoft Access Driver (*.mdb)".
QStringList names();

/// The refusal when neither driver is installed, naming both: `action` says what could not be
/// done ("打开" or "建立"), `path` which file.
QString notInstalled(const QString &action, const QString &path);

} // namespace AccessDrivers
