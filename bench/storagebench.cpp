// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the storage forms on big item tables that the project itself creates (GEE StdItems,
// 58 fields) against their peers, side by side in one run, and prints the ratios. Commands are
// timed as the user waits for them: the whole process, start to exit, opening and closing
// inside the timer.
//   open+read of an SQLite table      vs  sqlite3 -csv of the same table
//   open+read of a Paradox table      vs  a plain pxlib read of every record and value
//   dbeditor-cli dump                 vs  sqlite3 -csv
//   dbeditor-cli dump --filter        vs  sqlite3 -csv with the same WHERE, for each filter of a
//     table: a selective text equality, numeric ranges and every item category's filter
//   dbeditor-cli renumber (every Idx changes) on the SQLite file  vs  the sqlite3 shell running
//     one UPDATE ... FROM (row_number()), and on the Paradox table  vs  pxlib writing the table
//     anew, with the transactions and file rewrites counted
//   the memory that holding the table costs (another process, its resident size before and
//   after opening), the check that opening an SQLite file runs, and the dataset's own
//   operations as shares of open+read.
//
//   storagebench [ROWS]   (default 100000; needs sqlite3 on the PATH for the sqlite3 ratios)
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "exchange/tablelayouts.h"
#include "shell/itemcategories.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <iconv.h>
extern "C" {
#include <paradox.h>
}
#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/stat.h>

namespace {

QTextStream out(stdout);

constexpr int Runs = 3;

struct NamedFilter
{
    QString label;
    QString filter; ///< in the filter language, which is also the sqlite3 WHERE condition
};

/// The filters the filtered dump is timed with.
QList<NamedFilter> filters(int rows)
{
    QList<NamedFilter> table {
        {QStringLiteral("text equal (one row)"), QStringLiteral("Name='物品%1'").arg(rows / 2)},
        {QStringLiteral("numeric range"), QStringLiteral("Weight>=10 and Weight<=20")},
        {QStringLiteral("narrow numeric range"), QStringLiteral("Price>40 and Price<43")},
    };
    QList<bool> every;
    for (const ItemCategories::Category &category : ItemCategories::all()) {
        table.append({QStringLiteral("category ") + QString::fromUtf16(category.caption),
            QString::fromUtf16(category.filter)});
        every.append(true);
    }
    table.append({QStringLiteral("every category"), ItemCategories::filterText(every)});
    return table;
}

Row itemRow(const QList<Field> &fields, int idx)
{
    Row row {QList<QVariant>(fields.size()), 0};
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (fields[f].type == FieldType::Alpha || fields[f].type == FieldType::Text)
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

/// The best of a few runs: the machine is shared, and the best run is the least disturbed.
double best(const std::function<void()> &work)
{
    double result = 0;
    for (int i = 0; i < Runs; ++i) {
        const double ms = timed(work);
        result = i == 0 ? ms : std::min(result, ms);
    }
    return result;
}

/// Runs a program with its output thrown away; the time it took, or -1 when it failed.
double runProgram(const QString &program, const QStringList &arguments)
{
    return best([&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            std::fprintf(stderr, "storagebench: %s failed\n", qPrintable(program));
    });
}

/// The resident memory of this process in kB (Linux), or -1.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

/// `storagebench --hold paradox|sqlite PATH`: opens the table, prints how much more resident
/// memory the process holds with it open than before.
int hold(const QString &form, const QString &path)
{
    giveBackFreedMemory();
    const qint64 before = residentKb();
    std::unique_ptr<Dataset> dataset;
    std::shared_ptr<DatabaseFile> file;
    if (form == QLatin1String("paradox")) {
        dataset = std::make_unique<Dataset>(Paradox::openTable(path));
    } else {
        file = openSqliteFile(path);
        dataset = std::make_unique<Dataset>(file->openTable(QStringLiteral("StdItems")));
    }
    giveBackFreedMemory();
    const qint64 after = residentKb();
    out << (after - before) << ' ' << dataset->recordCount() << '\n';
    return 0;
}

/// Runs the hold mode in a new process: MB held, or -1.
double heldMegabytes(const QString &form, const QString &path)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), form, path});
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
    return words.value(0).toDouble() / 1024.0;
}

void ignorePxlibError(pxdoc_t *, int, const char *, void *) { }

