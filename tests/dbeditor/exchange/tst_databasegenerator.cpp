// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessdrivers.h"
#include "exchange/databasegenerator.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/paradox/paradoxencoder.h"
#include "data/paradox/paradoxtable.h"
#include "exchange/tablereplacer.h"
#include "failureof.h"
#include "filebytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

// TARNEL_FIXTURES_DIR has to be defined by the build as a string literal, because QStringLiteral
// accepts nothing else.
const QString FixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);

// A snapshot held in memory, so a test can keep the old state of a table and compare it after the
// file on disk has been replaced.
struct Table
{
    QList<Field> fields;
    QList<Row> rows;
};

// Works through the TableStorage interface, so the same comparison helpers serve Paradox tables
// and tables opened from SQLite or Access files.
Table readTable(TableStorage &storage)
{
    return Table {storage.fields(), storage.readAll()};
}

Table paradoxTable(const QString &path)
{
    // The opened table is a temporary that lives until the return expression is complete, so
    // readTable can use it throughout.
    return readTable(*Paradox::openTable(path));
}

// Returns bare file names sorted by name. Folders and hidden files are left out, so a "Back"
// folder in the database folder does not disturb a comparison.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

/// Copies the database folder of a fixture server into `server`.
void copyFixture(const QString &fixture, const QString &server)
{
    const QString from = FixturesDir + u'/' + fixture + QStringLiteral("/Mud2/DB");
    const QString to = server + QStringLiteral("/Mud2/DB");
    // QVERIFY leaves a function with a plain return when it fails, which is why this helper and
    // the comparison helpers below return void.
    QVERIFY(QDir().mkpath(to));
    for (const QString &name : filesIn(from)) {
        QVERIFY(QFile::copy(from + u'/' + name, to + u'/' + name));
        // QFile::copy carries over the permissions of the source file. Read-only fixtures would
        // give tables that the generator could not replace, so the owner is given write access
        // explicitly.
        QFile::setPermissions(to + u'/' + name,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

/// A GEE server in `server` whose Paradox tables hold `rows` rows each (given by field name).
void makeServer(const QString &server, const QMap<QString, QList<QVariantMap>> &rows)
{
    const QString db = server + QStringLiteral("/Mud2/DB/");
    QVERIFY(QDir().mkpath(db));
    // Tables missing from `rows` are still created, only without rows, so the server has the full
    // set of files that the generator expects to find.
    for (const QString &name : TableLayouts::tableNames()) {
        const QString path = db + name + QStringLiteral(".DB");
        TableLayouts::createParadoxTable(Engine::Gee, name, path);
        auto table = Paradox::openTable(path);
        const QList<Field> fields = table->fields();
        table->beginBulk();
        // QMap::value gives an empty list for a table that the map does not name, and the row loop
        // is then skipped.
        const QList<QVariantMap> values = rows.value(name);
        for (qsizetype i = 0; i < values.size(); ++i) {
            // One slot is made for each field of the layout before filling, because the values are
            // placed by field index and not by name.
            Row row {QList<QVariant>(fields.size()), 0};
            // A field that the map does not name gets an invalid QVariant, which stands for a
            // blank. The test data therefore lists just the fields a test cares about, and a
            // misspelt name would pass silently as a blank field.
            for (qsizetype f = 0; f < fields.size(); ++f)
                row.values[f] = values[i].value(fields[f].name);
            table->insertRow(i, row);
        }
        table->endBulk();
    }
}

// Tests rely on these details: StdItems has three rows, the second item carries InsuranceGold 7,
// which accessThroughTheSeam looks for after an import, and Looks is given as a double because
// conversionStops later puts 1.5 there. Changing the number or order of the items means adapting
// those tests.
const QMap<QString, QList<QVariantMap>> smallServer = {
    {QStringLiteral("StdItems"),
        {{{"Idx", qint64(0)}, {"Name", QStringLiteral("木剑")}, {"Looks", 10.0}, {"Light", 1.0}},
            {{"Idx", qint64(1)}, {"Name", QStringLiteral("金创药")}, {"InsuranceGold", qint64(7)}},
            {{"Idx", qint64(2)}, {"Name", QStringLiteral("屠龙")}, {"StdMode", qint64(5)}}}},
    {QStringLiteral("Monster"), {{{"Name", QStringLiteral("鸡")}, {"Lvl", qint64(1)}}}},
    {QStringLiteral("Magic"), {{{"MagID", qint64(1)}, {"MagName", QStringLiteral("火球术")}}}},
};

/// The names, types and widths of `fields` are those of the engine's layout of `table`.
void compareLayout(const QList<Field> &fields, Engine engine, const QString &table)
{
    const QList<Field> layout = TableLayouts::paradoxFields(engine, table);
    // The sizes are compared first, since the loop indexes both lists with the same counter.
    QCOMPARE(fields.size(), layout.size());
    for (qsizetype i = 0; i < layout.size(); ++i) {
        QCOMPARE(fields[i].name, layout[i].name);
        QCOMPARE(fields[i].type, layout[i].type);
        QCOMPARE(fields[i].size, layout[i].size);
    }
}

/// Every field of `target` that `source` also has holds the source's value, as text, cut to the
/// width of a target Alpha field; the rows are the same in number and order.
void compareShared(const Table &source, const Table &target, const QString &table)
{
    QCOMPARE(target.rows.size(), source.rows.size());
    // Counts the fields found on both sides, so that the check at the end can tell a real
    // comparison from one where no name matched.
    int shared = 0;
    for (qsizetype t = 0; t < target.fields.size(); ++t) {
        const Field &to = target.fields[t];
        // Searches for the source field by name without regard to case, because the two layouts
        // may place a field at different positions. If no name matches, `s` ends at the number of
        // source fields and the target field is skipped.
        qsizetype s = 0;
        while (s < source.fields.size()
            && source.fields[s].name.compare(to.name, Qt::CaseInsensitive) != 0)
            ++s;
        if (s == source.fields.size())
            continue;
        ++shared;
        for (qsizetype r = 0; r < source.rows.size(); ++r) {
            // Values are compared as text because the same field can have different types on the
            // two sides, such as a Number in one and a Long in the other.
            QString expected = valueText(source.rows[r].values[s], source.fields[s].type);
            // The width of an Alpha field counts GBK bytes, not characters, and a Chinese
            // character takes two of them. The expected text is therefore encoded, cut and decoded
            // again before it is compared.
            if (to.type == FieldType::Alpha)
                expected
                    = Gbk::decode(ParadoxEncoder::cutToWidth(Gbk::encodeLossy(expected), to.size));
            const QString actual = valueText(target.rows[r].values[t], to.type);
            // The row number in the message starts at 1, so index 1 is told as row 2, in the same
            // way as the generator's own messages.
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("%1 row %2 field %3: '%4' instead of '%5'")
                                     .arg(table)
                                     .arg(r + 1)
                                     .arg(to.name, actual, expected)));
        }
    }
    // Without this, two layouts with no field name in common would pass without a single value
    // having been compared.
    QVERIFY2(shared > 0, qPrintable(table));
}

/// The statements stored for the tables of an SQLite file, by table name.
QMap<QString, QString> storedStatements(const QString &path)
{
    QMap<QString, QString> out;
    sqlite3 *db = nullptr;
    // Read-only mode keeps SQLite from creating the file when it is missing, so looking at a
    // result never makes one.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(
            db, "SELECT name, sql FROM sqlite_master WHERE type='table'", -1, &statement, nullptr);
        // If the statement could not be prepared the pointer stays null, the loop does not run,
        // and finalizing null does nothing.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            out.insert(QString::fromUtf8(
                           reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
                QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
        }
        sqlite3_finalize(statement);
    }
    // SQLite normally hands out a handle even when opening fails, and that handle must be closed
    // too, so this stands outside the success branch.
    sqlite3_close(db);
    return out;
}

