// SPDX-License-Identifier: GPL-3.0-or-later
#include "clirun.h"
#include "rowtables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>

using namespace RowTables;

namespace {

// Checks the `renumber` and `rows` commands by building small tables, running the command in this
// process and reading the files back by a separate route. The three sample rows carry Idx 7, 3 and
// 9, out of order, so a renumbering to 0, 1, 2 is plain to see. Each test function takes its cases
// from its `_data` partner, and a row is compared as the text Idx|Name|StdMode. SQLite files are
// read through the sqlite3 shell; where that is not installed, those comparisons are skipped.
const QList<Row> rows = {item(7, QStringLiteral("甲"), 5), item(3, QStringLiteral("乙"), 1),
    item(9, QStringLiteral("丙"), 6)};

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

/// `renumber` and `rows`, the headless item sorting and row commands.
class TestRowsCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void changes_data();
    void changes();
    void refusals_data();
    void refusals();
    void namedFormIsObeyed_data();
    void namedFormIsObeyed();
};

void TestRowsCommand::usage_data()
{
    QTest::addColumn<QStringList>("args");
    const QStringList dir {QStringLiteral("--dir"), QStringLiteral("/x")};
    const QStringList table
        = dir + QStringList {QStringLiteral("--table"), QStringLiteral("Magic")};
    QTest::newRow("renumber without dir") << QStringList {QStringLiteral("renumber")};
    // renumber works on the items alone, so naming a table is an error even though rows requires
    // it.
    QTest::newRow("renumber with a table") << QStringList {QStringLiteral("renumber")} + table;
    QTest::newRow("rows without table") << QStringList {QStringLiteral("rows")} + dir
            + QStringList {QStringLiteral("--delete"), QStringLiteral("1")};
    // rows needs exactly one of its commands; this case gives none and the next gives two.
    QTest::newRow("rows without command") << QStringList {QStringLiteral("rows")} + table;
    QTest::newRow("rows two commands") << QStringList {QStringLiteral("rows")} + table
            + QStringList {QStringLiteral("--delete"), QStringLiteral("1"),
                QStringLiteral("--insert-blank"), QStringLiteral("1")};
    // A copy must say where it goes: --append or --paste-before, but not both, as the next case
    // shows.
    QTest::newRow("copy without target") << QStringList {QStringLiteral("rows")} + table
            + QStringList {QStringLiteral("--copy"), QStringLiteral("1")};
    QTest::newRow("copy with both targets") << QStringList {QStringLiteral("rows")} + table
            + QStringList {QStringLiteral("--copy"), QStringLiteral("1"),
                QStringLiteral("--append"), QStringLiteral("--paste-before"), QStringLiteral("2")};
    QTest::newRow("append without copy")
        << QStringList {QStringLiteral("rows")} + table + QStringList {QStringLiteral("--append")};
    // Rows are counted from 1 on the command line, so 0 is a bad command line and not a missing
    // row.
    QTest::newRow("row zero") << QStringList {QStringLiteral("rows")} + table
            + QStringList {QStringLiteral("--delete"), QStringLiteral("0")};
}

// The first argument is the command, so the usage text must be that of the command that was
// called.
void TestRowsCommand::usage()
{
    QFETCH(QStringList, args);
    const CliRun run = cli(args);
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(QStringLiteral("Usage: dbeditor-cli ") + args.first()),
        qPrintable(run.err));
}

