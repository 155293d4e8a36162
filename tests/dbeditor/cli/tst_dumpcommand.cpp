// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "cli/dumpcommand.h"
#include "clirun.h"
#include "common/csvfield.h"
#include "damagedsqlite.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The folder that holds both sample servers. The macro must expand to a quoted literal for
// QStringLiteral to accept it.
const QString fixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);

// Puts the subcommand name in front of the options. The test of damaged tables calls cli() itself,
// because it runs describe as well.
CliRun dump(const QStringList &options)
{
    return cli(QStringList {QStringLiteral("dump")} + options);
}
} // namespace

// Checks the dump command from the quoting of one field up to whole tables in three database
// forms. Expected row counts come from the sample servers, while damaged tables are made on the
// spot and need no samples. Output and error text are checked apart, because a failed dump may
// already have printed rows.
class TestDumpCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void csvField_data();
    void csvField();
    void fixtures_data();
    void fixtures();
    void filter();
    void errors_data();
    void errors();
    void damagedSqliteTableRefused_data();
    void damagedSqliteTableRefused();
};

// Pairs a raw value with its CSV form. A value is left bare unless it contains one of the
// characters tested below.
void TestDumpCommand::csvField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "屠龙"
                           << "屠龙";
    QTest::newRow("empty") << ""
                           << "";
    // A blank alone is enough to cause quoting, although CSV readers commonly accept it bare.
    QTest::newRow("blank") << "a b"
                           << "\"a b\"";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    // Quotes inside are doubled and the whole is wrapped once more: say "hi" becomes "say ""hi""",
    // so three quotes stand at the end.
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    // A lone carriage return is quoted just like a line feed, since a reader may take either as
    // the end of the row.
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
}

void TestDumpCommand::csvField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    // The leading :: is needed. Inside this class the plain name finds the test method, which
    // takes no argument and hides the free function.
    QCOMPARE(::csvField(text), field);
}

// The row counts leave out the header line; fixtures() adds it. The header column holds only the
// start of the first line, enough to tell which table was read.
void TestDumpCommand::fixtures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("header");
    const QString gee = fixturesDir + QStringLiteral("/gee-server");
    const QString gom = fixturesDir + QStringLiteral("/gom-server");
    QTest::newRow("paradox items")
        << QStringList {QStringLiteral("--dir"), gee} << 1179 << "Idx,Name,";
    // Names the database folder instead of the server root, so this row covers that way of finding
    // the tables along with a table other than the default.
    QTest::newRow("paradox skills, database dir") << QStringList {QStringLiteral("--dir"),
        gee + QStringLiteral("/Mud2/DB"), QStringLiteral("--table"), QStringLiteral("Magic")}
                                                  << 266 << "MagID,MagName,";
    QTest::newRow("sqlite monsters")
        << QStringList {QStringLiteral("--dir"), gee, QStringLiteral("--form"),
               QStringLiteral("sqlite"), QStringLiteral("--table"), QStringLiteral("Monster")}
        << 951 << "Name,";
    // Expects the same count and header as the next row, which names the form outright.
    QTest::newRow("no form named: falls back to access")
        << QStringList {QStringLiteral("--dir"), gom} << 735 << "Idx,Name,";
    QTest::newRow("access items") << QStringList {QStringLiteral("--dir"), gom,
        QStringLiteral("--form"), QStringLiteral("access")}
                                  << 735 << "Idx,Name,";
}

void TestDumpCommand::fixtures()
{
    // Looks at the parent folder only, so when it exists both sample servers are expected to be in
    // it.
    if (!QDir(fixturesDir).exists())
        QSKIP("the real server files are not beside the project");
    QFETCH(QStringList, options);
    QFETCH(int, rows);
    QFETCH(QString, header);
    const CliRun run = dump(options);
    QCOMPARE(run.exit, 0);
    QVERIFY(run.err.isEmpty());
    // Only the first 80 characters are shown on failure, as the full output can run to more than a
    // thousand lines.
    QVERIFY2(run.out.startsWith(header), qPrintable(run.out.left(80)));
    // Rows with line breaks inside quotes would break this count; the tables hold none.
    QCOMPARE(run.out.count(u'\n'), rows + 1);
}

