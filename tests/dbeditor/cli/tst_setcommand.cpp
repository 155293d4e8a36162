// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "clirun.h"
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/paradox/paradoxfilelock.h"
#include "data/paradox/paradoxtable.h"
#include "failureof.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

// Checks the `set` command, which writes one field of one row, and what happens when two writers
// meet on the same table. `makeItems` fills a table of 300 rows in either form, `on` gives the
// options that point at it, and `storedText` reads a cell back from disk. `set` runs the command
// inside this process, while `setElsewhere` starts the real program, so that a `Dataset` or a lock
// held here faces a truly separate writer. The conflict tests depend on their order: read here,
// write there, then post here.
const QString fixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);

/// `set` run inside this process.
CliRun set(const QStringList &options)
{
    return cli(QStringList {QStringLiteral("set")} + options);
}

/// `set` run as a program of its own: another writer of the same table.
CliRun setElsewhere(const QStringList &options)
{
    QProcess process;
    process.start(QStringLiteral(DBEDITOR_CLI_PATH), QStringList {QStringLiteral("set")} + options);
    CliRun run;
    // On a timeout the exit code is -1, which no test expects, so a hanging program shows up as a
    // plain failure.
    if (!process.waitForFinished(60000)) {
        run.exit = -1;
        return run;
    }
    // A crash has no meaningful exit code, so it becomes -1 as well and cannot pass for a refusal.
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The same three columns, in the same order, as the SQL in makeItems, so both forms can be checked
// with the same expected values. The name is limited to 30.
QList<Field> itemFields()
{
    return {{QStringLiteral("Idx"), FieldType::Long, 0, false},
        {QStringLiteral("Name"), FieldType::Alpha, 30, false},
        {QStringLiteral("StdMode"), FieldType::Short, 0, false}};
}

/// Items 1 to 300 named 物品N, in the Paradox form (StdItems.DB) or the SQLite form (GEEM2.DB)
/// in `dir`.
void makeItems(const QTemporaryDir &dir, const QString &form)
{
    if (form == QLatin1String("paradox")) {
        const QString path = dir.filePath(QStringLiteral("StdItems.DB"));
        Paradox::createTable(path, QStringLiteral("StdItems"), itemFields());
        const auto table = Paradox::openTable(path);
        table->beginBulk();
        for (int i = 0; i < 300; ++i) {
            // Row n has Idx n and StdMode (n - 1) % 50: row 5 holds 4, row 20 holds 19, and row 51
            // starts again at 0. The tests rely on these numbers.
            Row row {{qint64(i + 1), QStringLiteral("物品%1").arg(i + 1), qint64(i % 50)}, 0};
            table->insertRow(i, row);
        }
        table->endBulk();
        return;
    }
    // The file does not exist yet, hence the second argument; the calls that open an existing file
    // leave it out.
    const auto file = openSqliteFile(dir.filePath(QStringLiteral("GEEM2.DB")), true);
    file->execute(
        QStringLiteral("Create table StdItems(Idx integer,Name string(30),StdMode integer)"));
    const auto table = file->openTable(QStringLiteral("StdItems"));
    table->beginBulk();
    for (int i = 0; i < 300; ++i) {
        // The values must stay the same as in the Paradox branch, since writes_data states one
        // expected result for both forms.
        Row row {{qint64(i + 1), QStringLiteral("物品%1").arg(i + 1), qint64(i % 50)}, 0};
        table->insertRow(i, row);
    }
    table->endBulk();
}

/// The stored text of `field` in row `recNo` (1-based), read afresh.
QString storedText(const QTemporaryDir &dir, const QString &form, int recNo, const QString &field)
{
    // Opens the file again on each call, so changes that a Dataset still holds unposted are not
    // seen here.
    std::unique_ptr<TableStorage> storage = form == QLatin1String("paradox")
        ? Paradox::openTable(dir.filePath(QStringLiteral("StdItems.DB")))
        : openSqliteFile(dir.filePath(QStringLiteral("GEEM2.DB")))
              ->openTable(QStringLiteral("StdItems"));
    Dataset dataset(std::move(storage));
    dataset.setRecNo(recNo);
    return dataset.fieldText(field);
}

// The options that point a command at the table made by makeItems; the caller adds the row, the
// field and the value.
QStringList on(const QTemporaryDir &dir, const QString &form)
{
    return {QStringLiteral("--dir"), dir.path(), QStringLiteral("--form"), form,
        QStringLiteral("--table"), QStringLiteral("StdItems")};
}

} // namespace

