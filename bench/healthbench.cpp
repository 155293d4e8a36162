// SPDX-License-Identifier: GPL-3.0-or-later
// The data check of a big server against dumping its tables, both as the program scripts run:
//   healthbench [ROWS] [LISTS]   (default 100000 item rows and 1000 drop lists)
// The server is made from the sample GEE server's real rows: its items repeated (Idx numbered
// on, names numbered so they stay apart) up to ROWS, its monsters likewise until LISTS of them
// have a drop list, each list one of the sample's real lists. For the Paradox and the SQLite
// form it times the whole "dbeditor-cli check" process, start to exit, against "dbeditor-cli
// dump" of the three tables one after the other in the same run, and prints the ratio
// (goal <= 2x).
#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/paradox/paradoxtable.h"
#include "exchange/droplistfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QTextStream out(stdout);
constexpr int Rounds = 3;
const QString Fixtures = QStringLiteral(TARNEL_FIXTURES_DIR) + QStringLiteral("/gee-server");
const QString Cli = QStringLiteral(DBEDITOR_CLI_PATH);
const QStringList Tables
    = {QStringLiteral("StdItems"), QStringLiteral("Monster"), QStringLiteral("Magic")};

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw ToolkitError(QStringLiteral("cannot copy %1").arg(from));
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

/// `name` with `number` after it, the name shortened first where an Alpha field of `size`
/// bytes would not hold both.
QString numbered(const QString &name, qint64 number, const Field &field)
{
    const QString suffix = QString::number(number);
    QString base = name;
    while (field.type == FieldType::Alpha && field.size > 0 && !base.isEmpty()
        && Gbk::encodeLossy(base + suffix).size() > field.size)
        base.chop(1);
    return base + suffix;
}

/// Appends copies of the table's real rows until it holds `rows`; the copies get the next Idx
/// (when the table has one) and their name field a number. Returns the names of every row.
QStringList grow(TableStorage &table, const QString &nameField, qint64 rows)
{
    const QList<Field> fields = table.fields();
    const QList<Row> real = table.readAll();
    int name = -1;
    int idx = -1;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (fields[f].name.compare(nameField, Qt::CaseInsensitive) == 0)
            name = int(f);
        if (fields[f].name.compare(QLatin1String("Idx"), Qt::CaseInsensitive) == 0)
            idx = int(f);
    }
    QStringList names;
    for (const Row &row : real)
        names << row.values.value(name).toString();
    table.beginBulk();
    for (qint64 i = real.size(); i < rows; ++i) {
        Row row = real[i % real.size()];
        row.key = 0;
        if (idx >= 0)
            row.values[idx] = i;
        row.values[name] = numbered(names[i % real.size()], i / real.size(), fields[name]);
        names << row.values[name].toString();
        table.insertRow(i, row);
    }
    table.endBulk();
    return names;
}

struct Server
{
    QString root;
    QStringList monsters;
};

/// Both forms' tables in `root`/Mud2/DB, grown from the sample's, and the drop lists.
Server makeServer(const QString &root, qint64 items, int lists)
{
    const QString db = root + QStringLiteral("/Mud2/DB/");
    QDir().mkpath(db);
    for (const QString &table : Tables)
        copyFile(Fixtures + QStringLiteral("/Mud2/DB/") + table + QStringLiteral(".DB"),
            db + table + QStringLiteral(".DB"));
    copyFile(Fixtures + QStringLiteral("/Mud2/DB/GEEM2.db"), db + QStringLiteral("GEEM2.DB"));

    Server server {root, {}};
    // As many monsters again as there are lists: enough names of their own that can be file
    // names. Both forms grow the same rows the same way, so they name the same monsters.
    const qint64 monsters
        = Paradox::openTable(db + QStringLiteral("Monster.DB"))->readAll().size() + lists;
    QSet<QString> seen;
    const QStringList names = grow(
        *Paradox::openTable(db + QStringLiteral("Monster.DB")), QStringLiteral("Name"), monsters);
    for (const QString &name : names) {
        if (DropListFile::nameProblem(name).isEmpty() && !seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            server.monsters << name;
        }
    }
    if (server.monsters.size() < lists)
        throw ToolkitError(QStringLiteral("only %1 monster names").arg(server.monsters.size()));
    grow(*Paradox::openTable(db + QStringLiteral("StdItems.DB")), QStringLiteral("Name"), items);
    {
        const auto file = openSqliteFile(db + QStringLiteral("GEEM2.DB"));
        grow(*file->openTable(QStringLiteral("StdItems")), QStringLiteral("Name"), items);
        grow(*file->openTable(QStringLiteral("Monster")), QStringLiteral("Name"), monsters);
    }

    const QString folder = root + QStringLiteral("/Mir200/Envir/MonItems/");
    QDir().mkpath(folder);
    const QString samples = Fixtures + QStringLiteral("/Mir200/Envir/MonItems");
    const QStringList real
        = QDir(samples).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (real.isEmpty())
        throw ToolkitError(QStringLiteral("no drop lists in %1").arg(samples));
    for (int i = 0; i < lists; ++i)
        copyFile(samples + u'/' + real[i % real.size()],
            folder + server.monsters[i] + QStringLiteral(".txt"));
    return server;
}