/// Options for a generation in `server` whose source is its Paradox tables.
GenerationOptions optionsFor(
    const QString &server, Engine engine, StorageForm form, const QStringList &tables)
{
    // Leaves importExisting alone, so a test that wants rows copied has to set it. With these
    // options as they are, the generator makes empty tables.
    GenerationOptions options;
    options.serverDirectory = server;
    options.engine = engine;
    options.form = form;
    options.tables = tables;
    // The source settings describe what the editor has open and are separate from `form`, which is
    // the kind of database to generate. Tests with another source overwrite them.
    options.source.form = StorageForm::Paradox;
    options.source.databaseDirectory = server + QStringLiteral("/Mud2/DB/");
    return options;
}

/// A backup that copies the Paradox tables into a new folder under "Back", as the editor's does.
BackupFunction copyingBackup(const QString &server, QStringList *log = nullptr)
{
    // The server path is captured by value, but `log` is a bare pointer, so the list has to
    // outlive the returned function.
    return [server, log](const QString &prefix) -> Outcome<> {
        const QString db = server + QStringLiteral("/Mud2/DB");
        // The counter is shared by all backup functions of the process and is never reset, so two
        // backups with the same prefix cannot land in one folder. With the prefix 生成前_ the first
        // three are 生成前_1, 生成前_2 and 生成前_3. Tests must not rely on particular numbers, as earlier
        // tests may already have counted.
        static int count = 0;
        const QString folder = db + QStringLiteral("/Back/") + prefix + QString::number(++count);
        QDir().mkpath(folder);
        for (const char *name : {"Magic.DB", "Monster.DB", "StdItems.DB"})
            QFile::copy(db + u'/' + QLatin1String(name), folder + u'/' + QLatin1String(name));
        // The prefix is logged after the copies are made, so an entry means that the backup step
        // has run.
        if (log)
            *log << prefix;
        return Outcome<>::success();
    };
}

/// "done", or the kind of the failure by name.
QString endOf(const Outcome<GeneratedDatabase> &result)
{
    return result.ok() ? QStringLiteral("done") : kindName(result.kind());
}

/// The completion notice, or the failure's message.
QString textOf(const Outcome<GeneratedDatabase> &result)
{
    return result.ok() ? result.value().notice : result.message();
}

// The child prints these names and the parent sends them back in TARNEL_KILL_STEP, so they must be
// unique and contain no space, because the parent splits a report at its space.
const char *stepName(GenerationProgress::Step step)
{
    // The enum value is used directly as the index. The names must stay in the order of
    // GenerationProgress::Step, and a new step needs its name at the matching place.
    static const char *const names[] = {"TableCreated", "BackupMade", "RowCopied", "TableFilled",
        "CopyWritten", "CopyChecked", "LiveReleased", "LiveReplaced", "LiveReopened"};
    return names[int(step)];
}

/// What a child killed on Windows exits with (elsewhere it dies by a signal).
constexpr unsigned KilledExitCode = 77;

// The child process of the kill test: converts the tables of TARNEL_CHILD_SERVER and kills
// itself at the TARNEL_KILL_AT-th report of step TARNEL_KILL_STEP, as a power cut or a task
// manager would, without any clean-up. Without a step it runs through and prints every report.
int runChild()
{
    const QString server = qEnvironmentVariable("TARNEL_CHILD_SERVER");
    // An empty or unset step equals none of the names in stepName, so the run is then never
    // killed.
    const QByteArray killStep = qgetenv("TARNEL_KILL_STEP");
    const int killAt = qEnvironmentVariableIntValue("TARNEL_KILL_AT");
    // The server is already in the GEE layout and is converted into the same layout, so the parent
    // can expect the same fields before and after the replacement.
    GenerationOptions options = optionsFor(server, Engine::Gee, StorageForm::Paradox,
        {QStringLiteral("StdItems"), QStringLiteral("Magic")});
    options.importExisting = true;
    options.backup = copyingBackup(server);
    // This and `out` are captured by reference in the progress function, so they are declared
    // here, where they outlive the run.
    int seen = 0;
    QTextStream out(stdout);
    options.progress = [&](const GenerationProgress &progress) {
        // The report is printed before the kill, and Qt::endl flushes it. Otherwise the last lines
        // would die in the buffer, and the parent could not match the number of lines to the place
        // of the kill.
        out << stepName(progress.step) << ' ' << progress.table << Qt::endl;
        // The order of the two conditions matters: `seen` is raised only when the step name
        // matches. With LiveReplaced and 2, the first replaced table passes and the process dies
        // at the second.
        if (killStep == stepName(progress.step) && ++seen == killAt) {
#ifdef Q_OS_WIN
            TerminateProcess(GetCurrentProcess(), KilledExitCode);
#else
            ::kill(::getpid(), SIGKILL);
#endif
        }
    };
    // The exit code tells success from a reported failure. It is reached only if no kill happened
    // on the way.
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(std::move(options)).run();
    return result.ok() ? 0 : 1;
}

} // namespace