// Both forms run the same edits and must give the same rows. Copying or deleting items renumbers
// the table from 0, while monsters keep their first column as it was.
void TestRowsCommand::changes_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("stored"); // in the editor's row order
    for (const char *form : {"paradox", "sqlite"}) {
        const QString f = QString::fromLatin1(form);
        QTest::addRow("%s renumber", form) << f << QStringList {QStringLiteral("renumber")}
                                           << QStringList {"0|甲|5", "1|乙|1", "2|丙|6"};
        // Row 3 is 丙. Its copy goes in front and the original stays, so 丙 appears twice, and the
        // four rows are then numbered 0 to 3.
        QTest::addRow("%s items copy 3 before 1", form)
            << f
            << QStringList {"rows", "--table", "StdItems", "--copy", "3", "--paste-before", "1"}
            << QStringList {"0|丙|6", "1|甲|5", "2|乙|1", "3|丙|6"};
        QTest::addRow("%s items copy 1 to the end", form)
            << f << QStringList {"rows", "--table", "StdItems", "--copy", "1", "--append"}
            << QStringList {"0|甲|5", "1|乙|1", "2|丙|6", "3|甲|5"};
        // Without 乙 the rows 7 and 9 become 0 and 1.
        QTest::addRow("%s items delete 2", form)
            << f << QStringList {"rows", "--table", "StdItems", "--delete", "2"}
            << QStringList {"0|甲|5", "1|丙|6"};
        // A blank row does not renumber: 7, 3 and 9 stay, and the new row is stored with Idx 4 and
        // nothing else.
        QTest::addRow("%s items blank row at 2", form)
            << f << QStringList {"rows", "--table", "StdItems", "--insert-blank", "2"}
            << QStringList {"7|甲|5", "4||", "3|乙|1", "9|丙|6"};
        // The copied monster keeps its 7, so the same value stands in the table twice.
        QTest::addRow("%s monsters copy 1 before 3", form)
            << f << QStringList {"rows", "--table", "Monster", "--copy", "1", "--paste-before", "3"}
            << QStringList {"7|甲|5", "3|乙|1", "7|甲|5", "9|丙|6"};
        // The table has three rows, so position 4 is one past the last and means the end.
        QTest::addRow("%s monsters blank row at the end", form)
            << f << QStringList {"rows", "--table", "Monster", "--insert-blank", "4"}
            << QStringList {"7|甲|5", "3|乙|1", "9|丙|6", "||"};
    }
}

void TestRowsCommand::changes()
{
    QFETCH(QString, form);
    QFETCH(QStringList, args);
    QFETCH(QStringList, stored);
    QTemporaryDir dir;
    // renumber names no table in its arguments, so the test falls back to StdItems, the table it
    // works on.
    const QString table = args.contains(QStringLiteral("Monster")) ? QStringLiteral("Monster")
                                                                   : QStringLiteral("StdItems");
    make(dir.path(), form, table, rows);
    const CliRun run = cli(
        args + QStringList {QStringLiteral("--dir"), dir.path(), QStringLiteral("--form"), form});
    QVERIFY2(run.exit == 0, qPrintable(run.err));
    QVERIFY(run.err.isEmpty());
    QVERIFY(run.out.startsWith(table + QStringLiteral(": ")));
    // Reads the file without the editor's own code, so an error shared by its reading and writing
    // would still show. No value means the shell is missing.
    const auto read = independentRows(dir.path(), form, table);
    if (!read)
        QSKIP("the sqlite3 shell is not installed");
    // For SQLite the lists are sorted first, so the rows are compared without their order. In the
    // renumbered cases the Idx at the front still tells each row's place.
    if (form == QLatin1String("sqlite"))
        QCOMPARE(sorted(*read), sorted(stored));
    else
        QCOMPARE(*read, stored);
}

void TestRowsCommand::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("renumber read only") << QStringList {QStringLiteral("renumber")} << "read-only";
    QTest::newRow("delete read only")
        << QStringList {"rows", "--table", "StdItems", "--delete", "1"} << "read-only";
    // The table holds two rows, so row 5 does not exist; that is the reason given, and not that
    // the file is read-only.
    QTest::newRow("no such row") << QStringList {"rows", "--table", "StdItems", "--copy", "5",
        "--append"} << "missing";
    QTest::newRow("no such table")
        << QStringList {"rows", "--table", "Magic", "--delete", "1"} << "missing";
}

void TestRowsCommand::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    makeReadOnlySqliteItems(dir.path());
    const CliRun run = cli(args
        + QStringList {QStringLiteral("--dir"), dir.path(), QStringLiteral("--form"),
            QStringLiteral("sqlite")});
    QCOMPARE(run.exit, 1);
    // The message starts with the program, the command and the reason word, for example
    // "dbeditor-cli renumber: read-only: ".
    QVERIFY2(run.err.startsWith(QStringLiteral("dbeditor-cli %1: %2: ").arg(args.first(), reason)),
        qPrintable(run.err));
    const auto read = sqliteShell(
        dir.filePath(QStringLiteral("GEEM2.DB")), QStringLiteral("SELECT * FROM StdItems"));
    // The Idx values are still 7 and 8, where a renumbering would have left 0 and 1. Without the
    // shell this last check is left out, and the ones above still count.
    if (read)
        QCOMPARE(*read, (QStringList {"7|a|5", "8|b|1"}));
}