// Each test builds its own table in a temporary folder, so an edit in one cannot change the rows
// another counts on.
class TestSetCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void writes_data();
    void writes();
    void refusedForms();

    void paradoxHeldByAnotherWriter();
    void paradoxRewriteAfterAnotherPost();
    void sqliteEditAfterAnotherChange();
};

void TestSetCommand::usage_data()
{
    QTest::addColumn<QStringList>("options");
    const QStringList table {QStringLiteral("--dir"), QStringLiteral("/x"),
        QStringLiteral("--table"), QStringLiteral("StdItems")};
    // A complete field and value, so the rows that use it fail for what is wrong with the table or
    // the row choice.
    const QStringList cell {QStringLiteral("--field"), QStringLiteral("Name"),
        QStringLiteral("--value"), QStringLiteral("x")};
    QTest::newRow("no table") << (QStringList {QStringLiteral("--dir"), QStringLiteral("/x"),
                                      QStringLiteral("--row"), QStringLiteral("1")}
        + cell);
    QTest::newRow("no row") << table + cell;
    // --row counts positions and --idx looks up a stored number; giving both is refused even where
    // they would mean the same row.
    QTest::newRow("row and idx") << table
            + QStringList {QStringLiteral("--row"), QStringLiteral("1"), QStringLiteral("--idx"),
                QStringLiteral("1")}
            + cell;
    QTest::newRow("no value") << table
            + QStringList {QStringLiteral("--row"), QStringLiteral("1"), QStringLiteral("--field"),
                QStringLiteral("Name")};
    QTest::newRow("row not a number")
        << table + QStringList {QStringLiteral("--row"), QStringLiteral("two")} + cell;
    // set changes a single row, so a filter is not among its options.
    QTest::newRow("a filter") << table
            + QStringList {QStringLiteral("--row"), QStringLiteral("1"), QStringLiteral("--filter"),
                QStringLiteral("Idx=1")}
            + cell;
    QTest::newRow("option without value") << table + QStringList {QStringLiteral("--row")};
}

void TestSetCommand::usage()
{
    QFETCH(QStringList, options);
    const CliRun run = set(options);
    QCOMPARE(run.exit, 2);
    QVERIFY(run.err.contains(QStringLiteral("Usage: dbeditor-cli set")));
}