// Each test builds its own server in a temporary directory, so the tests do not depend on each
// other's files or order. The class is defined in a source file, so its moc output has to be
// included at the end of this file.
class TestDatabaseGenerator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paradoxLayouts_data();
    void paradoxLayouts();
    void paradoxTablesReplacedInTheEngineFolder();
    void sqliteStatements();
    void notGenerated_data();
    void notGenerated();
    void existingTargetsRefused();
    void sqliteSetIsWholeOrNothing_data();
    void sqliteSetIsWholeOrNothing();
    void importIntoSqlite_data();
    void importIntoSqlite();
    void accessThroughTheSeam();
    void accessDriverMissing_data();
    void accessDriverMissing();
#ifndef Q_OS_WIN
    void accessRefusedOffWindows();
#endif
    void conversion_data();
    void conversion();
    void conversionWithoutBackupKeepsTheLiveTable();
    void conversionRefused_data();
    void conversionRefused();
    void conversionStops_data();
    void conversionStops();
    void killedAtAnyStep();
};

void TestDatabaseGenerator::paradoxLayouts_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("fields");
    // The engine name forms part of the row name, which gives rows such as "Gee items" and "Gom
    // skills".
    for (const auto &[engine, name] :
        {std::pair(Engine::Gee, "Gee"), std::pair(Engine::Gom, "Gom")}) {
        // The field counts are written out here on purpose. compareLayout takes its expectation
        // from TableLayouts itself, so a field lost from that layout would be noticed only by
        // these numbers.
        const bool gee = engine == Engine::Gee;
        QTest::addRow("%s items", name) << int(engine) << "StdItems" << (gee ? 58 : 61);
        QTest::addRow("%s monsters", name) << int(engine) << "Monster" << (gee ? 24 : 22);
        QTest::addRow("%s skills", name) << int(engine) << "Magic" << (gee ? 46 : 44);
    }
}

// Generates one table without import and checks the notice, the engine folder, the list of created
// files and the stored layout. The table must be empty because importExisting is not set.
void TestDatabaseGenerator::paradoxLayouts()
{
    QFETCH(int, engine);
    QFETCH(QString, table);
    QFETCH(int, fields);
    QTemporaryDir server;
    // QTest data columns carry the engine as an int, so it is cast back to the enum wherever it is
    // used.
    const GenerationOptions options
        = optionsFor(server.path(), Engine(engine), StorageForm::Paradox, {table});
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QCOMPARE(textOf(result),
        Engine(engine) == Engine::Gee
            ? QStringLiteral("Gee引擎数据库生成完毕！,保存目录为程序Gee目录下")
            : QStringLiteral("Gom引擎数据库生成完毕！,保存目录为程序Gom目录下"));
    QVERIFY(result.ok());
    const QString folder = server.filePath(Engine(engine) == Engine::Gee ? "Gee" : "Gom");
    // Only the ticked table, and no validity-check file beside it.
    QCOMPARE(filesIn(folder), QStringList {table + QStringLiteral(".DB")});
    QCOMPARE(result.value().created, QStringList {folder + u'/' + table + QStringLiteral(".DB")});
    const Table stored = paradoxTable(folder + u'/' + table + QStringLiteral(".DB"));
    QCOMPARE(stored.fields.size(), fields);
    compareLayout(stored.fields, Engine(engine), table);
    QVERIFY(stored.rows.isEmpty());
}

// Paradox files already in the engine folder are overwritten, unlike the SQLite tables and Access
// files in existingTargetsRefused.
void TestDatabaseGenerator::paradoxTablesReplacedInTheEngineFolder()
{
    QTemporaryDir server;
    const QString folder = server.filePath(QStringLiteral("Gee"));
    QVERIFY(QDir().mkpath(folder));
    // The contents are not valid Paradox data, so the run can succeed only if it replaces the old
    // table without needing to read it. The .VAL file has to be gone afterwards.
    for (const char *name : {"Magic.DB", "Magic.VAL"}) {
        QFile file(folder + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left by another tool");
    }
    // The name is given in lower case, yet the file must come out as "Magic.DB", the spelling of
    // the layout.
    const GenerationOptions options
        = optionsFor(server.path(), Engine::Gee, StorageForm::Paradox, {QStringLiteral("magic")});
    QVERIFY(DatabaseGenerator(options).run().ok());
    // The second run has to give the same bytes as the first, so a generated table may not contain
    // anything that changes from run to run, such as a time.
    const QByteArray first = bytesOf(folder + QStringLiteral("/Magic.DB"));
    QVERIFY(DatabaseGenerator(options).run().ok());
    QCOMPARE(filesIn(folder), QStringList {QStringLiteral("Magic.DB")});
    QCOMPARE(bytesOf(folder + QStringLiteral("/Magic.DB")), first);
    QCOMPARE(paradoxTable(folder + QStringLiteral("/Magic.DB")).fields.size(), 46);
}

// One file takes all three tables. They are asked for in an order that differs from tableNames(),
// and the stored statements are compared with the layout's own.
void TestDatabaseGenerator::sqliteStatements()
{
    QTemporaryDir server;
    const GenerationOptions options = optionsFor(
        server.path(), Engine::Gee, StorageForm::Sqlite, {"Magic", "StdItems", "Monster"});
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY2(result.ok(), qPrintable(textOf(result)));
    QCOMPARE(textOf(result),
        QStringLiteral("Gee引擎SQLite数据库生成完毕！,保存目录为版本根目录下Gee目录"));
    const QString path = server.filePath(QStringLiteral("Gee/GEEM2.DB"));
    QCOMPARE(result.value().created, QStringList {path});
    const QMap<QString, QString> stored = storedStatements(path);
    QCOMPARE(stored.keys(), (QStringList {"Magic", "Monster", "StdItems"}));
    for (const QString &table : TableLayouts::tableNames()) {
        // SQLite keeps the statement as written, with only its first two words in capitals.
        QString expected = TableLayouts::createStatement(Engine::Gee, table);
        // "Create table" and "CREATE TABLE" are both 12 characters long, so replacing the first 12
        // changes just the capitals and leaves the rest of the statement for an exact comparison.
        expected.replace(0, 12, QStringLiteral("CREATE TABLE"));
        QCOMPARE(stored.value(table), expected);
    }
}

void TestDatabaseGenerator::notGenerated_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("serverExists");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    const QString unsupported = QStringLiteral("Unsupported");
    QTest::newRow("Gee in Access") << int(Engine::Gee) << int(StorageForm::Access) << true
                                   << unsupported << "该引擎不支持此类数据库";
    QTest::newRow("Gom in SQLite") << int(Engine::Gom) << int(StorageForm::Sqlite) << true
                                   << unsupported << "该引擎不支持此类数据库";
    QTest::newRow("no server directory") << int(Engine::Gee) << int(StorageForm::Paradox) << false
                                         << QStringLiteral("Missing") << "版本目录不存在，无法生成";
}