void TestRowsCommand::namedFormIsObeyed_data()
{
    // Which tables the folder holds (Paradox, GEEM2.DB, Other.db), what the command line adds,
    // and what happens: the exit, the reason word, and which table lost its first row.
    QTest::addColumn<QStringList>("stores");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("changed");
    const QStringList both {"paradox", "sqlite"};
    QTest::newRow("sqlite file mistyped")
        << both << QStringList {"--form", "sqlite", "--file", "typo.db"} << 1 << "missing"
        << "";
    // A Paradox table is there, but a named form is not swapped for another one that happens to
    // exist.
    QTest::newRow("sqlite file missing")
        << QStringList {"paradox"} << QStringList {"--form", "sqlite"} << 1 << "missing"
        << "";
    QTest::newRow("access file missing")
        << both << QStringList {"--form", "access"} << 1 << "missing"
        << "";
    QTest::newRow("paradox table missing")
        << QStringList {"sqlite"} << QStringList {"--form", "paradox"} << 1 << "missing"
        << "";
    // --file picks a file within a named form, so alone it is a bad value, even for a file that
    // exists.
    QTest::newRow("file without its form")
        << both << QStringList {"--file", "GEEM2.DB"} << 1 << "bad value"
        << "";
    // The Paradox form has no use for --file: the name is ignored and GEEM2.DB keeps its rows.
    QTest::newRow("paradox named, file of no use")
        << both << QStringList {"--form", "paradox", "--file", "GEEM2.DB"} << 0 << ""
        << "paradox";
    // The file on disk is Other.db, so this passes on a case-sensitive file system only if the
    // name is looked up without regard to case.
    QTest::newRow("file named, found without case")
        << QStringList {"paradox", "sqlite", "other"}
        << QStringList {"--form", "sqlite", "--file", "OTHER.DB"} << 0 << ""
        << "other";
    QTest::newRow("sqlite named") << both << QStringList {"--form", "sqlite"} << 0 << ""
                                  << "sqlite";
    // No form named: the editor's fallback finds the form the folder holds.
    QTest::newRow("no form, only sqlite") << QStringList {"sqlite"} << QStringList() << 0 << ""
                                          << "sqlite";
    // With both forms in the folder and none named, Paradox is taken.
    QTest::newRow("no form, both") << both << QStringList() << 0 << ""
                                   << "paradox";
}

void TestRowsCommand::namedFormIsObeyed()
{
    QFETCH(QStringList, stores);
    QFETCH(QStringList, options);
    QFETCH(int, exit);
    QFETCH(QString, reason);
    QFETCH(QString, changed);
    QTemporaryDir dir;
    // make writes its SQLite table to GEEM2.DB, so the third store is built in a folder of its
    // own; otherwise it would meet the GEEM2.DB of the "sqlite" store.
    QTemporaryDir otherDir;
    for (const QString &store : stores) {
        if (store == QLatin1String("other")) {
            make(otherDir.path(), QStringLiteral("sqlite"), QStringLiteral("StdItems"), rows);
            // Moves the finished file over under its new name, which gives the folder two SQLite
            // files to choose from.
            QVERIFY(QFile::rename(otherDir.filePath(QStringLiteral("GEEM2.DB")),
                dir.filePath(QStringLiteral("Other.db"))));
        } else {
            make(dir.path(), store, QStringLiteral("StdItems"), rows);
        }
    }
    const CliRun run = cli(QStringList {QStringLiteral("rows"), QStringLiteral("--dir"), dir.path(),
                               QStringLiteral("--table"), QStringLiteral("StdItems"),
                               QStringLiteral("--delete"), QStringLiteral("1")}
        + options);
    QCOMPARE(run.exit, exit);
    if (exit != 0)
        QVERIFY2(run.err.startsWith(QStringLiteral("dbeditor-cli rows: %1: ").arg(reason)),
            qPrintable(run.err));
    else
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));

    const QStringList before {"7|甲|5", "3|乙|1", "9|丙|6"};
    // Deleting row 1 takes 甲 away and renumbers the rest: 3 becomes 0 and 9 becomes 1.
    const QStringList after {"0|乙|1", "1|丙|6"};
    for (const QString &store : stores) {
        // Other.db is queried by its own name; ordering by rowid gives the rows in a fixed order
        // for the comparison.
        const auto read = store == QLatin1String("other")
            ? sqliteShell(dir.filePath(QStringLiteral("Other.db")),
                QStringLiteral("SELECT Idx, Name, StdMode FROM StdItems ORDER BY rowid"))
            : independentRows(dir.path(), store);
        if (!read)
            QSKIP("the sqlite3 shell is not installed");
        // Each store is checked, not just the one meant to change. When the command is refused,
        // `changed` is empty and matches no store, so they must all still hold the old rows.
        QVERIFY2(*read == (store == changed ? after : before), qPrintable(store));
    }
}

QTEST_APPLESS_MAIN(TestRowsCommand)
#include "tst_rowscommand.moc"