// Refused cases name a cell as well: it must still hold its old value, which shows that the
// refusal came before any write.
void TestSetCommand::writes_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("reason"); // the first word on stderr after the prefix
    QTest::addColumn<int>("row"); // where to look afterwards
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    for (const char *form : {"paradox", "sqlite"}) {
        // Decodes the literals as UTF-8, since some of them are Chinese names.
        const auto opts = [](std::initializer_list<const char *> list) {
            QStringList out;
            for (const char *item : list)
                out << QString::fromUtf8(item);
            return out;
        };
        // The field is given as "name" and stored as "Name", so field names are matched without
        // regard to case.
        QTest::addRow("%s by row", form)
            << QString::fromLatin1(form)
            << opts({"--row", "2", "--field", "name", "--value", "新名字"}) << 0 << QString() << 2
            << "Name"
            << "新名字";
        // Idx equals the row number in this table, so --idx 7 can be checked in row 7, where
        // StdMode was 6.
        QTest::addRow("%s by Idx", form)
            << QString::fromLatin1(form)
            << opts({"--idx", "7", "--field", "StdMode", "--value", "42"}) << 0 << QString() << 7
            << "StdMode"
            << "42";
        // An empty value is a valid one: it blanks the field and is not taken for a missing
        // --value.
        QTest::addRow("%s blank", form)
            << QString::fromLatin1(form) << opts({"--row", "3", "--field", "Name", "--value", ""})
            << 0 << QString() << 3 << "Name"
            << "";
        // --expect makes the write depend on the present value. Row 4 holds 物品4, so this one goes
        // through.
        QTest::addRow("%s expected value", form)
            << QString::fromLatin1(form)
            << opts({"--row", "4", "--field", "Name", "--value", "甲", "--expect", "物品4"}) << 0
            << QString() << 4 << "Name"
            << "甲";
        // Row 4 still holds 物品4, not the expected 物品5, so the write is refused as a conflict and
        // the name stays.
        QTest::addRow("%s other value than expected", form)
            << QString::fromLatin1(form)
            << opts({"--row", "4", "--field", "Name", "--value", "甲", "--expect", "物品5"}) << 1
            << "conflict" << 4 << "Name"
            << "物品4";
        // StdMode is numeric and "many" is not a number. Row 5 keeps its 4.
        QTest::addRow("%s bad value", form)
            << QString::fromLatin1(form)
            << opts({"--row", "5", "--field", "StdMode", "--value", "many"}) << 1 << "bad value"
            << 5 << "StdMode"
            << "4";
        QTest::addRow("%s no such field", form)
            << QString::fromLatin1(form)
            << opts({"--row", "5", "--field", "Colour", "--value", "1"}) << 1 << "missing" << 5
            << "StdMode"
            << "4";
        // Row 301 is one past the end. The last row is checked, as a position cut back to 300
        // would have overwritten it.
        QTest::addRow("%s no such row", form)
            << QString::fromLatin1(form)
            << opts({"--row", "301", "--field", "Name", "--value", "x"}) << 1 << "missing" << 300
            << "Name"
            << "物品300";
        // Idx starts at 1, so 0 finds no row; row 1 is checked in case the lookup fell back to the
        // first one.
        QTest::addRow("%s no such Idx", form)
            << QString::fromLatin1(form) << opts({"--idx", "0", "--field", "Name", "--value", "x"})
            << 1 << "missing" << 1 << "Name"
            << "物品1";
    }
}

void TestSetCommand::writes()
{
    QFETCH(QString, form);
    QFETCH(QStringList, options);
    QFETCH(int, exit);
    QFETCH(QString, reason);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    makeItems(dir, form);
    const CliRun run = set(on(dir, form) + options);
    // Compared before the messages, because the expected code decides below whether stderr must be
    // empty or carry a reason.
    QCOMPARE(run.exit, exit);
    if (exit == 0)
        QVERIFY(run.err.isEmpty());
    else
        QVERIFY2(run.err.startsWith(QStringLiteral("dbeditor-cli set: ") + reason + u':'),
            qPrintable(run.err));
    // Looks at the file and not at the command's output, for successes and refusals alike.
    QCOMPARE(storedText(dir, form, row, field), stored);
}

