// SPDX-License-Identifier: GPL-3.0-or-later
#include "clirun.h"
#include "common/gbkcodec.h"
#include "data/databasefile.h"
#include "data/paradox/paradoxtable.h"
#include "filebytes.h"
#include "health/healthkinds.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// Tests the check command, which looks through a server's tables and drop lists and prints one
// tab-separated line for each finding. makeServer() builds a small server from tables(), with or
// without planted problems, and places() cuts the output down to the parts that the expected lists
// hold. Findings go to standard output and refusals to standard error, both with exit 1; exit 0
// means nothing was found and 2 a usage error. The last test reads real server files below this
// folder and is skipped when the folder is absent.
const QString FixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);

// One table described for both forms: sqlColumns creates it in SQLite, fields in Paradox. Both
// must list the same columns in the same order, since the rows are inserted by position into
// either.
struct Table
{
    QString name;
    QString sqlColumns;
    QList<Field> fields;
    QList<QList<QVariant>> rows;
};

// Row order matters here, because findings give row numbers that count from 1.
QList<Table> tables(bool problems)
{
    const QList<Field> items = {{QStringLiteral("Idx"), FieldType::Long, 0, true},
        {QStringLiteral("Name"), FieldType::Alpha, 14, false},
        {QStringLiteral("StdMode"), FieldType::Short, 0, false}};
    const QList<Field> monsters = {{QStringLiteral("Name"), FieldType::Alpha, 14, false},
        {QStringLiteral("Lvl"), FieldType::Long, 0, false}};
    const QList<Field> skills = {{QStringLiteral("MagID"), FieldType::Long, 0, true},
        {QStringLiteral("MagName"), FieldType::Alpha, 14, false},
        {QStringLiteral("Descr"), FieldType::Alpha, 18, false}};
    QList<QList<QVariant>> itemRows = {{0, QStringLiteral("木剑"), 5},
        {1, QStringLiteral("至尊靴"), 15}, {2, QStringLiteral("圣战戒指"), 22}};
    // These become rows 4 and 5: the second 木剑 is reported at row 4 and StdMode 99 at row 5. Their
    // Idx values 3 and 4 carry on the sequence, so the Idx checks stay silent.
    if (problems)
        itemRows << QList<QVariant> {3, QStringLiteral("木剑"), 5}
                 << QList<QVariant> {4, QStringLiteral("怪东西"), 99};
    // The two Magic rows share MagID 1 but differ in Descr. They are in the clean server too, so a
    // repeated MagID with another Descr must not be reported.
    return {{QStringLiteral("StdItems"),
                QStringLiteral("Idx integer,Name string(30),StdMode integer"), items, itemRows},
        {QStringLiteral("Monster"), QStringLiteral("Name string(30),Lvl integer"), monsters,
            {{QStringLiteral("鸡"), 1}, {QStringLiteral("鹿"), 2}}},
        {QStringLiteral("Magic"),
            QStringLiteral("MagID integer,MagName string(30),Descr string(30)"), skills,
            {{1, QStringLiteral("基本剑术"), QString()},
                {1, QStringLiteral("英雄基本剑术"), QStringLiteral("英雄")}}}};
}

