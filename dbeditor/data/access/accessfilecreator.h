// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Creates empty Access files where the platform can: on Windows through the Access ODBC
/// driver's own create function; elsewhere there is no writer for Access files, so nothing is
/// created.
namespace AccessFileCreator {

/// True where this build can create Access files.
bool isAvailable();

/// Creates an empty Access (Jet 4) database at `path`, which must not exist. Throws ToolkitError:
/// Unsupported off Windows or without the driver (nothing is created), General with the driver's
/// message otherwise.
void create(const QString &path);

} // namespace AccessFileCreator