// Covers requests that are turned down before any file is written: two pairs of engine and
// database form that do not go together, and a server directory that does not exist.
void TestDatabaseGenerator::notGenerated()
{
    QFETCH(int, engine);
    QFETCH(int, form);
    QFETCH(bool, serverExists);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The path "gone" is never created, so the last check also proves that the generator does not
    // make the server directory itself.
    const QString server = serverExists ? dir.path() : dir.filePath(QStringLiteral("gone"));
    GenerationOptions options = optionsFor(server, Engine(engine), StorageForm(form), {"StdItems"});
    // Import is switched on so that the refusal is seen to come first. No source tables exist
    // here, and the expected message is still the one about the engine or the directory.
    options.importExisting = true;
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QCOMPARE(endOf(result), end);
    QCOMPARE(textOf(result), message);
    // Only the missing server directory is a notice; the other refusals are told in a box.
    QCOMPARE(DatabaseGenerator::isMissingServer(result.failure()), end == QLatin1String("Missing"));
    // Nothing may be left behind, not even an empty engine folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});
}

// For SQLite, what counts is whether a requested table is already in the file, and other tables
// may be there. For Access, an existing file is refused as a whole.
void TestDatabaseGenerator::existingTargetsRefused()
{
    QTemporaryDir server;
    const QString gee = server.filePath(QStringLiteral("Gee"));
    QVERIFY(QDir().mkpath(gee));
    {
        // The inner block ends the use of the database file before its bytes are read for the
        // later comparison.
        auto file = openSqliteFile(gee + QStringLiteral("/GEEM2.DB"), true);
        file->execute(QStringLiteral("Create table Monster(Name string(30))"));
    }
    const QByteArray sqliteBefore = bytesOf(gee + QStringLiteral("/GEEM2.DB"));
    // Monster exists and StdItems does not. The run must refuse both, so the file has to keep its
    // exact bytes and not gain a StdItems table.
    Outcome<GeneratedDatabase> result = DatabaseGenerator(
        optionsFor(server.path(), Engine::Gee, StorageForm::Sqlite, {"StdItems", "Monster"}))
                                            .run();
    QCOMPARE(endOf(result), QStringLiteral("General"));
    QVERIFY2(textOf(result).contains(QStringLiteral("Monster")), qPrintable(textOf(result)));
    QCOMPARE(bytesOf(gee + QStringLiteral("/GEEM2.DB")), sqliteBefore);
    QCOMPARE(storedStatements(gee + QStringLiteral("/GEEM2.DB")).keys(), QStringList {"Monster"});

    // A file without those tables takes them.
    result
        = DatabaseGenerator(optionsFor(server.path(), Engine::Gee, StorageForm::Sqlite, {"Magic"}))
              .run();
    QVERIFY2(result.ok(), qPrintable(textOf(result)));
    QCOMPARE(storedStatements(gee + QStringLiteral("/GEEM2.DB")).keys(),
        (QStringList {"Magic", "Monster"}));

    const QString gom = server.filePath(QStringLiteral("Gom"));
    QVERIFY(QDir().mkpath(gom));
    QFile mdb(gom + QStringLiteral("/HeroDB.MDB"));
    QVERIFY(mdb.open(QIODevice::WriteOnly));
    mdb.write("an older file");
    mdb.close();
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gom, StorageForm::Access, {"Magic"});
    // Shows whether the generator got as far as creating the file. It must stay false, since the
    // existing HeroDB.MDB has to be noticed before the create function is called.
    bool created = false;
    options.createAccessFile = [&created](const QString &path) {
        created = true;
        return openSqliteFile(path, true);
    };
    result = DatabaseGenerator(options).run();
    QCOMPARE(endOf(result), QStringLiteral("General"));
    QVERIFY2(textOf(result).contains(QStringLiteral("HeroDB.MDB")), qPrintable(textOf(result)));
    QVERIFY(!created);
    QCOMPARE(bytesOf(gom + QStringLiteral("/HeroDB.MDB")), QByteArray("an older file"));
}

void TestDatabaseGenerator::sqliteSetIsWholeOrNothing_data()
{
    QTest::addColumn<bool>("fileExisted");
    QTest::newRow("new file") << false;
    QTest::newRow("file with another table") << true;
}

// A value that does not fit in one table must undo the whole run: a new file disappears with its
// folder, while an older file keeps just the table it had.
void TestDatabaseGenerator::sqliteSetIsWholeOrNothing()
{
    QFETCH(bool, fileExisted);
    QTemporaryDir server;
    QMap<QString, QList<QVariantMap>> rows = smallServer;
    // A monster level of 2.5 has no place in the "integer" column of the SQLite layout.
    rows[QStringLiteral("Monster")].append({{"Name", QStringLiteral("鹿")}, {"Lvl", qint64(2)}});
    makeServer(server.path(), rows);
    const QString db = server.filePath(QStringLiteral("Mud2/DB/"));
    {
        // The source's Lvl is a Number field here, so it can hold the fraction.
        QList<Field> fields = TableLayouts::paradoxFields(Engine::Gee, QStringLiteral("Monster"));
        fields[4].type = FieldType::Number;
        Paradox::createTable(db + QStringLiteral("Monster.DB"), QStringLiteral("Monster"), fields);
        auto monster = Paradox::openTable(db + QStringLiteral("Monster.DB"));
        for (int i = 0; i < 2; ++i) {
            Row row {QList<QVariant>(fields.size()), 0};
            row.values[0] = i == 0 ? QStringLiteral("鸡") : QStringLiteral("鹿");
            // The first row fits and the second does not, so the failure comes after a row that
            // could be stored, and the message has to name row 2, field Lvl and value 2.5.
            row.values[4] = i == 0 ? 1.0 : 2.5;
            monster->insertRow(i, row);
        }
    }
    const QString path = server.filePath(QStringLiteral("Gee/GEEM2.DB"));
    if (fileExisted) {
        QVERIFY(QDir().mkpath(server.filePath(QStringLiteral("Gee"))));
        // The database object is a temporary and is gone at the end of this statement, before the
        // generator opens the same file.
        openSqliteFile(path, true)->execute(QStringLiteral("Create table Notes(Text string(30))"));
    }
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gee, StorageForm::Sqlite, TableLayouts::tableNames());
    options.importExisting = true;
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QCOMPARE(endOf(result), QStringLiteral("InvalidValue"));
    for (const char *part : {"Monster", "第 2 行", "Lvl", "2.5"})
        QVERIFY2(textOf(result).contains(QString::fromUtf8(part)), qPrintable(textOf(result)));
    // Either only the earlier Notes table remains or the file is gone. None of the requested
    // tables may survive on its own.
    if (fileExisted)
        QCOMPARE(storedStatements(path).keys(), QStringList {"Notes"});
    else
        QVERIFY(!QFile::exists(path));
    // The engine folder this run made goes with the file.
    QCOMPARE(QFileInfo::exists(server.filePath(QStringLiteral("Gee"))), fileExisted);
}