void TestSetCommand::refusedForms()
{
    // A damaged table and a form that cannot be written here are refused with their reason.
    QTemporaryDir dir;
    makeItems(dir, QStringLiteral("paradox"));
    const QString path = dir.filePath(QStringLiteral("StdItems.DB"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting off the last 100 bytes leaves a file shorter than the table that was written to it.
    QVERIFY(file.resize(file.size() - 100));
    file.close();
    const QStringList cell {QStringLiteral("--row"), QStringLiteral("1"), QStringLiteral("--field"),
        QStringLiteral("Name"), QStringLiteral("--value"), QStringLiteral("x")};
    CliRun run = set(on(dir, QStringLiteral("paradox")) + cell);
    QCOMPARE(run.exit, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("dbeditor-cli set: damaged:")), qPrintable(run.err));

    const QString gom = fixturesDir + QStringLiteral("/gom-server");
    // The part above needs no real server files, so it has already been checked when the test is
    // skipped here.
    if (!QDir(gom).exists())
        QSKIP("the real server files are not beside the project");
#ifdef Q_OS_WIN
    // QSKIP leaves the function, so the Access refusal below is checked on other systems only.
    QSKIP("Access files are written on Windows");
#endif
    run = set({QStringLiteral("--dir"), gom, QStringLiteral("--form"), QStringLiteral("access"),
        QStringLiteral("--table"), QStringLiteral("Magic"), QStringLiteral("--row"),
        QStringLiteral("1"), QStringLiteral("--field"), QStringLiteral("MagName"),
        QStringLiteral("--value"), QStringLiteral("x")});
    QCOMPARE(run.exit, 1);
    QVERIFY2(
        run.err.startsWith(QStringLiteral("dbeditor-cli set: read-only:")), qPrintable(run.err));
}

void TestSetCommand::paradoxHeldByAnotherWriter()
{
    // This program holds the table in the middle of its own check-and-write; the other one's
    // write waits, then is refused and changes nothing.
    QTemporaryDir dir;
    makeItems(dir, QStringLiteral("paradox"));
    const QString path = dir.filePath(QStringLiteral("StdItems.DB"));
    const QStringList cell {QStringLiteral("--row"), QStringLiteral("10"),
        QStringLiteral("--field"), QStringLiteral("Name"), QStringLiteral("--value"),
        QStringLiteral("别人的")};
    {
        // The lock lasts until the end of this block. The other program has to run inside it, or
        // it would find the table free.
        ParadoxFileLock held(path, ParadoxFileLock::Mode::Exclusive, 0);
        const CliRun run = setElsewhere(on(dir, QStringLiteral("paradox")) + cell);
        QCOMPARE(run.exit, 1);
        QVERIFY2(
            run.err.startsWith(QStringLiteral("dbeditor-cli set: locked:")), qPrintable(run.err));
    }
    // The refused write must leave the old name in row 10.
    QCOMPARE(storedText(dir, QStringLiteral("paradox"), 10, QStringLiteral("Name")),
        QStringLiteral("物品10"));
    // The very same command succeeds once the block has ended, so it was the lock that stopped it
    // and not the options.
    const CliRun run = setElsewhere(on(dir, QStringLiteral("paradox")) + cell);
    QCOMPARE(run.exit, 0);
    QCOMPARE(storedText(dir, QStringLiteral("paradox"), 10, QStringLiteral("Name")),
        QStringLiteral("别人的"));
}

void TestSetCommand::paradoxRewriteAfterAnotherPost()
{
    // This program read the table; another one posts a row in place; this program's insert in
    // the middle (a rewrite of the whole file) must not bring the old row back.
    QTemporaryDir dir;
    makeItems(dir, QStringLiteral("paradox"));
    // Must be opened before the other program writes; opened later, it would hold the new row and
    // there would be no conflict.
    Dataset mine(Paradox::openTable(dir.filePath(QStringLiteral("StdItems.DB"))));
    const CliRun run = setElsewhere(on(dir, QStringLiteral("paradox"))
        + QStringList {QStringLiteral("--idx"), QStringLiteral("250"), QStringLiteral("--field"),
            QStringLiteral("Name"), QStringLiteral("--value"), QStringLiteral("别人改的")});
    QCOMPARE(run.exit, 0);

    mine.setRecNo(150);
    mine.insert();
    mine.setFieldText(QStringLiteral("Name"), QStringLiteral("我插的"));
    // The row changed elsewhere is 250 and the insert is at 150, yet the post is refused, because
    // rewriting the file would carry the old row 250 along.
    QCOMPARE(failureOf([&] { mine.post(); }), QStringLiteral("Conflict"));
    // A refused post keeps the insert open, so what was typed is not lost.
    QCOMPARE(mine.state(), Dataset::State::Insert);

    // First the open insert is given up, then the table is read again; the count is back at 300,
    // with no trace of the refused row.
    mine.cancel();
    mine.refresh();
    QCOMPARE(mine.recordCount(), 300);
    mine.setRecNo(250);
    QCOMPARE(mine.fieldText(QStringLiteral("Name")), QStringLiteral("别人改的"));
    // Read afresh, the insert goes through.
    mine.setRecNo(150);
    mine.insert();
    mine.setFieldText(QStringLiteral("Name"), QStringLiteral("我插的"));
    mine.post();
    // The insert at 150 moves the later rows down by one, so the other program's change is now
    // found in row 251.
    QCOMPARE(storedText(dir, QStringLiteral("paradox"), 251, QStringLiteral("Name")),
        QStringLiteral("别人改的"));
    QCOMPARE(storedText(dir, QStringLiteral("paradox"), 150, QStringLiteral("Name")),
        QStringLiteral("我插的"));
}

void TestSetCommand::sqliteEditAfterAnotherChange()
{
    // This program holds row 20 as read; another one changes it; posting the stale row is
    // refused and the edit stays open, so nothing of the other change is lost.
    QTemporaryDir dir;
    makeItems(dir, QStringLiteral("sqlite"));
    Dataset mine(openSqliteFile(dir.filePath(QStringLiteral("GEEM2.DB")))
                     ->openTable(QStringLiteral("StdItems")));
    mine.setRecNo(20);
    // Setting a field opens the edit; nothing reaches the file until post.
    mine.setFieldText(QStringLiteral("StdMode"), QStringLiteral("5"));

    // The other program changes Name while this one is editing StdMode, so the two writes touch
    // the same row but not the same field.
    CliRun run = setElsewhere(on(dir, QStringLiteral("sqlite"))
        + QStringList {QStringLiteral("--row"), QStringLiteral("20"), QStringLiteral("--field"),
            QStringLiteral("Name"), QStringLiteral("--value"), QStringLiteral("别人改的")});
    QCOMPARE(run.exit, 0);

    // A change in another field of the row is enough for a conflict; the edit and its typed 5 must
    // still be there afterwards.
    QCOMPARE(failureOf([&] { mine.post(); }), QStringLiteral("Conflict"));
    QCOMPARE(mine.state(), Dataset::State::Edit);
    QCOMPARE(mine.fieldText(QStringLiteral("StdMode")), QStringLiteral("5"));
    QCOMPARE(storedText(dir, QStringLiteral("sqlite"), 20, QStringLiteral("Name")),
        QStringLiteral("别人改的"));
    // Row 20 was made with StdMode 19, and the refused post must not have put its 5 there.
    QCOMPARE(storedText(dir, QStringLiteral("sqlite"), 20, QStringLiteral("StdMode")),
        QStringLiteral("19"));

    // The other way round: a script that expects the value it read is refused after our post.
    mine.cancel();
    // Without reading afresh, the dataset would still hold the row as it was before the other
    // change, and the post below would meet the same conflict.
    mine.refresh();
    mine.setRecNo(20);
    mine.setFieldText(QStringLiteral("StdMode"), QStringLiteral("5"));
    mine.post();
    // The script read 19 earlier, but the post above stored 5, so --expect 19 no longer holds and
    // its 6 must not be written.
    run = setElsewhere(on(dir, QStringLiteral("sqlite"))
        + QStringList {QStringLiteral("--row"), QStringLiteral("20"), QStringLiteral("--field"),
            QStringLiteral("StdMode"), QStringLiteral("--value"), QStringLiteral("6"),
            QStringLiteral("--expect"), QStringLiteral("19")});
    QCOMPARE(run.exit, 1);
    QVERIFY2(
        run.err.startsWith(QStringLiteral("dbeditor-cli set: conflict:")), qPrintable(run.err));
    QCOMPARE(storedText(dir, QStringLiteral("sqlite"), 20, QStringLiteral("StdMode")),
        QStringLiteral("5"));
}

// Unlike the other command tests, this one runs with a QCoreApplication, though without a GUI.
QTEST_GUILESS_MAIN(TestSetCommand)
#include "tst_setcommand.moc"
