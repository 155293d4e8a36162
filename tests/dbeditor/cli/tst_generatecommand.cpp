// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "clirun.h"

#include "data/databasefile.h"
#include "data/paradox/paradoxtable.h"
#include "exchange/tablelayouts.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>

namespace {

// Runs the `generate` command and checks its exit code, its two output streams and the table files
// it leaves behind. Most cases go through `generate`, which puts the command name before the
// options and calls `cli` inside the test process; the last test starts the built program instead.
// Tests that need existing data first let `makeServer` fill a temporary folder with GEE Paradox
// tables, then compare row counts, field counts or raw bytes after the run. Exit 2 stands for a
// bad command line, 1 for a refusal and 0 for success.
CliRun generate(const QStringList &options)
{
    return cli(QStringList {QStringLiteral("generate")} + options);
}

/// A server whose GEE Paradox tables hold three items, one monster and one skill.
void makeServer(const QString &server)
{
    const QString db = server + QStringLiteral("/Mud2/DB/");
    QVERIFY(QDir().mkpath(db));
    // Builds a table for each name the layouts know, so a test may convert any of them without
    // preparing it.
    for (const QString &name : TableLayouts::tableNames()) {
        const QString path = db + name + QStringLiteral(".DB");
        TableLayouts::createParadoxTable(Engine::Gee, name, path);
        auto table = Paradox::openTable(path);
        // StdItems gets three rows and the others one, so a copied StdItems can be told from the
        // rest by its count.
        const int count = name == QLatin1String("StdItems") ? 3 : 1;
        for (int i = 0; i < count; ++i) {
            // A row needs one value per field; they start as invalid QVariants, and just the name
            // is filled in below.
            Row row {QList<QVariant>(table->fields().size()), 0};
            // The name is column 0 in Monster and column 1 in the other tables, so StdItems gets
            // 名0, 名1 and 名2 in its second column.
            row.values[name == QLatin1String("Monster") ? 0 : 1] = QStringLiteral("名%1").arg(i);
            table->insertRow(i, row);
        }
    }
}

// Opens the file anew, so the count comes from what was stored and not from an object the test
// still holds.
int rowsIn(const QString &path)
{
    return int(Paradox::openTable(path)->readAll().size());
}

} // namespace

// The slots share no members; those that touch files make their own temporary folder, so a single
// slot can be run alone.
class TestGenerateCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void refused_data();
    void refused();
    void generates();
    void convertsIntoTheEngineFolder();
    void convertsAndReplacesAfterTheBackup();
    void executable();
};

void TestGenerateCommand::usage_data()
{
    QTest::addColumn<QStringList>("options");
    // Complete but for --tables, so a row built on it fails for what it adds or for the missing
    // table list.
    const QStringList base = {"--dir", "D:/MirServer", "--engine", "gee", "--form", "paradox"};
    QTest::newRow("nothing") << QStringList {};
    QTest::newRow("no tables") << base;
    QTest::newRow("unknown engine")
        << QStringList {"--dir", "x", "--engine", "hge", "--form", "paradox", "--tables", "Magic"};
    QTest::newRow("unknown form") << QStringList {
        "--dir", "x", "--engine", "gee", "--form", "excel", "--tables", "Magic"};
    // One known name in the list does not help: the unknown Drops beside StdItems makes the whole
    // command line wrong.
    QTest::newRow("unknown table") << base + QStringList {"--tables", "StdItems,Drops"};
    // --backup has a meaning only together with --convert, so without it the options are refused.
    QTest::newRow("backup alone") << base + QStringList {"--tables", "Magic", "--backup"};
    QTest::newRow("unknown option") << base + QStringList {"--tables", "Magic", "--force"};
    QTest::newRow("value missing") << base + QStringList {"--tables"};
}

