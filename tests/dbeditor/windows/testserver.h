// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/databasefile.h"
#include "data/paradox/paradoxtable.h"

#include <QDir>
#include <QString>

/// A server directory for window tests: the three tables as Paradox files (fields Idx, Name,
/// StdMode, Color; three rows whose names start with "p-") and, when asked, an SQLite file
/// "GEEM2.DB" with one row per table named "sq-<table>".
inline void makeTestServer(const QString &server, bool sqlite)
{
    const QList<Field> fields = {{QStringLiteral("Idx"), FieldType::Long, 0, true},
        {QStringLiteral("Name"), FieldType::Alpha, 30, false},
        {QStringLiteral("StdMode"), FieldType::Short, 0, false},
        {QStringLiteral("Color"), FieldType::Short, 0, false}};
    const QString db = server + QStringLiteral("/Mud2/DB/");
    QDir().mkpath(db);
    for (const QString &table :
        {QStringLiteral("StdItems"), QStringLiteral("Monster"), QStringLiteral("Magic")}) {
        const QString path = db + table + QStringLiteral(".DB");
        Paradox::createTable(path, table, fields);
        auto storage = Paradox::openTable(path);
        for (qint64 i = 0; i < 3; ++i) {
            Row row {{i + 1, QStringLiteral("p-%1").arg(i + 1), qint64(5), qint64(33)}, 0};
            storage->insertRow(i, row);
        }
        if (sqlite) {
            auto file = openSqliteFile(db + QStringLiteral("GEEM2.DB"), true);
            file->execute(QStringLiteral("Create table %1(Idx integer,Name string(30),StdMode "
                                         "integer,Color integer)")
                              .arg(table));
            Row row {{qint64(9), QStringLiteral("sq-") + table, qint64(1), qint64(7)}, 0};
            file->openTable(table)->insertRow(0, row);
        }
    }
}
