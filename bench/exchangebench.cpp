// SPDX-License-Identifier: GPL-3.0-or-later
// Text import and export of a big GEE item table in the SQLite form, against the sqlite3 shell
// on the same data in the same run:
//   exchangebench [ROWS] [ROUNDS] [SQLITE3]   (default 100000 rows, 3 rounds, "sqlite3" from the
//   PATH)
// import --empty: the whole command "dbeditor-cli import --empty" (process start to exit, the
// table's rows read, emptied, the lines stored) on a table holding as many rows, against one
// sqlite3 run of "DELETE FROM StdItems" and ".import --csv". Inside this process, on an open
// dataset: the lines into an empty table against ".import --csv" alone, and the table as CSV
// (opening included) against "sqlite3 -csv ... select *". Prints the ratios (ours / the shell's).
#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "exchange/importparser.h"
#include "exchange/tablelayouts.h"
#include "exchange/textexport.h"
#include "exchange/textimport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Builds one synthetic item text, stores it in two encodings and lets our code and the sqlite3
// process take turns on it. run drives each round: both imports, a row count of both results, then
// both exports of the shell's database, keeping the lowest times. Failures travel as ToolkitError
// up to main, which turns them into the exit code.
QTextStream out(stdout);

// Wall time of one call in milliseconds, fractions kept. An exception from `work` passes straight
// through, so a failed step yields no time.
double timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

