// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/filterexpression.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;

/// Table filters as SQLite WHERE conditions, so that SQLite itself leaves out most rows that a
/// filter rejects before they are read.
///
/// A condition holds for every row the filter accepts; it may hold for a few others (text that
/// is not plain UTF-8, a number stored as text, whole numbers beyond 2^53), whose verdict the
/// filter itself gives after reading. Values are bound parameters, never text in the SQL.
namespace SqliteFilter {

struct Condition
{
    QString sql; ///< the condition, with parameters ?1, ?2, ...
    QList<QVariant> values; ///< the parameters in order: double or QString
};

/// The condition for `expression` on a table whose fields are the columns `columns` (quoted
/// SQL names, in field order).
Condition narrowing(const FilterExpression &expression, const QStringList &columns);

/// Registers on `db` the function the conditions call: tarnel_plain(x), true for text that is
/// valid UTF-8 without characters beyond U+FFFF, whose byte order is the order of its text.
void registerFunctions(sqlite3 *db);

} // namespace SqliteFilter
