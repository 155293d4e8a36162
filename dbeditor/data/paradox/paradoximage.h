// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "data/paradox/paradoxrecordlist.h"
#include "data/paradox/paradoxstructure.h"

#include <QByteArray>
#include <QList>
#include <QString>

class WholeFileWriter;

/// Builds whole Paradox table files: a rewrite of an existing table, or a new empty table.
namespace ParadoxImage {

/// Writes the table file of `structure` holding `records`: its header with only the record and
/// block counts, block links and auto-increment value updated, then the records packed into
/// full blocks chained in file order. Returns the header written. Throws ToolkitError, with the
/// system's reason, when a write fails.
QByteArray writePacked(WholeFileWriter &out, const ParadoxStructure &structure,
    qint64 autoIncrement, const ParadoxRecordList &records);

/// The file offset of record `pos` in a file that writePacked wrote.
qint64 packedOffset(const ParadoxStructure &structure, qsizetype pos);

/// The bytes of an empty, unkeyed Paradox 7 table with `fields` and `tableName` in its header
/// (code page 936). Throws ToolkitError (InvalidValue, Unsupported) for fields it cannot hold.
QByteArray emptyTable(const QString &tableName, const QList<Field> &fields);

} // namespace ParadoxImage