/// A server below `root` whose tables are in `form` ("paradox" or "sqlite"); with `problems`,
/// a repeated item name, an unknown StdMode and drop lists with a merged line, a name with "/1",
/// a skill's name, a list of a monster that does not exist and one that is not GBK.
void makeServer(const QString &root, const QString &form, bool problems)
{
    const QString db = root + QStringLiteral("/Mud2/DB/");
    // A failed QVERIFY records the failure and returns from this helper only; the calling test
    // still goes on.
    QVERIFY(QDir().mkpath(db));
    // Stays null for Paradox, where each table is a file of its own; in SQLite one file holds them
    // all.
    std::shared_ptr<DatabaseFile> file;
    if (form == QLatin1String("sqlite"))
        file = openSqliteFile(db + QStringLiteral("GEEM2.DB"), true);
    for (const Table &table : tables(problems)) {
        std::unique_ptr<TableStorage> storage;
        if (file) {
            file->execute(QStringLiteral("CREATE TABLE %1(%2)").arg(table.name, table.sqlColumns));
            storage = file->openTable(table.name);
        } else {
            const QString path = db + table.name + QStringLiteral(".DB");
            Paradox::createTable(path, table.name, table.fields);
            storage = Paradox::openTable(path);
        }
        // Inserting at index i appends, which keeps the rows in the order of the list.
        for (qsizetype i = 0; i < table.rows.size(); ++i) {
            Row row {table.rows[i], 0};
            storage->insertRow(i, row);
        }
    }
    // A clean server therefore has no MonItems folder at all, and cleanServer() expects neither a
    // finding nor an error for that.
    if (!problems)
        return;
    const QString lists = root + QStringLiteral("/Mir200/Envir/MonItems/");
    QVERIFY(QDir().mkpath(lists));
    writeFile(lists + QStringLiteral("鸡.txt"),
        *Gbk::encode(QStringLiteral("1/2 金币  100\r\n1/10 木剑\r\n1/1000 至尊靴1/1 10元宝\r\n"
                                    "1/50 圣战戒指/1\r\n1/100 基本剑术\r\n")));
    // The entry itself is valid, so the one finding is about the file's name, which no row of
    // Monster holds.
    writeFile(lists + QStringLiteral("幽灵.txt"), *Gbk::encode(QStringLiteral("1/10 木剑\r\n")));
    // The byte 0xFF starts no GBK character; the finding shows U+FFFD in its place. 鹿 is in the
    // Monster table, so nothing else is wrong with this list.
    writeFile(lists + QStringLiteral("鹿.txt"), QByteArray("1/10 \xFF\r\n"));
}

/// The first five parts of each line (kind, place, position, field, value), joined with "|".
QStringList places(const QString &out)
{
    QStringList result;
    // The sixth part, the message, is cut off. Empty parts are kept as bars side by side: an
    // unknown monster has no position and no field, giving "drop-unknown-monster|幽灵.txt|||幽灵".
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        result << line.split(u'\t').mid(0, 5).join(u'|');
    return result;
}

const QStringList HandMadeFindings = {"drop-line|鸡.txt|3||1/1000 至尊靴1/1 10元宝",
    "drop-unknown-item|鸡.txt|4|item|圣战戒指/1", "drop-unknown-item|鸡.txt|5|item|基本剑术",
    "drop-unknown-monster|幽灵.txt|||幽灵", "drop-not-gbk|鹿.txt|1||1/10 \uFFFD",
    "duplicate-name|StdItems|4|Name|木剑", "unknown-stdmode|StdItems|5|StdMode|99"};

} // namespace

// Each test that needs a server builds it in its own temporary folder, so the tests share no state
// and can run in any order.
class TestCheckCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void help();
    void handMadeServer_data();
    void handMadeServer();
    void cleanServer();
    void kinds();
    void refusal();
    void programWritesUtf8();
    void sampleServers();
};

void TestCheckCommand::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("no dir") << QStringList {"check"} << "--dir is required";
    QTest::newRow("table") << QStringList {"check", "--dir", "/x", "--table", "Magic"}
                           << "check takes no --table or --filter";
    // Only the beginning of the list of kinds is compared, so kinds further along can change
    // without touching this row.
    QTest::newRow("unknown kind") << QStringList {"check", "--dir", "/x", "--kinds",
        "drop-line,typo"} << "unknown kind typo; the kinds are drop-line, drop-chance";
    // Splitting " , " at the comma leaves only blanks, which count as no kind.
    QTest::newRow("no kind") << QStringList {"check", "--dir", "/x", "--kinds", " , "}
                             << "--kinds names no kind";
    QTest::newRow("bad form") << QStringList {"check", "--dir", "/x", "--form", "dbase"}
                              << "--form must be";
}

void TestCheckCommand::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const CliRun run = cli(args);
    // Bad arguments exit with 2, unlike the missing database in refusal(), which exits with 1.
    QCOMPARE(run.exit, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(
        run.err.startsWith(QStringLiteral("dbeditor-cli check: ") + error), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("Usage: dbeditor-cli check --dir DIR")));
}