void TestGenerateCommand::usage()
{
    QFETCH(QStringList, options);
    const CliRun run = generate(options);
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(QStringLiteral("Usage: dbeditor-cli generate --dir DIR")),
        qPrintable(run.err));
    // The usage text belongs on stderr; stdout stays empty so a script reading it gets no stray
    // lines.
    QVERIFY(run.out.isEmpty());
}

void TestGenerateCommand::refused_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    // Engine, form and table are each known words here, so the command line is valid and the
    // refusal is exit 1, not 2.
    QTest::newRow("GEE has no Access layout") << QStringList {"--engine", "gee", "--form", "access",
        "--tables", "Magic"} << "该引擎不支持此类数据库";
    QTest::newRow("GOM has no SQLite layout") << QStringList {"--engine", "gom", "--form", "sqlite",
        "--tables", "Magic"} << "该引擎不支持此类数据库";
#ifndef Q_OS_WIN
    QTest::newRow("Access file off Windows")
        << QStringList {"--engine", "gom", "--form", "access", "--tables", "Magic"} << "Access";
#endif
}

// Runs each refused combination twice: on a filled server, to see that nothing is added, and on a
// folder that does not exist.
void TestGenerateCommand::refused()
{
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    QTemporaryDir server;
    makeServer(server.path());
    const CliRun run = generate(QStringList {"--dir", server.path()} + options);
    QCOMPARE(run.exit, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // Mud2 is what makeServer made. Any other entry would mean the engine folder was created
    // before the refusal.
    QCOMPARE(QDir(server.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Mud2")});

    const CliRun missing = generate(QStringList {"--dir", server.filePath("gone")} + options);
    QCOMPARE(missing.exit, 1);
}

void TestGenerateCommand::generates()
{
    QTemporaryDir server;
    // The engine is given in capitals to show that its case does not matter. The server folder is
    // empty: without --convert no existing tables are needed.
    const CliRun run = generate({"--dir", server.path(), "--engine", "GOM", "--form", "paradox",
        "--tables", "Magic,StdItems"});
    QCOMPARE(run.exit, 0);
    QVERIFY(run.err.isEmpty());
    QCOMPARE(QDir(server.filePath("Gom")).entryList(QDir::Files),
        (QStringList {"Magic.DB", "StdItems.DB"}));
    // The tables were asked for as Magic,StdItems but are reported StdItems first, so the order
    // does not follow the option. Two tables and the closing message make three lines.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("created StdItems in ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("created Magic in ")));
    QCOMPARE(lines[2], QStringLiteral("Gom引擎数据库生成完毕！,保存目录为程序Gom目录下"));
}

void TestGenerateCommand::convertsIntoTheEngineFolder()
{
    QTemporaryDir server;
    makeServer(server.path());
    const QString live = server.filePath("Mud2/DB/StdItems.DB");
    // The bytes are kept to prove at the end that converting without --backup leaves the live
    // table alone.
    const QByteArray before = bytesOf(live);
    const CliRun run = generate({"--dir", server.path(), "--engine", "gee", "--form", "sqlite",
        "--tables", "StdItems", "--convert"});
    QCOMPARE(run.exit, 0);
    QVERIFY2(run.out.contains(QStringLiteral("copied 3 rows into StdItems")), qPrintable(run.out));
    // Counts the rows in the new file too, since the message on stdout alone would not prove they
    // were stored.
    QCOMPARE(
        openSqliteFile(server.filePath("Gee/GEEM2.DB"))->openTable("StdItems")->readAll().size(),
        3);

    // The same source again, now into the other engine's layout and in the Paradox form; it lands
    // in Gom beside the Gee folder of the first run.
    const CliRun paradox = generate({"--dir", server.path(), "--engine", "gom", "--form", "paradox",
        "--tables", "StdItems", "--convert"});
    QCOMPARE(paradox.exit, 0);
    QCOMPARE(rowsIn(server.filePath("Gom/StdItems.DB")), 3);
    QVERIFY(!paradox.out.contains(QStringLiteral("replaced")));
    QCOMPARE(bytesOf(live), before);
}

void TestGenerateCommand::convertsAndReplacesAfterTheBackup()
{
    QTemporaryDir server;
    makeServer(server.path());
    const QString db = server.filePath("Mud2/DB/");
    const QByteArray items = bytesOf(db + "StdItems.DB");
    const CliRun run = generate({"--dir", server.path(), "--engine", "gom", "--form", "paradox",
        "--tables", "StdItems,Monster", "--convert", "--backup"});
    QCOMPARE(run.exit, 0);
    QVERIFY2(run.out.contains(QStringLiteral("replaced ")), qPrintable(run.out));
    auto live = Paradox::openTable(db + "StdItems.DB");
    // The field count shows that the live file took the new layout, and the row count below that
    // its three items came along.
    QCOMPARE(live->fields().size(), 61);
    QCOMPARE(live->readAll().size(), 3);
    QCOMPARE(Paradox::openTable(db + "Monster.DB")->fields().size(), 22);
    // Magic was not named in --tables, so it keeps the layout makeServer gave it.
    QCOMPARE(Paradox::openTable(db + "Magic.DB")->fields().size(), 46);
    // One backup before each replacement, the first holding the tables as they were.
    QStringList backups
        = QDir(db + "Back").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(backups.size(), 2);
    for (const QString &folder : backups)
        QVERIFY2(folder.startsWith(QStringLiteral("生成前_")), qPrintable(folder));
    // Finds the earliest backup by putting shorter names first and comparing text only at equal
    // length. A name ending in 9 thus comes before one ending in 10, which a plain text comparison
    // would turn round.
    const auto first = std::min_element(
        backups.cbegin(), backups.cend(), [](const QString &a, const QString &b) {
            return a.size() < b.size() || (a.size() == b.size() && a < b);
        });
    // The earliest backup was taken before any replacement, so its StdItems must match the old
    // file byte for byte; a later one may already hold a replaced table.
    QCOMPARE(bytesOf(db + "Back/" + *first + "/StdItems.DB"), items);

    // A backup that cannot be made stops the replacement.
    QTemporaryDir other;
    makeServer(other.path());
    const QString otherDb = other.filePath("Mud2/DB/");
    // An empty file takes the name Back, so the backup folder of that name cannot be created.
    QFile blocker(otherDb + "Back");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray skills = bytesOf(otherDb + "Magic.DB");
    const CliRun failed = generate({"--dir", other.path(), "--engine", "gom", "--form", "paradox",
        "--tables", "Magic", "--convert", "--backup"});
    QCOMPARE(failed.exit, 1);
    QVERIFY2(failed.err.contains(QStringLiteral("备份失败")), qPrintable(failed.err));
    // Unchanged bytes show that the backup comes first and that its failure ends the run before
    // the live table is touched.
    QCOMPARE(bytesOf(otherDb + "Magic.DB"), skills);
}

// Covers what the in-process calls cannot: the program's own start, its real exit code and the
// UTF-8 bytes it prints.
void TestGenerateCommand::executable()
{
    QTemporaryDir server;
    QProcess process;
    process.start(QStringLiteral(DBEDITOR_CLI_PATH),
        {"generate", "--dir", server.path(), "--engine", "gee", "--form", "sqlite", "--tables",
            "Monster"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().endsWith(
        QStringLiteral("Gee引擎SQLite数据库生成完毕！,保存目录为版本根目录下Gee目录\n").toUtf8()));

    // The same command again. The first run left a Monster table in the SQLite file, and an
    // existing table is refused rather than overwritten.
    process.start(QStringLiteral(DBEDITOR_CLI_PATH),
        {"generate", "--dir", server.path(), "--engine", "gee", "--form", "sqlite", "--tables",
            "Monster"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromUtf8(process.readAllStandardError())
                .contains(QStringLiteral("已有数据表 Monster")));
}

QTEST_APPLESS_MAIN(TestGenerateCommand)
#include "tst_generatecommand.moc"