void TestDatabaseGenerator::importIntoSqlite_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("sourceForm");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("GEE Paradox tables") << "gee-server" << int(StorageForm::Paradox) << "";
    QTest::newRow("GEE SQLite file") << "gee-server" << int(StorageForm::Sqlite) << "GEEM2.db";
    QTest::newRow("GOM Access file") << "gom-server" << int(StorageForm::Access) << "HeroDB.MDB";
}

// Imports real server files of each source form into the GEE SQLite layout and compares the result
// with the source field by field. The source folder must not change by a single byte.
void TestDatabaseGenerator::importIntoSqlite()
{
    QFETCH(QString, fixture);
    QFETCH(int, sourceForm);
    QFETCH(QString, fileName);
    if (!QDir(FixturesDir + u'/' + fixture).exists())
        QSKIP("the real server files are not beside the project");
    QTemporaryDir server;
    copyFixture(fixture, server.path());
    const QString live = server.filePath(QStringLiteral("Mud2/DB"));
    if (sourceForm == int(StorageForm::Access)) {
        // On Windows the Access file is read through Microsoft's ODBC driver, which Wine lacks.
        try {
            // A trial opening that decides between running and skipping. The result is dropped,
            // because the generator opens the file again by itself.
            openAccessFile(live + u'/' + fileName);
        } catch (const ToolkitError &error) {
            QSKIP(qPrintable(
                QStringLiteral("the Access file cannot be read here: ") + error.message()));
        }
    }
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gee, StorageForm::Sqlite, TableLayouts::tableNames());
    options.importExisting = true;
    options.source.form = StorageForm(sourceForm);
    // The data row gives one file name without saying which form it belongs to, so it goes into
    // both options. For the Paradox row it is empty and the default names remain.
    if (!fileName.isEmpty()) {
        options.source.accessFileName = fileName;
        options.source.sqliteFileName = fileName;
    }
    // Taken after the fixture is copied and before the run, so it covers every visible file of the
    // database folder and not just the source that was chosen.
    QMap<QString, QByteArray> before;
    for (const QString &name : filesIn(live))
        before[name] = bytesOf(live + u'/' + name);

    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY2(result.ok(), qPrintable(textOf(result)));

    const auto sourceDb = StorageForms::open(StorageForm(sourceForm), live + u'/',
        options.source.accessFileName, options.source.sqliteFileName);
    // The GEE fixture holds both Paradox tables and an SQLite file. This makes sure that the
    // comparison below reads the form under test and not the other one.
    QCOMPARE(sourceDb.form, StorageForm(sourceForm));
    auto target = openSqliteFile(server.filePath(QStringLiteral("Gee/GEEM2.DB")));
    for (const QString &table : TableLayouts::tableNames()) {
        const Table source = readTable(*StorageForms::openTable(sourceDb, table));
        // An empty source would let compareShared pass without looking at a value.
        QVERIFY(!source.rows.isEmpty());
        compareShared(source, readTable(*target->openTable(table)), table);
    }
    // Checked last, so reading the source for the comparison is covered as well as the generation.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(bytesOf(live + u'/' + it.key()), it.value());
}

// Replaces the create function so that the Access path of the generator can be tested without the
// Access driver: the folder and file name, the notice, the GOM statements and the imported rows.
void TestDatabaseGenerator::accessThroughTheSeam()
{
    QTemporaryDir server;
    makeServer(server.path(), smallServer);
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gom, StorageForm::Access, {"StdItems", "Magic"});
    options.importExisting = true;
    QStringList made;
    // The stand-in for the driver's create function makes an SQLite file, which takes the same
    // statements and rows through the same interface.
    options.createAccessFile = [&made](const QString &path) {
        made << path;
        return openSqliteFile(path, true);
    };
    Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY2(result.ok(), qPrintable(textOf(result)));
    QCOMPARE(textOf(result),
        QStringLiteral("Gom引擎Access数据库生成完毕！,保存目录为版本根目录下Gom目录"));
    const QString path = server.filePath(QStringLiteral("Gom/HeroDB.MDB"));
    // The create function must have been called exactly once, with the final path in the engine
    // folder.
    QCOMPARE(made, QStringList {path});
    const QMap<QString, QString> stored = storedStatements(path);
    QCOMPARE(stored.keys(), (QStringList {"Magic", "StdItems"}));
    // QString::replace changes the string in place, so it is held in a variable that is not const.
    QString expected = TableLayouts::createStatement(Engine::Gom, QStringLiteral("StdItems"));
    QCOMPARE(stored.value(QStringLiteral("StdItems")),
        expected.replace(0, 12, QStringLiteral("CREATE TABLE")));
    auto file = openSqliteFile(path);
    const Table items = readTable(*file->openTable(QStringLiteral("StdItems")));
    compareShared(paradoxTable(server.filePath(QStringLiteral("Mud2/DB/StdItems.DB"))), items,
        QStringLiteral("StdItems"));
    // GOM's own fields stay empty; GEE's insurance gold arrives by name in its other place.
    QVERIFY(!items.rows[0].values[28].isValid()); // Job
    QCOMPARE(items.rows[1].values[59].toLongLong(), 7); // InsuranceGold
}

void TestDatabaseGenerator::accessDriverMissing_data()
{
    QTest::addColumn<bool>("folderExisted");
    QTest::newRow("no Gom folder before") << false;
    QTest::newRow("Gom folder with a file of its own") << true;
}