/// pxlib on its own: open the file, then every record with every value decoded.
qint64 pxlibRead(const QString &path)
{
    pxdoc_t *doc = PX_new2(ignorePxlibError, nullptr, nullptr, nullptr);
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(doc);
        return -1;
    }
    const int fields = PX_get_num_fields(doc);
    const int records = PX_get_num_records(doc);
    qint64 seen = 0;
    for (int i = 0; i < records; ++i) {
        pxval_t **values = PX_retrieve_record(doc, i);
        if (!values)
            break;
        for (int f = 0; f < fields; ++f) {
            if (!values[f]->isnull)
                ++seen;
            if (values[f]->type == pxfAlpha && values[f]->value.str.val)
                doc->free(doc, values[f]->value.str.val);
            doc->free(doc, values[f]);
        }
        doc->free(doc, values);
    }
    PX_close(doc);
    PX_delete(doc);
    return seen;
}

void line(
    const QString &what, double ours, double peer, const QString &peerName, const QString &goal)
{
    out << "  " << qSetFieldWidth(34) << Qt::left << what << qSetFieldWidth(0);
    if (peer <= 0) {
        out << "(" << peerName << " not measured)\n";
        return;
    }
    out << QString::number(ours / peer, 'f', 2) << "x " << peerName << "  (goal " << goal << "; "
        << QString::number(ours, 'f', 0) << " ms vs " << QString::number(peer, 'f', 0) << " ms)\n";
}

/// The dataset's own operations on a table already open, as shares of opening it.
void operations(Dataset &ds, int rows, double openMs)
{
    double filterMs = 0;
    double searchMs = 0;
    for (int i = 0; i < Runs; ++i) {
        const double filter = timed([&] {
            ds.setFilter(QStringLiteral("StdMode=5 or StdMode=6 or StdMode=7 and Shape>=1"));
            ds.setFiltered(true);
        });
        ds.setFiltered(false);
        ds.setFilter(QString());
        const double search = timed([&] { ds.setSearchText(QStringLiteral("物品9999")); });
        ds.setSearchText(QString());
        filterMs = i == 0 ? filter : std::min(filterMs, filter);
        searchMs = i == 0 ? search : std::min(searchMs, search);
    }
    const double postMs = timed([&] {
        ds.setRecNo(rows / 2);
        ds.setFieldText(1, QStringLiteral("改名"));
        ds.post();
    });
    const double insertMs = timed([&] {
        ds.setRecNo(rows / 2);
        ds.insert();
        ds.setFieldText(0, QStringLiteral("999999"));
        ds.post();
    });
    const double deleteMs = timed([&] {
        ds.setRecNo(rows / 2);
        ds.remove();
    });
    const auto share = [openMs](double ms) { return QString::number(ms / openMs, 'f', 3); };
    out << "  operations as shares of open+read: filter " << share(filterMs) << ", search "
        << share(searchMs) << ", post " << share(postMs) << ", insert in the middle "
        << share(insertMs) << ", delete " << share(deleteMs) << "\n";
}

/// The file change counter of an SQLite file's header: one more for every transaction that
/// wrote it (rollback journal), or -1.
qint64 sqliteChangeCounter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(24))
        return -1;
    const QByteArray bytes = file.read(4);
    if (bytes.size() != 4)
        return -1;
    return (qint64(quint8(bytes[0])) << 24) | (quint8(bytes[1]) << 16) | (quint8(bytes[2]) << 8)
        | quint8(bytes[3]);
}

/// The file's inode and modification time: a Paradox rewrite puts a new file in the table's
/// place (whose inode may be one freed before, but not its time as well).
QByteArray inodeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return QByteArray::number(qint64(info.st_ino)) + ' '
        + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(info.st_mtim.tv_nsec));
}

/// Gives every item an Idx in reverse order through the storage alone, so a renumbering has
/// every row to write.
void scramble(TableStorage &table)
{
    const QList<Row> rows = table.readAll();
    table.beginBulk();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row after = rows[i];
        after.values[0] = qint64(rows.size() - i + 7);
        table.updateRow(i, rows[i], after);
    }
    table.endBulk();
}

/// pxlib on its own writes a new table with the fields and every record of `source`.
bool pxlibRewrite(const QString &source, const QString &target)
{
    pxdoc_t *in = PX_new2(ignorePxlibError, nullptr, nullptr, nullptr);
    if (PX_open_file(in, QFile::encodeName(source).constData()) < 0) {
        PX_delete(in);
        return false;
    }
    pxdoc_t *out = PX_new2(ignorePxlibError, nullptr, nullptr, nullptr);
    const int count = PX_get_num_fields(in);
    const pxfield_t *fields = PX_get_fields(in);
    // pxlib frees the field list and its names with the document.
    auto *copy = static_cast<pxfield_t *>(out->malloc(out, sizeof(pxfield_t) * count, "fields"));
    for (int f = 0; f < count; ++f) {
        copy[f] = fields[f];
        copy[f].px_fname = PX_strdup(out, fields[f].px_fname);
    }
    QFile::remove(target);
    bool ok = PX_create_file(
                  out, copy, count, QFile::encodeName(target).constData(), pxfFileTypNonIndexDB)
        == 0;
    QByteArray record(PX_get_recordsize(in), '\0');
    const int records = PX_get_num_records(in);
    for (int i = 0; ok && i < records; ++i)
        ok = PX_get_record(in, i, record.data()) && PX_put_record(out, record.data()) >= 0;
    PX_close(out);
    PX_delete(out);
    PX_close(in);
    PX_delete(in);
    return ok;
}