void TestCheckCommand::help()
{
    const CliRun help = cli({QStringLiteral("check"), QStringLiteral("--help")});
    // Help that was asked for goes to standard output with exit 0; after a usage error the same
    // text goes to standard error.
    QCOMPARE(help.exit, 0);
    QVERIFY(help.out.contains(QStringLiteral("exit 1 when something is found")));
    QVERIFY2(help.out.startsWith(QStringLiteral("Usage: dbeditor-cli check --dir DIR")),
        qPrintable(help.out));
}

// Both forms are held to the same expected list, so a finding must not depend on how the table is
// stored.
void TestCheckCommand::handMadeServer_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("paradox") << "paradox";
    QTest::newRow("sqlite") << "sqlite";
}

void TestCheckCommand::handMadeServer()
{
    QFETCH(QString, form);
    QTemporaryDir dir;
    makeServer(dir.path(), form, true);
    const CliRun run = cli({"check", "--dir", dir.path(), "--form", form});
    QCOMPARE(run.err, QString());
    // Exit 1 alone does not tell findings from a refusal; the empty standard error does.
    QCOMPARE(run.exit, 1);
    QCOMPARE(places(run.out), HandMadeFindings);
    for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        // places() drops the message, so its presence is checked here, along with the count of six
        // parts.
        QCOMPARE(parts.size(), 6);
        QVERIFY2(!parts[5].isEmpty(), qPrintable(line));
    }
    QVERIFY(run.out.endsWith(u'\n'));
    // The database folder names the same server, drop lists and all.
    const CliRun fromDatabase
        = cli({"check", "--dir", dir.filePath(QStringLiteral("Mud2/DB")), "--form", form});
    QCOMPARE(fromDatabase.out, run.out);
}

void TestCheckCommand::cleanServer()
{
    QTemporaryDir dir;
    makeServer(dir.path(), QStringLiteral("paradox"), false);
    // No --form is given, so this also relies on Paradox being the default.
    const CliRun run = cli({"check", "--dir", dir.path()});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    QCOMPARE(run.exit, 0);
}

void TestCheckCommand::kinds()
{
    QTemporaryDir dir;
    makeServer(dir.path(), QStringLiteral("paradox"), true);
    // The kinds are named in reverse order and with a blank after the comma. The output still
    // starts with drop-line: the option selects kinds and does not sort them.
    const CliRun run = cli({"check", "--dir", dir.path(), "--kinds", "unknown-stdmode, drop-line"});
    QCOMPARE(run.exit, 1);
    QCOMPARE(places(run.out),
        (QStringList {"drop-line|鸡.txt|3||1/1000 至尊靴1/1 10元宝",
            "unknown-stdmode|StdItems|5|StdMode|99"}));
    // The server has problems, but none of these kinds, so the exit code follows the selected
    // kinds only.
    const CliRun none = cli({"check", "--dir", dir.path(), "--kinds", "idx-repeat,text-too-long"});
    QCOMPARE(none.out, QString());
    QCOMPARE(none.exit, 0);
}

void TestCheckCommand::refusal()
{
    QTemporaryDir dir;
    const CliRun run = cli({"check", "--dir", dir.path()});
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(
        run.err.startsWith(QStringLiteral("dbeditor-cli check: missing: ")), qPrintable(run.err));
}

void TestCheckCommand::programWritesUtf8()
{
    QTemporaryDir dir;
    makeServer(dir.path(), QStringLiteral("paradox"), true);
    const QStringList args = {"check", "--dir", dir.path()};
    QProcess process;
    process.start(QStringLiteral(DBEDITOR_CLI_PATH), args);
    // Waits without an event loop, as QTEST_APPLESS_MAIN creates no application object. The limit
    // is 60 seconds.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    // Compares raw bytes, so output in a local encoding or with altered line ends would fail.
    QCOMPARE(process.readAllStandardOutput(), cli(args).out.toUtf8());
}

