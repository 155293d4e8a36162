// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "data/tablestorage.h"

#include <QString>

#include <memory>

/// Paradox tables (".DB" files written by the BDE), read through pxlib after the file's structure
/// has been checked, so a damaged or foreign file gives a ToolkitError and never a crash.
namespace Paradox {

/// Opens the table file at `path`. Throws ToolkitError (Missing, Damaged, Locked, Unsupported).
std::unique_ptr<TableStorage> openTable(const QString &path);

/// Creates an empty table at `path` with `fields` (Alpha, Short, Long, Number), replacing an
/// existing file; `tableName` goes into the header. No key, no index, no validity-check file.
void createTable(const QString &path, const QString &tableName, const QList<Field> &fields);

} // namespace Paradox