// When the create function fails, the generator must remove the engine folder if it made it, but
// leave a folder that was there before together with its files.
void TestDatabaseGenerator::accessDriverMissing()
{
    QFETCH(bool, folderExisted);
    QTemporaryDir server;
    makeServer(server.path(), smallServer);
    const QString gom = server.filePath(QStringLiteral("Gom"));
    if (folderExisted) {
        QVERIFY(QDir().mkpath(gom));
        QFile notes(gom + QStringLiteral("/notes.txt"));
        // Opening for writing is enough to create the file. It stays empty, because only its
        // presence is checked later.
        QVERIFY(notes.open(QIODevice::WriteOnly));
    }
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gom, StorageForm::Access, {"StdItems"});
    // A Windows without either Access driver: the create function refuses once the folder is made.
    bool folderMade = false;
    options.createAccessFile = [&folderMade](const QString &path) -> std::shared_ptr<DatabaseFile> {
        folderMade = QFileInfo(QFileInfo(path).absolutePath()).isDir();
        throw ToolkitError(AccessDrivers::notInstalled(QStringLiteral("建立"), path),
            ToolkitError::Kind::Unsupported);
    };
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY(folderMade);
    QCOMPARE(endOf(result), QStringLiteral("Unsupported"));
    // The message has to name the drivers, so that the user learns what to install. The second
    // name in the list is taken as the sample.
    QVERIFY2(textOf(result).contains(AccessDrivers::names().at(1)), qPrintable(textOf(result)));
    QCOMPARE(QFileInfo::exists(gom), folderExisted);
    if (folderExisted)
        QCOMPARE(filesIn(gom), QStringList {"notes.txt"});
}

#ifndef Q_OS_WIN
// No create function is set, so the generator's own one is used, and off Windows it must refuse
// and leave the server directory empty.
void TestDatabaseGenerator::accessRefusedOffWindows()
{
    QTemporaryDir server;
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(
        optionsFor(server.path(), Engine::Gom, StorageForm::Access, {"StdItems"}))
                                                  .run();
    QCOMPARE(endOf(result), QStringLiteral("Unsupported"));
    QVERIFY2(textOf(result).contains(QStringLiteral("Access")), qPrintable(textOf(result)));
    QCOMPARE(
        QDir(server.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});
}
#endif

void TestDatabaseGenerator::conversion_data()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("GEE tables into the GEE layout") << int(Engine::Gee);
    QTest::newRow("GEE tables into the GOM layout") << int(Engine::Gom);
}

// Converts the live tables in full and checks the order of the callbacks, the new layout, the
// values carried over, the copies in the engine folder and the backups.
void TestDatabaseGenerator::conversion()
{
    QFETCH(int, engine);
    if (!QDir(FixturesDir + QStringLiteral("/gee-server")).exists())
        QSKIP("the real server files are not beside the project");
    QTemporaryDir server;
    copyFixture(QStringLiteral("gee-server"), server.path());
    const QString live = server.filePath(QStringLiteral("Mud2/DB/"));
    // The old tables are read into memory now, because the run replaces these very files.
    QMap<QString, Table> before;
    for (const QString &table : TableLayouts::tableNames())
        before[table] = paradoxTable(live + table + QStringLiteral(".DB"));

    GenerationOptions options = optionsFor(
        server.path(), Engine(engine), StorageForm::Paradox, TableLayouts::tableNames());
    options.importExisting = true;
    QStringList log;
    const BackupFunction backup = copyingBackup(server.path(), &log);
    // Wraps the copying backup, so one backup leaves two log entries: "backup" when it is called,
    // then the prefix once the copies are made.
    options.backup = [&](const QString &prefix) {
        log << QStringLiteral("backup");
        return backup(prefix);
    };
    options.releaseTable = [&](const QString &table) { log << QStringLiteral("release ") + table; };
    options.reopenTable = [&](const QString &table) {
        log << QStringLiteral("reopen ") + table;
        // The live file is the new table now.
        QCOMPARE(paradoxTable(live + table + QStringLiteral(".DB")).fields.size(),
            TableLayouts::paradoxFields(Engine(engine), table).size());
    };
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY2(result.ok(), qPrintable(textOf(result)));
    // The tables are handled one after another: backup, release, replacement and reopening are
    // finished for one before the next begins. A failure halfway therefore leaves later tables
    // untouched. The list also fixes the order StdItems, Monster, Magic.
    QCOMPARE(log,
        (QStringList {"backup", "生成前_", "release StdItems", "reopen StdItems", "backup",
            "生成前_", "release Monster", "reopen Monster", "backup", "生成前_", "release Magic",
            "reopen Magic"}));

    const QString folder = DatabaseGenerator::targetFolder(server.path(), Engine(engine));
    for (const QString &table : TableLayouts::tableNames()) {
        const QString livePath = live + table + QStringLiteral(".DB");
        const Table now = paradoxTable(livePath);
        compareLayout(now.fields, Engine(engine), table);
        compareShared(before[table], now, table);
        // The filled table stays in the engine's folder as well.
        QCOMPARE(bytesOf(folder + u'/' + table + QStringLiteral(".DB")), bytesOf(livePath));
        // The pending copy beside the live table must be gone once the replacement is complete.
        QVERIFY(!QFile::exists(TableReplacer::pendingPath(livePath)));
    }
    QCOMPARE(result.value().replaced.size(), 3);
    // The backups hold the tables as they were.
    const QStringList backups
        = QDir(live + QStringLiteral("Back")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(backups.size(), 3);
    // Folder names sort as text, so the first one is not necessarily the earliest backup. The row
    // count holds for any of the three, since a conversion keeps the number of rows.
    QCOMPARE(paradoxTable(
                 live + QStringLiteral("Back/") + backups.first() + QStringLiteral("/StdItems.DB"))
                 .rows.size(),
        before[QStringLiteral("StdItems")].rows.size());
}

// With backupFirst off, the conversion fills a table in the engine folder and stops there. The
// live table is not replaced, so neither a backup nor a release is asked for.
void TestDatabaseGenerator::conversionWithoutBackupKeepsTheLiveTable()
{
    QTemporaryDir server;
    makeServer(server.path(), smallServer);
    const QString live = server.filePath(QStringLiteral("Mud2/DB/StdItems.DB"));
    const QByteArray before = bytesOf(live);
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gom, StorageForm::Paradox, {"StdItems"});
    options.importExisting = true;
    options.backupFirst = false;
    bool touched = false;
    // A working backup function is supplied on purpose, so that backupFirst alone decides whether
    // it is called.
    options.backup = [&touched](const QString &) -> Outcome<> {
        touched = true;
        return Outcome<>::success();
    };
    options.releaseTable = [&touched](const QString &) { touched = true; };
    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY2(result.ok(), qPrintable(textOf(result)));
    QVERIFY(!touched);
    QCOMPARE(bytesOf(live), before);
    const Table copy = paradoxTable(server.filePath(QStringLiteral("Gom/StdItems.DB")));
    compareShared(paradoxTable(live), copy, QStringLiteral("StdItems"));
    // 61 is the number of StdItems fields in the GOM layout, against 58 in the GEE source.
    QCOMPARE(copy.fields.size(), 61);
}