// Runs one filter on two database forms. The filter spells the field once as stdmode and once as
// StdMode, so field names must match without regard to case.
void TestDumpCommand::filter()
{
    if (!QDir(fixturesDir).exists())
        QSKIP("the real server files are not beside the project");
    const QString gee = fixturesDir + QStringLiteral("/gee-server");
    for (const QString &form : {QStringLiteral("paradox"), QStringLiteral("sqlite")}) {
        const CliRun weapons = dump({QStringLiteral("--dir"), gee, QStringLiteral("--form"), form,
            QStringLiteral("--filter"), QStringLiteral("stdmode=5 or StdMode=6")});
        QCOMPARE(weapons.exit, 0);
        // The output ends with a line end, which would otherwise give an empty last piece that the
        // loop below would take for a row.
        const QStringList lines = weapons.out.split(u'\n', Qt::SkipEmptyParts);
        // Makes sure there are rows to check; with the header alone the loop would pass without
        // testing anything.
        QVERIFY2(lines.size() > 10, qPrintable(form));
        // Finds the column by its exact name in the header. A missing name gives -1, which the
        // next check refuses.
        const int stdMode = lines[0].split(u',').indexOf(QStringLiteral("StdMode"));
        QVERIFY(stdMode > 0);
        for (const QString &line : lines.mid(1)) {
            // Splitting at each comma is enough only while no quoted comma stands before this
            // column. A line with too few fields gives an empty value and fails the check.
            const QString value = line.split(u',').value(stdMode);
            QVERIFY2(value == QLatin1String("5") || value == QLatin1String("6"), qPrintable(line));
        }
    }
}

// Exit code 2 is for command lines that are wrong in themselves, exit code 1 for those that are
// well formed but fail on the data.
void TestDumpCommand::errors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exit");
    QTemporaryDir empty;
    QTest::newRow("no dir") << QStringList {QStringLiteral("--table"), QStringLiteral("Magic")}
                            << 2;
    // The folder does not matter here: an unknown form must end with the usage code 2, not with
    // the code 1 of a missing database.
    QTest::newRow("bad form") << QStringList {QStringLiteral("--dir"), QStringLiteral("/x"),
        QStringLiteral("--form"), QStringLiteral("dbase")}
                              << 2;
    QTest::newRow("unknown option") << QStringList {QStringLiteral("--dir"), QStringLiteral("/x"),
        QStringLiteral("--verbose"), QStringLiteral("1")}
                                    << 2;
    QTest::newRow("value missing") << QStringList {QStringLiteral("--dir")} << 2;
    QTest::newRow("no tables") << QStringList {QStringLiteral("--dir"),
        QStringLiteral("/nonexistent/server")}
                               << 1;
    // A form named is obeyed or refused, never fallen back from.
    QTest::newRow("access named, none there") << QStringList {QStringLiteral("--dir"),
        fixturesDir + QStringLiteral("/gee-server"), QStringLiteral("--form"),
        QStringLiteral("access")} << 1;
    // The filter names a field the table does not have. That shows only against the data, hence 1
    // and not 2.
    QTest::newRow("bad filter") << QStringList {QStringLiteral("--dir"),
        fixturesDir + QStringLiteral("/gee-server"), QStringLiteral("--filter"),
        QStringLiteral("Colour=1")}
                                << 1;
}

void TestDumpCommand::errors()
{
    QFETCH(QStringList, options);
    QFETCH(int, exit);
    const CliRun run = dump(options);
    QCOMPARE(run.exit, exit);
    // None of these errors may leave a partial dump in the normal output, not even a header.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

void TestDumpCommand::damagedSqliteTableRefused_data()
{
    QTest::addColumn<QString>("kind");
    // One row for each kind of damage the helper knows, named after it, so a new kind is covered
    // without a change here.
    for (const QString &kind : DamagedSqlite::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestDumpCommand::damagedSqliteTableRefused()
{
    // Every command that reads the damaged table says so and fails: a dump of it whole or
    // filtered (which may have written rows before the damage was found), and a command that
    // opens it in the editor's dataset.
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // Builds the damaged database directly in the temporary folder, which is then given to --dir.
    QVERIFY(DamagedSqlite::make(dir.filePath(QStringLiteral("GEEM2.DB")), kind));
    const QStringList table {
        QStringLiteral("--dir"), dir.path(), QStringLiteral("--form"), QStringLiteral("sqlite")};
    // The three command lines share the same table options, so they differ only in how the rows
    // are read: all of them, through a filter, or looking for one item.
    for (const QStringList &args : {QStringList {QStringLiteral("dump")} + table,
             QStringList {QStringLiteral("dump")} + table
                 + QStringList {QStringLiteral("--filter"), QStringLiteral("StdMode=5")},
             QStringList {QStringLiteral("describe")} + table
                 + QStringList {QStringLiteral("--idx"), QStringLiteral("5")}}) {
        const CliRun run = cli(args);
        QCOMPARE(run.exit, 1);
        // The colons on both sides tie the match to the form of the message, so a file name or
        // another text containing the word does not satisfy it.
        QVERIFY2(run.err.contains(QStringLiteral(": damaged: ")), qPrintable(run.err));
    }
}

QTEST_APPLESS_MAIN(TestDumpCommand)
#include "tst_dumpcommand.moc"
