// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of a backup's table with the live one against dumping both tables, as the
// program scripts run:
//   backupsbench [ROWS]   (default 100000 item rows)
// The server's items are the sample GEE server's real rows repeated up to ROWS (Idx numbered
// on). After a backup, every hundredth live item is changed, so the comparison has rows to
// print. For the Paradox and the SQLite form it times the whole "dbeditor-cli backups diff"
// process against "dbeditor-cli dump" of the live table and of the backup's, one after the
// other, and prints the ratio (goal <= 2x).
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/paradox/paradoxtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

QTextStream out(stdout);
constexpr int Rounds = 3;
const QString Fixtures = QStringLiteral(TARNEL_FIXTURES_DIR) + QStringLiteral("/gee-server");
const QString Cli = QStringLiteral(DBEDITOR_CLI_PATH);

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw ToolkitError(QStringLiteral("cannot copy %1").arg(from));
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int fieldOf(const QList<Field> &fields, const char *name)
{
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (fields[f].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(f);
    }
    throw ToolkitError(QStringLiteral("no field %1").arg(QLatin1String(name)));
}

/// Appends copies of the real rows, with the next Idx each, until the table holds `rows`.
void grow(TableStorage &table, qint64 rows)
{
    const QList<Row> real = table.readAll();
    const int idx = fieldOf(table.fields(), "Idx");
    table.beginBulk();
    for (qint64 i = real.size(); i < rows; ++i) {
        Row row = real[i % real.size()];
        row.key = 0;
        row.values[idx] = i;
        table.insertRow(i, row);
    }
    table.endBulk();
}

/// Changes the price of every hundredth item.
void change(TableStorage &table)
{
    const QList<Row> rows = table.readAll();
    const int price = fieldOf(table.fields(), "Price");
    table.beginBulk();
    for (qsizetype i = 0; i < rows.size(); i += 100) {
        Row after = rows[i];
        after.values[price] = after.values[price].toLongLong() + 1;
        table.updateRow(i, rows[i], after);
    }
    table.endBulk();
}

struct Result
{
    double ms = 0;
    qint64 lines = 0;
    QString out;
};

Result runCli(const QStringList &arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(Cli, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        throw ToolkitError(QStringLiteral("dbeditor-cli %1 did not finish").arg(arguments[0]));
    Result result;
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.lines = result.out.count(u'\n');
    if (process.exitCode() != 0)
        throw ToolkitError(
            QStringLiteral("dbeditor-cli %1 failed: %2")
                .arg(arguments.join(u' '), QString::fromUtf8(process.readAllStandardError())));
    return result;
}

void measure(const QString &root, const QString &form, qint64 items)
{
    const QString db = root + QStringLiteral("/Mud2/DB/");
    QStringList common = {QStringLiteral("--dir"), root, QStringLiteral("--form"), form};
    QStringList file;
    if (form == u"sqlite")
        file = {QStringLiteral("--file"), QStringLiteral("GEEM2.DB")};
    const QString folder
        = runCli(QStringList {QStringLiteral("backup")} + common + file).out.trimmed();
    const QString backup = QFileInfo(folder).fileName();
    if (form == u"sqlite")
        change(*openSqliteFile(db + QStringLiteral("GEEM2.DB"))
                    ->openTable(QStringLiteral("StdItems")));
    else
        change(*Paradox::openTable(db + QStringLiteral("StdItems.DB")));

    const QStringList table = {QStringLiteral("--table"), QStringLiteral("StdItems")};
    double diff = 1e300;
    double dumps = 1e300;
    qint64 lines = 0;
    // The machine is shared: the best of a few rounds, the two sides taking turns.
    for (int round = 0; round < Rounds; ++round) {
        const Result compared
            = runCli(QStringList {QStringLiteral("backups"), QStringLiteral("diff"),
                         QStringLiteral("--backup"), backup}
                + common + file + table);
        diff = std::min(diff, compared.ms);
        lines = compared.lines;
        const Result live = runCli(QStringList {QStringLiteral("dump")} + common + file + table);
        const Result old = runCli(QStringList {QStringLiteral("dump"), QStringLiteral("--dir"),
                                      folder, QStringLiteral("--form"), form}
            + file + table);
        if (live.lines != items + 1 || old.lines != items + 1)
            throw ToolkitError(QStringLiteral("the dumps hold %1 and %2 lines, not %3")
                                   .arg(live.lines)
                                   .arg(old.lines)
                                   .arg(items + 1));
        dumps = std::min(dumps, live.ms + old.ms);
    }
    out << form << ": " << items << " items, " << lines << " changed rows\n"
        << "  backups diff " << qRound(diff) << " ms, dump of both tables " << qRound(dumps)
        << " ms, ratio " << QString::number(diff / dumps, 'f', 2) << " (goal <= 2)\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 100000;
    try {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("server"));
        const QString db = root + QStringLiteral("/Mud2/DB/");
        QDir().mkpath(db);
        for (const char *table : {"StdItems", "Monster", "Magic"})
            copyFile(Fixtures + QStringLiteral("/Mud2/DB/") + QLatin1String(table)
                    + QStringLiteral(".DB"),
                db + QLatin1String(table) + QStringLiteral(".DB"));
        copyFile(Fixtures + QStringLiteral("/Mud2/DB/GEEM2.db"), db + QStringLiteral("GEEM2.DB"));
        grow(*Paradox::openTable(db + QStringLiteral("StdItems.DB")), items);
        grow(
            *openSqliteFile(db + QStringLiteral("GEEM2.DB"))->openTable(QStringLiteral("StdItems")),
            items);
        measure(root, QStringLiteral("paradox"), items);
        measure(root, QStringLiteral("sqlite"), items);
    } catch (const ToolkitError &e) {
        out << "backupsbench: " << e.message() << '\n';
        return 1;
    }
    return 0;
}