// Each row names one obstacle and a text that the refusal must contain, so the user learns which
// file or condition stands in the way.
void TestDatabaseGenerator::conversionRefused_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("editor on SQLite") << "sqlite"
                                      << "Paradox";
    QTest::newRow("nothing open") << "none"
                                  << "Paradox";
    QTest::newRow("index beside the table") << "index"
                                            << "Monster.PX";
    QTest::newRow("memo beside the table") << "memo"
                                           << "Magic.MB";
    QTest::newRow("no backup to make") << "no backup"
                                       << "备份";
    QTest::newRow("live table missing") << "missing"
                                        << "Magic.DB";
}

// The obstacles must be found before the first write. Some concern only Monster or Magic, and
// still no engine folder may appear, so the tables have to be checked before the first of them is
// converted.
void TestDatabaseGenerator::conversionRefused()
{
    QFETCH(QString, situation);
    QFETCH(QString, mentions);
    QTemporaryDir server;
    makeServer(server.path(), smallServer);
    const QString db = server.filePath(QStringLiteral("Mud2/DB/"));
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gee, StorageForm::Paradox, TableLayouts::tableNames());
    options.importExisting = true;
    options.backup = copyingBackup(server.path());
    if (situation == QLatin1String("sqlite"))
        options.source.form = StorageForm::Sqlite;
    else if (situation == QLatin1String("none"))
        options.source.form.reset();
    else if (situation == QLatin1String("index") || situation == QLatin1String("memo")) {
        // The file is created empty. Its presence beside the table is what must cause the refusal,
        // not its contents.
        QFile file(db + (situation == QLatin1String("index") ? "Monster.PX" : "Magic.MB"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (situation == QLatin1String("no backup"))
        options.backup = {};
    else
        QVERIFY(QFile::remove(db + QStringLiteral("Magic.DB")));
    // Taken after the obstacle is in place, so an added index file or a removed Magic.DB counts as
    // part of the state that must be kept.
    QMap<QString, QByteArray> before;
    for (const QString &name : filesIn(db))
        before[name] = bytesOf(db + name);

    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY(!result.ok());
    QVERIFY2(textOf(result).contains(mentions), qPrintable(textOf(result)));
    QVERIFY(!QFileInfo::exists(server.filePath(QStringLiteral("Gee"))));
    QCOMPARE(filesIn(db), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(bytesOf(db + it.key()), it.value());
}

void TestDatabaseGenerator::conversionStops_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("backup failed") << "backup" << QStringList {"备份失败", "disk full"};
    QTest::newRow("value that cannot be stored")
        << "value" << QStringList {"StdItems", "第 2 行", "Looks", "1.5"};
    QTest::newRow("live table written meanwhile") << "writer" << QStringList {"StdItems.DB"};
}

// Unlike conversionRefused, these runs fail after work on the first table has begun. The live
// tables must then still be in their old form, and the next table must not have been started.
void TestDatabaseGenerator::conversionStops()
{
    QFETCH(QString, cause);
    QFETCH(QStringList, mentions);
    QTemporaryDir server;
    QMap<QString, QList<QVariantMap>> rows = smallServer;
    // List index 1 is the second item, which is why the message must name row 2. The GEE source
    // can hold 1.5, so the failure comes only when the value is written to the GOM table.
    if (cause == QLatin1String("value"))
        rows[QStringLiteral("StdItems")][1][QStringLiteral("Looks")] = 1.5; // GOM's Looks is Long
    makeServer(server.path(), rows);
    const QString db = server.filePath(QStringLiteral("Mud2/DB/"));
    GenerationOptions options
        = optionsFor(server.path(), Engine::Gom, StorageForm::Paradox, {"StdItems", "Magic"});
    options.importExisting = true;
    options.backup = copyingBackup(server.path());
    if (cause == QLatin1String("backup"))
        options.backup = [](const QString &) {
            return Outcome<>::failed(ToolkitError::Kind::General, QStringLiteral("disk full"));
        };
    if (cause == QLatin1String("writer")) {
        // Another program adds an item after the rows were read.
        options.progress = [&db](const GenerationProgress &progress) {
            // TableFilled comes after the rows were read and before the live table is replaced.
            // The run stops at StdItems, so this adds one row and not a second one for Magic.
            if (progress.step != GenerationProgress::Step::TableFilled)
                return;
            auto table = Paradox::openTable(db + QStringLiteral("StdItems.DB"));
            Row row {QList<QVariant>(table->fields().size()), 0};
            // Index 1 is the Name field of the GEE item layout.
            row.values[1] = QStringLiteral("新物品");
            table->readAll();
            // Row indexes start at 0 and the table holds three items, so index 3 appends a fourth.
            table->insertRow(3, row);
        };
    }
    bool released = false;
    options.releaseTable = [&released](const QString &) { released = true; };
    const QByteArray skills = bytesOf(db + QStringLiteral("Magic.DB"));

    const Outcome<GeneratedDatabase> result = DatabaseGenerator(options).run();
    QVERIFY(!result.ok());
    for (const QString &part : mentions)
        QVERIFY2(textOf(result).contains(part), qPrintable(textOf(result)));
    // In all three cases the run has to stop before it asks the editor to let go of the table, so
    // the editor never loses a table that is not going to be replaced.
    QVERIFY(!released);
    const Table items = paradoxTable(db + QStringLiteral("StdItems.DB"));
    // 58 fields show that the live table still has the GEE layout. A replaced one would have 61.
    QCOMPARE(items.fields.size(), 58);
    // The row of the other program must survive. Replacing the table with the copy made from three
    // rows would have lost it.
    QCOMPARE(items.rows.size(), cause == QLatin1String("writer") ? 4 : 3);
    QVERIFY(!QFile::exists(TableReplacer::pendingPath(db + QStringLiteral("StdItems.DB"))));
    // The tables after the one that stopped are not made, and the open ones not touched.
    QCOMPARE(filesIn(server.filePath(QStringLiteral("Gom"))), QStringList {"StdItems.DB"});
    QCOMPARE(bytesOf(db + QStringLiteral("Magic.DB")), skills);
}

// Runs the conversion in child processes and kills them at one step after another. After each
// kill, a live table must be either the old file byte for byte or the complete new one, never
// something in between.
void TestDatabaseGenerator::killedAtAnyStep()
{
    if (!QDir(FixturesDir + QStringLiteral("/gee-server")).exists())
        QSKIP("the real server files are not beside the project");
    // The child is this same executable. TARNEL_CHILD_SERVER makes main run the conversion in
    // place of the tests.
    const QString program = QCoreApplication::applicationFilePath();
    const auto runChildAt = [&program](const QString &server, const QString &step, int at) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNEL_CHILD_SERVER"), server);
        env.insert(QStringLiteral("TARNEL_KILL_STEP"), step);
        env.insert(QStringLiteral("TARNEL_KILL_AT"), QString::number(at));
        child.setProcessEnvironment(env);
        child.start(program, {});
        child.waitForFinished(120000);
        // SIGKILL shows up as a crash exit, whereas TerminateProcess looks like a normal exit with
        // the chosen code, so both have to be checked.
        const bool killed
            = child.exitStatus() == QProcess::CrashExit || child.exitCode() == int(KilledExitCode);
        return std::pair(killed,
            // Windows consoles end lines with CR LF.
            QString::fromUtf8(child.readAllStandardOutput())
                .remove(u'\r')
                .split(u'\n', Qt::SkipEmptyParts));
    };

    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original"));
    copyFixture(QStringLiteral("gee-server"), original);
    const QString live = QStringLiteral("/Mud2/DB/");
    QMap<QString, QByteArray> oldBytes;
    QMap<QString, Table> oldTables;
    for (const QString &table : {QStringLiteral("StdItems"), QStringLiteral("Magic")}) {
        oldBytes[table] = bytesOf(original + live + table + QStringLiteral(".DB"));
        oldTables[table] = paradoxTable(original + live + table + QStringLiteral(".DB"));
    }

    // A run to the end tells every report in order.
    const QString whole = dir.filePath(QStringLiteral("whole"));
    copyFixture(QStringLiteral("gee-server"), whole);
    // This run without a kill supplies the list of steps for the loop below, so a step added to
    // the generator is tested without a change here.
    const auto [crashed, reports] = runChildAt(whole, QString(), 0);
    QVERIFY(!crashed);
    QVERIFY(reports.contains(QStringLiteral("LiveReopened Magic")));

    // Kill the run at every step but most row copies (only the first and last of a table).
    QMap<QString, int> occurrence;
    int runs = 0;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const QStringList parts = reports[i].split(u' ');
        const QString step = parts.value(0);
        // Counted before the skip below. If skipped row copies were left out, the number for a
        // later RowCopied would be too low and the child would die too early.
        const int at = ++occurrence[step];
        // QList::value gives an empty string for an index outside the list, so the neighbours of
        // the first and last report can be asked for without a range check.
        const auto isRow = [&reports](qsizetype k) {
            return reports.value(k).startsWith(QLatin1String("RowCopied"));
        };
        // A row copy is skipped only when the reports before and after it are row copies too. That
        // leaves the two ends of a run of rows and saves one process per row in between.
        if (isRow(i) && isRow(i - 1) && isRow(i + 1))
            continue;
        // Every kill starts from a fresh copy of the server, so no run sees what an earlier one
        // left.
        const QString server = dir.filePath(QStringLiteral("run%1").arg(i));
        copyFixture(QStringLiteral("gee-server"), server);
        const auto [killed, seen] = runChildAt(server, step, at);
        QVERIFY2(killed, qPrintable(reports[i]));
        // The child prints a report before it dies at it, so a kill at index i must give i + 1
        // lines. This also shows that the run followed the same sequence as the complete one.
        QCOMPARE(seen.size(), i + 1);
        ++runs;
        for (const QString &table : oldBytes.keys()) {
            // The live table is replaced from the moment its rename was reported.
            const bool replaced
                = reports.mid(0, i + 1).contains(QStringLiteral("LiveReplaced ") + table);
            const QString path = server + live + table + QStringLiteral(".DB");
            if (!replaced) {
                QVERIFY2(bytesOf(path) == oldBytes[table],
                    qPrintable(reports[i] + QStringLiteral(": ") + table));
                continue;
            }
            // Opening and reading the whole table shows that the replacement is complete, and the
            // comparison with the old rows shows that no value was lost.
            const Table now = paradoxTable(path);
            compareLayout(now.fields, Engine::Gee, table);
            compareShared(oldTables[table], now, table);
        }
    }
    // A lower bound of eight kills for each of the two tables, so the loop cannot pass by testing
    // next to nothing if reports go missing.
    QVERIFY(runs >= 16);

    // A run killed with its copy beside the live table leaves nothing in the way of the next,
    // which removes the copy; no temporary file of either run is left.
    const QString again = dir.filePath(QStringLiteral("again"));
    copyFixture(QStringLiteral("gee-server"), again);
    // A temporary file may have a name that starts with a dot, which Unix treats as hidden, so
    // hidden files have to be listed explicitly.
    const auto leftovers = [&] {
        return QDir(again + live)
            .entryList({QStringLiteral("*.converting"), QStringLiteral(".tarnel-*")},
                QDir::Files | QDir::Hidden);
    };
    // The first CopyWritten belongs to StdItems, the first table asked for. The copy is then
    // beside the live table but has not yet taken its place.
    QVERIFY(runChildAt(again, QStringLiteral("CopyWritten"), 1).first);
    const QStringList killedCopy = leftovers();
    QCOMPARE(killedCopy.size(), 1);
    QVERIFY2(killedCopy.first().startsWith(QLatin1String("StdItems.DB.")),
        qPrintable(killedCopy.first()));
    // The second run uses the same server folder, with the abandoned copy still in it, and is
    // allowed to finish.
    QVERIFY(!runChildAt(again, QString(), 0).first);
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(paradoxTable(again + live + QStringLiteral("StdItems.DB")).fields.size(), 58);
}

// Written by hand in place of QTEST_MAIN, because the program has two roles: the test runner, and
// the child that killedAtAnyStep starts.
int main(int argc, char *argv[])
{
    // Created before the roles part. The conversion runs under it in the child, and the runner
    // needs it for applicationFilePath.
    QCoreApplication app(argc, argv);
    // The variable must not be set in the environment of a normal test run, or the program would
    // convert tables there and run no tests.
    if (qEnvironmentVariableIsSet("TARNEL_CHILD_SERVER"))
        return runChild();
    TestDatabaseGenerator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_databasegenerator.moc"