struct Result
{
    double ms = 0;
    int exitCode = 0;
    qint64 lines = 0;
};

Result runCli(const QStringList &arguments)
{
    QProcess process;
    Result result;
    QElapsedTimer timer;
    timer.start();
    process.start(Cli, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        throw ToolkitError(QStringLiteral("dbeditor-cli %1 did not finish").arg(arguments[0]));
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.exitCode = process.exitCode();
    result.lines = process.readAllStandardOutput().count('\n');
    if (result.exitCode > 1)
        throw ToolkitError(
            QStringLiteral("dbeditor-cli %1 failed: %2")
                .arg(arguments.join(u' '), QString::fromUtf8(process.readAllStandardError())));
    return result;
}

void measure(const Server &server, const QString &form)
{
    const QStringList common
        = {QStringLiteral("--dir"), server.root, QStringLiteral("--form"), form};
    double check = 1e300;
    double dumps = 1e300;
    QList<double> tables(Tables.size(), 1e300);
    qint64 findings = 0;
    qint64 rows = 0;
    // The machine is shared: the best of a few rounds, the two sides taking turns.
    for (int round = 0; round < Rounds; ++round) {
        const Result checked = runCli(QStringList {QStringLiteral("check")} + common);
        if (checked.exitCode != 1)
            throw ToolkitError(QStringLiteral("check found nothing in the %1 server").arg(form));
        check = std::min(check, checked.ms);
        findings = checked.lines;
        double sum = 0;
        rows = 0;
        for (qsizetype t = 0; t < Tables.size(); ++t) {
            const Result dumped = runCli(QStringList {QStringLiteral("dump")} + common
                + QStringList {QStringLiteral("--table"), Tables[t]});
            if (dumped.exitCode != 0)
                throw ToolkitError(QStringLiteral("dump of %1 failed").arg(Tables[t]));
            tables[t] = std::min(tables[t], dumped.ms);
            sum += dumped.ms;
            rows += dumped.lines - 1;
        }
        dumps = std::min(dumps, sum);
    }
    const Result dropsOnly = runCli(QStringList {QStringLiteral("check")} + common
        + QStringList {QStringLiteral("--kinds"),
            QStringLiteral("drop-line,drop-chance,drop-unknown-item,"
                           "drop-unknown-monster,drop-not-gbk,drop-unreadable")});
    out << form << ": " << rows << " rows in the three tables, " << findings << " findings\n"
        << "  check " << QString::number(check, 'f', 0) << " ms, dump of the three tables "
        << QString::number(dumps, 'f', 0) << " ms (StdItems " << QString::number(tables[0], 'f', 0)
        << " + Monster " << QString::number(tables[1], 'f', 0) << " + Magic "
        << QString::number(tables[2], 'f', 0) << ")\n"
        << "  ratio " << QString::number(check / dumps, 'f', 2) << "x (goal <= 2x); "
        << "the drop-list kinds alone " << QString::number(dropsOnly.ms, 'f', 0)
        << " ms (the tables still read for their names)\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 items = args.size() > 1 ? std::max(1, args[1].toInt()) : 100000;
    const int lists = args.size() > 2 ? std::max(1, args[2].toInt()) : 1000;
    if (!QDir(Fixtures).exists()) {
        out << "healthbench: the sample servers are not at " << Fixtures << Qt::endl;
        return 1;
    }
    try {
        QTemporaryDir dir;
        QElapsedTimer made;
        made.start();
        const Server server = makeServer(dir.filePath(QStringLiteral("server")), items, lists);
        out << "healthbench: " << items << " item rows and " << lists
            << " drop lists from the sample GEE server (made in "
            << QString::number(made.elapsed() / 1000.0, 'f', 1) << " s); best of " << Rounds
            << " rounds\n";
        for (const QString &form : {QStringLiteral("paradox"), QStringLiteral("sqlite")})
            measure(server, form);
    } catch (const ToolkitError &e) {
        out << "healthbench: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