/// The CSV lines of `rows` items in the layout's field order, without a header.
QString itemLines(const QList<Field> &fields, int rows)
{
    QString text;
    // Four characters a field is only a starting size; the string still grows when the item names
    // need more.
    text.reserve(qsizetype(rows) * fields.size() * 4);
    for (int i = 0; i < rows; ++i) {
        for (qsizetype f = 0; f < fields.size(); ++f) {
            if (f > 0)
                text += u',';
            // Text fields get the row number in their value. A numeric first field is the row
            // number itself, so it never repeats, and the other numbers stay within 0 to 89: row
            // 3, field 4 gives (21 + 4) % 90 = 25. No value holds a comma or quote, so none needs
            // quoting.
            if (fields[f].type == FieldType::Alpha)
                text += QStringLiteral("物品%1").arg(i);
            else if (f == 0)
                text += QString::number(i);
            else
                text += QString::number((i * 7 + f) % 90);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Both sides import into a table made here, so the schema is the same for the two.
std::shared_ptr<DatabaseFile> emptyItems(const QString &path)
{
    auto file = openSqliteFile(path, true);
    TableLayouts::createSqlTable(Engine::Gee, QStringLiteral("StdItems"), *file);
    return file;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, or an import would be timed on a truncated CSV.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw ToolkitError(QStringLiteral("cannot write %1").arg(path));
}

/// Runs the shell; its standard output goes to `output` when given.
double shell(const QString &sqlite3, const QStringList &args, const QString &output = {})
{
    QProcess process;
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    // The time runs from starting the process to its exit, so the shell's start-up is part of its
    // figure. The wait has no limit, and a program that cannot be started ends in the same
    // exception as a non-zero exit code.
    return timed([&] {
        process.start(sqlite3, args);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            throw ToolkitError(QStringLiteral("sqlite3 failed: %1")
                                   .arg(QString::fromLocal8Bit(process.readAllStandardError())));
    });
}

// Counts through the shell for either database, so our import is checked by a reader other than
// our own. Output that is no number gives 0, which never matches because main insists on at least
// one row.
qint64 rowCount(const QString &sqlite3, const QString &db)
{
    QProcess process;
    process.start(sqlite3, {db, QStringLiteral("select count(*) from StdItems")});
    process.waitForFinished(-1);
    return process.readAllStandardOutput().trimmed().toLongLong();
}

/// The whole import command, emptying the table first, as a user runs it; throws when it fails.
double importCommand(const QString &csv, const QString &folder)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    return timed([&] {
        process.start(QStringLiteral(DBEDITOR_CLI_PATH),
            {QStringLiteral("import"), QStringLiteral("--dir"), folder, QStringLiteral("--form"),
                QStringLiteral("sqlite"), QStringLiteral("--table"), QStringLiteral("StdItems"),
                QStringLiteral("--input"), csv, QStringLiteral("--empty")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            throw ToolkitError(QStringLiteral("import failed: %1")
                                   .arg(QString::fromLocal8Bit(process.readAllStandardError())));
    });
}

/// Our import of `csv` (GBK) into a new empty item table in `db`; throws when a line fails.
double importOurs(const QString &csv, const QString &db)
{
    auto file = emptyItems(db);
    Dataset items(file->openTable(QStringLiteral("StdItems")));
    std::optional<Outcome<ImportedRows>> result;
    const double ms = timed([&] {
        QFile input(csv);
        input.open(QIODevice::ReadOnly);
        const ImportText prepared = ImportParser::prepareFile(input.readAll());
        TextImportOptions options;
        options.table = TableId::Items;
        result = TextImport::run(items, prepared, options);
    });
    if (!result->ok())
        throw ToolkitError(QStringLiteral("import failed: %1").arg(result->message()));
    if (!result->value().errorLines.isEmpty())
        throw ToolkitError(
            QStringLiteral("import failed: %1").arg(result->value().errorLines.value(0)));
    return ms;
}

// Milliseconds, kept in two parts so that the writing can also be compared alone.
struct ExportTimes
{
    double open = 0;
    double write = 0;
};

/// Our CSV export of the item table in `db`: opening the table (every row read) and writing.
ExportTimes exportOurs(const QString &db, const QString &folder)
{
    ExportTimes times;
    std::unique_ptr<Dataset> items;
    times.open = timed([&] {
        items
            = std::make_unique<Dataset>(openSqliteFile(db)->openTable(QStringLiteral("StdItems")));
    });
    TextExportOptions options;
    options.format = ExportFormat::Csv;
    options.folder = folder;
    std::optional<Outcome<ExportedFiles>> exported;
    times.write = timed([&] { exported = TextExport::run(*items, options); });
    if (!exported->ok())
        throw ToolkitError(QStringLiteral("export failed: %1").arg(exported->message()));
    return times;
}

void run(int rows, const QString &sqlite3, int rounds)
{
    QTemporaryDir dir;
    const QList<Field> fields
        = TableLayouts::paradoxFields(Engine::Gee, QStringLiteral("StdItems"));
    const QString text = itemLines(fields, rows);
    const QString gbkCsv = dir.filePath(QStringLiteral("items-gbk.csv"));
    const QString utf8Csv = dir.filePath(QStringLiteral("items-utf8.csv"));
    write(gbkCsv, *Gbk::encode(text));
    write(utf8Csv, text.toUtf8());
    const QString outDir = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);

    // A table holding `rows` rows already, for the emptying imports to start from.
    const QString full = dir.filePath(QStringLiteral("full.db"));
    emptyItems(full);
    shell(sqlite3, {full, QStringLiteral(".import --csv %1 StdItems").arg(utf8Csv)});
    const QString oursFolder = dir.filePath(QStringLiteral("ours"));
    const QString shellFolder = dir.filePath(QStringLiteral("shell"));
    QDir().mkpath(oursFolder);
    QDir().mkpath(shellFolder);
    const QString oursFull = QDir(oursFolder).filePath(QStringLiteral("GEEM2.DB"));
    const QString shellFull = QDir(shellFolder).filePath(QStringLiteral("GEEM2.DB"));

    // The machine may be busy: each side keeps its best of `rounds`, the two taking turns.
    double oursEmptying = 1e300;
    double shellEmptying = 1e300;
    double oursImport = 1e300;
    double shellImport = 1e300;
    ExportTimes oursExport {1e300, 1e300};
    double shellExport = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(oursFull);
        QFile::remove(shellFull);
        if (!QFile::copy(full, oursFull) || !QFile::copy(full, shellFull))
            throw ToolkitError(QStringLiteral("cannot copy the full table"));
        oursEmptying = std::min(oursEmptying, importCommand(gbkCsv, oursFolder));
        shellEmptying = std::min(shellEmptying,
            shell(sqlite3,
                {shellFull, QStringLiteral("DELETE FROM StdItems"),
                    QStringLiteral(".import --csv %1 StdItems").arg(utf8Csv)}));
        if (rowCount(sqlite3, oursFull) != rows || rowCount(sqlite3, shellFull) != rows)
            throw ToolkitError(QStringLiteral("row counts differ after the emptying import"));

        const QString oursDb = dir.filePath(QStringLiteral("ours%1.db").arg(round));
        const QString shellDb = dir.filePath(QStringLiteral("shell%1.db").arg(round));
        oursImport = std::min(oursImport, importOurs(gbkCsv, oursDb));
        emptyItems(shellDb);
        shellImport = std::min(shellImport,
            shell(sqlite3, {shellDb, QStringLiteral(".import --csv %1 StdItems").arg(utf8Csv)}));
        if (rowCount(sqlite3, oursDb) != rows || rowCount(sqlite3, shellDb) != rows)
            throw ToolkitError(QStringLiteral("row counts differ after the import"));

        const ExportTimes times = exportOurs(shellDb, outDir);
        if (times.open + times.write < oursExport.open + oursExport.write)
            oursExport = times;
        shellExport = std::min(shellExport,
            shell(sqlite3,
                {QStringLiteral("-csv"), QStringLiteral("-header"), shellDb,
                    QStringLiteral("select * from StdItems")},
                dir.filePath(QStringLiteral("shell.csv"))));
        QFile::remove(oursDb);
        QFile::remove(shellDb);
    }

    out << "rows: " << rows << ", best of " << rounds << " rounds" << Qt::endl;
    out << QStringLiteral("import --empty (whole command)  ours %1 ms, sqlite3 DELETE + .import "
                          "%2 ms, ratio %3 (goal <= 2)")
               .arg(oursEmptying, 0, 'f', 0)
               .arg(shellEmptying, 0, 'f', 0)
               .arg(oursEmptying / shellEmptying, 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("import into an empty open table  ours %1 ms, sqlite3 .import %2 ms, "
                          "ratio %3 (goal <= 2)")
               .arg(oursImport, 0, 'f', 0)
               .arg(shellImport, 0, 'f', 0)
               .arg(oursImport / shellImport, 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral(
        "export of an open table  ours %1 ms (open %2 + write %3), sqlite3 -csv %4 ms, "
        "ratio %5 (goal <= 1.5); write alone %6")
               .arg(oursExport.open + oursExport.write, 0, 'f', 0)
               .arg(oursExport.open, 0, 'f', 0)
               .arg(oursExport.write, 0, 'f', 0)
               .arg(shellExport, 0, 'f', 0)
               .arg((oursExport.open + oursExport.write) / shellExport, 0, 'f', 2)
               .arg(oursExport.write / shellExport, 0, 'f', 2)
        << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    const QString sqlite3
        = args.size() > 3 ? args[3] : QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // toInt gives 0 for text that is no number, so a mistyped count ends here as well. A shell
    // path given by hand is only tested when it is first started.
    if (rows <= 0 || rounds <= 0 || sqlite3.isEmpty()) {
        out << "usage: exchangebench [ROWS] [ROUNDS] [SQLITE3]; the sqlite3 shell must be installed"
            << Qt::endl;
        return 2;
    }
    // The exception leaves run before it is caught here, so the temporary folder is removed on
    // failure too.
    try {
        run(rows, sqlite3, rounds);
    } catch (const ToolkitError &error) {
        out << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