/// The best of `Runs` renumberings by `command` (a whole process), each of a table scrambled
/// anew by `scrambleTable`; `start` runs before each and `after` after each, to count what
/// reached the file.
double renumbering(const std::function<void()> &scrambleTable, const QString &program,
    const QStringList &arguments, const std::function<void()> &start,
    const std::function<void()> &after)
{
    double result = 0;
    for (int i = 0; i < Runs; ++i) {
        scrambleTable();
        start();
        const double ms = timed([&] {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(program, arguments);
            if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0)
                std::fprintf(stderr, "storagebench: %s failed\n", qPrintable(program));
        });
        after();
        result = i == 0 ? ms : std::min(result, ms);
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--hold"))
        return hold(args[2], args[3]);

    const int rows = args.size() > 1 ? std::max(1, args[1].toInt()) : 100000;
    const QString sqlite3Shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    const QString cli = QStringLiteral(DBEDITOR_CLI_PATH);
    QTemporaryDir dir;
    try {
        const QString paradoxPath = dir.filePath(QStringLiteral("StdItems.DB"));
        TableLayouts::createParadoxTable(Engine::Gee, QStringLiteral("StdItems"), paradoxPath);
        fill(*Paradox::openTable(paradoxPath), rows);
        const QString sqlitePath = dir.filePath(QStringLiteral("GEEM2.DB"));
        {
            auto file = openSqliteFile(sqlitePath, true);
            TableLayouts::createSqlTable(Engine::Gee, QStringLiteral("StdItems"), *file);
            fill(*file->openTable(QStringLiteral("StdItems")), rows);
        }
        out << "storagebench: GEE StdItems, " << rows << " rows, 58 fields; best of " << Runs
            << " runs each\n";

        // SQLite.
        std::unique_ptr<Dataset> sqliteDs;
        const double sqliteOpen = best([&] {
            sqliteDs.reset();
            sqliteDs = std::make_unique<Dataset>(
                openSqliteFile(sqlitePath)->openTable(QStringLiteral("StdItems")));
        });
        const QStringList csvAll {
            QStringLiteral("-csv"), sqlitePath, QStringLiteral("SELECT * FROM StdItems")};
        const double sqlite3Csv = sqlite3Shell.isEmpty() ? -1 : runProgram(sqlite3Shell, csvAll);
        const QStringList dumpSqlite {QStringLiteral("dump"), QStringLiteral("--dir"), dir.path(),
            QStringLiteral("--form"), QStringLiteral("sqlite")};
        const double dump = runProgram(cli, dumpSqlite);
        const double openCheck = best([&] { openSqliteFile(sqlitePath); });
        const double wholeCheck = best([&] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(
                QFile::encodeName(sqlitePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_exec(db, "PRAGMA quick_check(1)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        out << "sqlite:\n";
        line(QStringLiteral("open+read"), sqliteOpen, sqlite3Csv, QStringLiteral("sqlite3 -csv"),
            QStringLiteral("<= 1.0x"));
        line(QStringLiteral("dump"), dump, sqlite3Csv, QStringLiteral("sqlite3 -csv"),
            QStringLiteral("<= 1.2x"));
        out << "  dump --filter, each against sqlite3 -csv with the same WHERE (goal <= 2x):\n";
        double worst = 0;
        for (const NamedFilter &filter : filters(rows)) {
            const double ours = runProgram(
                cli, dumpSqlite + QStringList {QStringLiteral("--filter"), filter.filter});
            const double peer = sqlite3Shell.isEmpty()
                ? -1
                : runProgram(sqlite3Shell,
                    {QStringLiteral("-csv"), sqlitePath,
                        QStringLiteral("SELECT * FROM StdItems WHERE ") + filter.filter});
            line(QStringLiteral("  ") + filter.label, ours, peer, QStringLiteral("sqlite3"),
                QStringLiteral("<= 2x"));
            worst = std::max(worst, peer > 0 ? ours / peer : 0);
        }
        out << "  dump --filter, the worst ratio: " << QString::number(worst, 'f', 2) << "x\n";
        out << "  check at open: " << QString::number(openCheck, 'f', 1)
            << " ms (a whole-file quick_check: " << QString::number(wholeCheck, 'f', 0)
            << " ms; the table's pages are checked as it is read)\n";
        out << "  memory held with the table open: "
            << QString::number(heldMegabytes(QStringLiteral("sqlite"), sqlitePath), 'f', 1)
            << " MB (goal <= 60 MB)\n";
        operations(*sqliteDs, rows, sqliteOpen);
        sqliteDs.reset();
        {
            // Only this run writes the file meanwhile: each transaction adds one to its counter.
            qint64 counter = 0;
            qint64 commits = 0;
            const auto scrambleTable = [&] {
                scramble(*openSqliteFile(sqlitePath)->openTable(QStringLiteral("StdItems")));
            };
            const double ours = renumbering(
                scrambleTable, cli,
                {QStringLiteral("renumber"), QStringLiteral("--dir"), dir.path(),
                    QStringLiteral("--form"), QStringLiteral("sqlite")},
                [&] { counter = sqliteChangeCounter(sqlitePath); },
                [&] { commits += sqliteChangeCounter(sqlitePath) - counter; });
            const double peer = sqlite3Shell.isEmpty()
                ? -1
                : renumbering(
                    scrambleTable, sqlite3Shell,
                    {sqlitePath,
                        QStringLiteral("UPDATE StdItems SET Idx = n.k FROM (SELECT rowid AS r, "
                                       "row_number() OVER (ORDER BY rowid) - 1 AS k FROM StdItems) "
                                       "AS n WHERE StdItems.rowid = n.r")},
                    [] {}, [] {});
            line(QStringLiteral("renumber (whole command)"), ours, peer,
                QStringLiteral("sqlite3 UPDATE ... FROM"), QStringLiteral("<= 3x"));
            out << "  transactions per renumbering: "
                << QString::number(double(commits) / Runs, 'f', 1) << "\n";
        }

        // Paradox.
        std::unique_ptr<Dataset> paradoxDs;
        const double paradoxOpen = best([&] {
            paradoxDs.reset();
            paradoxDs = std::make_unique<Dataset>(Paradox::openTable(paradoxPath));
        });
        qint64 pxlibValues = 0;
        const double pxlib = best([&] { pxlibValues = pxlibRead(paradoxPath); });
        const double paradoxDump = runProgram(cli,
            {QStringLiteral("dump"), QStringLiteral("--dir"), dir.path(), QStringLiteral("--form"),
                QStringLiteral("paradox")});
        out << "paradox:\n";
        line(QStringLiteral("open+read"), paradoxOpen, pxlibValues > 0 ? pxlib : -1,
            QStringLiteral("pxlib read"), QStringLiteral("<= 0.5x"));
        line(QStringLiteral("dump"), paradoxDump, pxlibValues > 0 ? pxlib : -1,
            QStringLiteral("pxlib read"), QStringLiteral("none"));
        out << "  memory held with the table open: "
            << QString::number(heldMegabytes(QStringLiteral("paradox"), paradoxPath), 'f', 1)
            << " MB (goal <= 60 MB)\n";
        operations(*paradoxDs, rows, paradoxOpen);
        paradoxDs.reset();
        {
            // A rewrite puts a new file in the table's place. The scramble rewrites it too, so
            // the inode is taken again before each renumbering.
            QByteArray inode;
            qint64 rewrites = 0;
            const double ours
                = renumbering([&] { scramble(*Paradox::openTable(paradoxPath)); }, cli,
                    {QStringLiteral("renumber"), QStringLiteral("--dir"), dir.path(),
                        QStringLiteral("--form"), QStringLiteral("paradox")},
                    [&] { inode = inodeOf(paradoxPath); },
                    [&] { rewrites += inodeOf(paradoxPath) != inode; });
            const QString copyPath = dir.filePath(QStringLiteral("Copy.DB"));
            bool copied = false;
            // pxlib writes a big table slowly (minutes for 100,000 rows): one run is enough.
            const double peer = timed([&] { copied = pxlibRewrite(paradoxPath, copyPath); });
            line(QStringLiteral("renumber (whole command)"), ours, copied ? peer : -1,
                QStringLiteral("pxlib rewrite"), QStringLiteral("<= 1x"));
            line(QStringLiteral("renumber (whole command)"), ours, pxlibValues > 0 ? pxlib : -1,
                QStringLiteral("pxlib read"), QStringLiteral("<= 1x"));
            out << "  file rewrites per renumbering: "
                << QString::number(double(rewrites) / Runs, 'f', 1) << "\n";
        }
    } catch (const ToolkitError &error) {
        std::fprintf(stderr, "storagebench: %s\n", error.what());
        return 1;
    }
    return 0;
}
