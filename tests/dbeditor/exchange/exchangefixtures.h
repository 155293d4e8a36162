// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>

/// Small tables for the exchange tests, as Paradox files or in an SQLite file.
namespace ExchangeFixtures {

using Values = QList<QVariant>;

/// Creates the Paradox table `name` in `dir` with `fields` (Alpha, Short, Long, Number) and
/// `rows`, and opens it.
inline std::unique_ptr<Dataset> paradox(
    const QString &dir, const QString &name, const QList<Field> &fields, const QList<Values> &rows)
{
    const QString path = QDir(dir).filePath(name + QStringLiteral(".DB"));
    Paradox::createTable(path, name, fields);
    {
        auto storage = Paradox::openTable(path);
        storage->beginBulk();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Row row {rows[i], 0};
            storage->insertRow(i, row);
        }
        storage->endBulk();
    }
    return std::make_unique<Dataset>(Paradox::openTable(path));
}

/// Creates the table `name` with the SQL column list `columns` in the SQLite file `file` and
/// `rows`, and opens it.
inline std::unique_ptr<Dataset> sqlite(
    const QString &file, const QString &name, const QString &columns, const QList<Values> &rows)
{
    auto database = openSqliteFile(file, true);
    database->execute(QStringLiteral("Create table %1(%2)").arg(name, columns));
    {
        auto storage = database->openTable(name);
        storage->beginBulk();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Row row {rows[i], 0};
            storage->insertRow(i, row);
        }
        storage->endBulk();
    }
    return std::make_unique<Dataset>(database->openTable(name));
}

/// Every stored row's texts, fields joined by "|", from field `firstField` on.
inline QStringList contents(const Dataset &dataset, int firstField = 0)
{
    QStringList rows;
    for (int row = 0; row < dataset.storedRowCount(); ++row) {
        QStringList cells;
        for (int f = firstField; f < dataset.fieldCount(); ++f)
            cells << dataset.storedTextAt(row, f);
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace ExchangeFixtures
