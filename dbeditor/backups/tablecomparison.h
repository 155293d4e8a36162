// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"

#include <QList>
#include <QString>
#include <QStringList>

class TableStorage;

/// One field that differs in a row both tables hold.
struct ChangedField
{
    QString field;
    QString backup; ///< the text the backup holds
    QString live; ///< the text the live table holds
};

/// One row that differs between a backup's table and the live table.
struct RowDifference
{
    enum class Kind { OnlyInBackup, OnlyLive, Changed };
    Kind kind = Kind::Changed;
    /// The row's key text; the n-th row (n > 1) of a key that repeats is "<key>#<n>".
    QString key;
    qsizetype backupRow = -1; ///< 0-based position in the backup, -1 when not there
    qsizetype liveRow = -1; ///< 0-based position in the live table, -1 when not there
    QList<ChangedField> fields; ///< for Changed rows only
};

/// The rows of two versions of one table, as texts of the fields both hold.
struct TableTexts
{
    QStringList fields;
    QList<QStringList> rows;
};

/// What differs between a backup's table and the live table.
struct TableComparison
{
    QString table;
    QString keyField; ///< empty when the table has none: rows are matched by position
    QList<RowDifference> differences; ///< backup order, then the live table's own rows
    qsizetype backupRows = 0;
    qsizetype liveRows = 0;
};

namespace TableComparer {

/// The field rows of `table` are matched by: Idx for items, Name for monsters, MagID for skills.
QString keyFieldOf(const QString &table);

/// The texts of every row of `storage` in `fields` (by name, without regard to case; a field
/// the storage lacks reads as empty text), in file order.
TableTexts read(TableStorage &storage, const QStringList &fields);

/// The names of the fields both lists hold, in the order of `live`.
QStringList commonFields(const QList<Field> &backup, const QList<Field> &live);

/// The key of each row, as the comparison names it: the key field's text, "<key>#<n>" for the
/// n-th row of a key that repeats, or the 1-based position when the table has no key field.
QStringList rowKeys(const QString &table, const TableTexts &texts);

/// Compares two versions of `table` by the fields both hold (matched by name without regard
/// to case, so a backup of another storage form compares too; values compared as the editor
/// shows them). Rows are matched by the key field, the n-th row of a key in one with the n-th
/// of that key in the other, or by position when the table has no key field. Linear in the
/// rows: the backup's rows are kept, the live ones compared as they are read.
TableComparison compare(const QString &table, TableStorage &backup, TableStorage &live);

/// The differences as lines: "only-backup\tKEY", "only-live\tKEY", or
/// "changed\tKEY\tFIELD\tBACKUP\tLIVE..." with a triple for each changed field. Tabs and line
/// breaks in values are written as \t, \n and \r, and backslashes doubled.
QStringList lines(const TableComparison &comparison);

} // namespace TableComparer
