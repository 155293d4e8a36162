// SPDX-License-Identifier: GPL-3.0-or-later
// Times the dataset operations on big item tables in the Paradox and SQLite forms:
//   storagebench [ROWS]   (default 100000)
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "exchange/tablelayouts.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

QTextStream out(stdout);

Row itemRow(const QList<Field> &fields, int idx)
{
    Row row{QList<QVariant>(fields.size()), 0};
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (fields[f].type == FieldType::Alpha)
            row.values[f] = QStringLiteral("物品%1").arg(idx);
        else
            row.values[f] = f == 0 ? QVariant(qint64(idx)) : QVariant(qint64((idx * 7 + f) % 90));
    }
    return row;
}

void fill(TableStorage &table, int rows)
{
    const QList<Field> fields = table.fields();
    table.beginBulk();
    for (int i = 0; i < rows; ++i) {
        Row row = itemRow(fields, i + 1);
        table.insertRow(i, row);
    }
    table.endBulk();
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void measure(const QString &form, const std::function<std::unique_ptr<TableStorage>()> &open,
             int rows)
{
    std::unique_ptr<TableStorage> storage;
    std::unique_ptr<Dataset> ds;
    const double openMs = timed([&] { storage = open(); });
    const double readMs = timed([&] { ds = std::make_unique<Dataset>(std::move(storage)); });
    const double filterMs = timed([&] {
        ds->setFilter(QStringLiteral("StdMode=5 or StdMode=6 or StdMode=7 and Shape>=1"));
        ds->setFiltered(true);
    });
    const int filtered = ds->recordCount();
    ds->setFiltered(false);
    const double searchMs = timed([&] { ds->setSearchText(QStringLiteral("物品9999")); });
    ds->setSearchText(QString());
    const double postMs = timed([&] {
        ds->setRecNo(rows / 2);
        ds->setFieldText(1, QStringLiteral("改名"));
        ds->post();
    });
    const double insertMs = timed([&] {
        ds->setRecNo(rows / 2);
        ds->insert();
        ds->setFieldText(0, QStringLiteral("999999"));
        ds->post();
    });
    const double deleteMs = timed([&] {
        ds->setRecNo(rows / 2);
        ds->remove();
    });
    out << qSetFieldWidth(8) << form << qSetFieldWidth(0) << " rows " << ds->recordCount()
        << "  open " << openMs << " ms, read " << readMs << " ms, filter " << filterMs << " ms (" << filtered
        << " rows), search " << searchMs << " ms, post " << postMs << " ms, insert-in-middle "
        << insertMs << " ms, delete " << deleteMs << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    try {
        const QString paradoxPath = dir.filePath(QStringLiteral("StdItems.DB"));
        TableLayouts::createParadoxTable(Engine::Gee, QStringLiteral("StdItems"), paradoxPath);
        const double paradoxFill = timed([&] { fill(*Paradox::openTable(paradoxPath), rows); });
        out << "paradox: created " << rows << " rows in " << paradoxFill << " ms\n";
        measure(QStringLiteral("paradox"), [&] { return Paradox::openTable(paradoxPath); }, rows);

        auto sqlite = openSqliteFile(dir.filePath(QStringLiteral("GEEM2.DB")), true);
        TableLayouts::createSqlTable(Engine::Gee, QStringLiteral("StdItems"), *sqlite);
        const double sqliteFill =
            timed([&] { fill(*sqlite->openTable(QStringLiteral("StdItems")), rows); });
        out << "sqlite: created " << rows << " rows in " << sqliteFill << " ms\n";
        measure(QStringLiteral("sqlite"), [&] { return sqlite->openTable(QStringLiteral("StdItems")); },
                rows);
    } catch (const ToolkitError &error) {
        std::fprintf(stderr, "storagebench: %s\n", error.what());
        return 1;
    }
    return 0;
}
