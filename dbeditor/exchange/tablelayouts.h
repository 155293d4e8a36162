// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"

#include <QList>
#include <QString>
#include <QStringList>

class DatabaseFile;

/// The two server engine families whose table layouts the editor creates.
enum class Engine { Gee, Gom };

/// The layouts the editor creates for new databases. Tables that a server already holds are
/// opened as they are; nothing here is checked against them.
namespace TableLayouts {

/// "StdItems", "Monster", "Magic".
QStringList tableNames();

/// The Paradox field definitions of `table` for `engine`, in order: Alpha (with its width),
/// Short, Long or Number; every numeric field required. Empty for an unknown table.
QList<Field> paradoxFields(Engine engine, const QString &table);

/// The exact statement that creates `table` in the engine's SQL form (SQLite for GEE with
/// "integer" and "string(30)", Access for GOM with "int" and "Char(30)").
QString createStatement(Engine engine, const QString &table);

/// Creates the empty Paradox table `table` of `engine` at `path`, replacing a file there.
void createParadoxTable(Engine engine, const QString &table, const QString &path);

/// Creates the empty `table` of `engine` in an SQL database file.
void createSqlTable(Engine engine, const QString &table, DatabaseFile &file);

} // namespace TableLayouts