void TestCheckCommand::sampleServers()
{
    if (!QDir(FixturesDir).exists())
        QSKIP("the real server files are not beside the project");
    const QString gee = FixturesDir + QStringLiteral("/gee-server");
    // Written out by hand from the tables: two items and seven monsters whose names repeat, a
    // skill whose MagID another of the same Descr holds, two item classes the catalogue lacks.
    // The drop lists name only items that exist.
    const QStringList geeFindings = {"duplicate-name|StdItems|1149|Name|血剑碎片",
        "duplicate-name|StdItems|1151|Name|药剂师的信", "duplicate-name|Monster|791|Name|死亡之虫",
        "duplicate-name|Monster|910|Name|卫士", "duplicate-name|Monster|911|Name|蝎子",
        "duplicate-name|Monster|913|Name|食人花", "duplicate-name|Monster|915|Name|洞蛆",
        "duplicate-name|Monster|949|Name|第八波·小怪(暴虐)",
        "duplicate-name|Monster|950|Name|第八波·BOSS【暴虐】", "duplicate-magid|Magic|35|MagID|34",
        "unknown-stdmode|StdItems|1050|StdMode|93", "unknown-stdmode|StdItems|1051|StdMode|94"};
    const CliRun paradox = cli({"check", "--dir", gee, "--form", "paradox"});
    QCOMPARE(paradox.err, QString());
    QCOMPARE(paradox.exit, 1);
    QCOMPARE(places(paradox.out), geeFindings);
    // The message names the other row of the pair: row 35 is reported and points to row 34.
    QVERIFY(paradox.out.contains(
        QStringLiteral("\t与第 34 行（解毒术33）的 MagID 相同，服务端只会用其中一行\n")));
    const CliRun sqlite = cli({"check", "--dir", gee, "--form", "sqlite"});
    QCOMPARE(sqlite.exit, 1);
    // The whole text is compared, messages and row numbers included, so both database files have
    // to yield the same findings in the same order.
    QCOMPARE(sqlite.out, paradox.out);

    // The GOM server's Access file: its items' Idx break off where the file's pages lie.
    const QStringList args
        = {"check", "--dir", FixturesDir + QStringLiteral("/gom-server"), "--form", "access"};
    const CliRun access = cli(args);
    QCOMPARE(access.err, QString());
    QCOMPARE(access.exit, 1);
    // Counts the lines of each kind. The maps are compared whole, so a kind that is not expected
    // fails as surely as a wrong number.
    std::map<QString, int> counts;
    for (const QString &line : access.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        QCOMPARE(parts.size(), 6);
        QVERIFY2(HealthKinds::order(parts[0]) >= 0, qPrintable(line));
        // The place has to be a table here; a finding in a drop list would name a text file and
        // fail.
        QVERIFY2(parts[1] == u"StdItems" || parts[1] == u"Monster" || parts[1] == u"Magic",
            qPrintable(line));
        // toInt() gives 0 for an empty or non-numeric part, so this also demands that a row number
        // is there.
        QVERIFY2(
            parts[2].toInt() > 0 && !parts[3].isEmpty() && !parts[5].isEmpty(), qPrintable(line));
        ++counts[parts[0]];
    }
    QCOMPARE(counts,
        (std::map<QString, int> {
            {"duplicate-magid", 3}, {"duplicate-name", 6}, {"idx-order", 39}}));
    QVERIFY(
        access.out.startsWith(QStringLiteral("duplicate-name\tStdItems\t267\tName\t备用武器\t")));
    // Row 1 holds Idx 734 where the count should begin at 0. The line end in front makes sure that
    // the match starts a line.
    QVERIFY(access.out.contains(
        QStringLiteral("\nidx-order\tStdItems\t1\tIdx\t734\t第一行的 Idx 应为 0\n")));
    // A second run has to give the same text, so neither the order nor the content may change from
    // run to run.
    QCOMPARE(cli(args).out, access.out);
}

QTEST_APPLESS_MAIN(TestCheckCommand)
#include "tst_checkcommand.moc"
