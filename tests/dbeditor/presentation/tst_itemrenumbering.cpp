// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "failureof.h"
#include "filebytes.h"
#include "otherconnection.h"
#include "presentation/itemrenumbering.h"
#include "rowtables.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace RowTables;

namespace {

// The stored numbers 5, 9, 12, 40 and 41 lie in table order with gaps, and none of them falls in 0
// to 4. A full run must therefore change all five rows, and a number left behind shows up at once.
// The third value is StdMode, the field the filters test.
const QList<Row> items = {item(5, QStringLiteral("木剑"), 5), item(9, QStringLiteral("布衣"), 10),
    item(12, QStringLiteral("屠龙"), 6), item(40, QStringLiteral("金创药"), 0),
    item(41, QStringLiteral("裁决"), 5)};

// Gives the file whose bytes show whether anything was written: the table's own file for
// "paradox", the whole database file for whatever other form is passed.
QString tableFile(const QTemporaryDir &dir, const QString &form)
{
    return dir.filePath(form == QLatin1String("paradox") ? QStringLiteral("StdItems.DB")
                                                         : QStringLiteral("GEEM2.DB"));
}

} // namespace

// Checks ItemRenumbering through a real Dataset over temporary files in both storage forms. Qt
// Test fills a table from each slot ending in _data and then runs the slot of the same name once
// per row. A typical test builds the file, narrows the dataset's view, runs the renumbering with a
// progress callback that looks at the file or interferes with it, and finally compares the stored
// rows, the view and the failure.
class TestItemRenumbering : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void renumbersEveryRowInOneGroup_data();
    void renumbersEveryRowInOneGroup();
    void failureLeavesTheTableAsStored_data();
    void failureLeavesTheTableAsStored();
    void readOnlyRefusedBeforeAnythingIsLifted();
    void readersGoOnWhileABigTableIsRenumbered();
};

void TestItemRenumbering::renumbersEveryRowInOneGroup_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("visible"); // rows shown afterwards, as before
    for (const char *form : {"paradox", "sqlite"}) {
        const QString f = QString::fromLatin1(form);
        QTest::addRow("%s plain", form) << f << QString() << false << QString() << 5;
        QTest::addRow("%s category filter", form)
            << f << QStringLiteral("StdMode=5 or StdMode=6") << true << QString() << 3;
        // The field search's filter, kept exactly: not the box text on both sides of "=".
        QTest::addRow("%s field filter", form)
            << f << QStringLiteral("Name='屠龙'") << true << QString() << 1;
        // A filter text that is set but switched off hides nothing, so all five rows show. Text
        // and flag are compared separately afterwards, so a run that turned the filter on would
        // fail here.
        QTest::addRow("%s filter switched off", form)
            << f << QStringLiteral("StdMode=5") << false << QString() << 5;
        // The filter leaves 木剑, 屠龙 and 裁决, and the search for 剑 then keeps 木剑 alone, hence 1.
        QTest::addRow("%s filter and search", form)
            << f << QStringLiteral("StdMode=5 or StdMode=6") << true << QStringLiteral("剑") << 1;
    }
}

void TestItemRenumbering::renumbersEveryRowInOneGroup()
{
    QFETCH(QString, form);
    QFETCH(QString, filter);
    QFETCH(bool, filtered);
    QFETCH(QString, search);
    QFETCH(int, visible);
    QTemporaryDir dir;
    make(dir.path(), form, QStringLiteral("StdItems"), items);
    const auto dataset = open(dir.path(), form);
    dataset->setFilter(filter);
    dataset->setFiltered(filtered);
    dataset->setSearchText(search);
    // Confirms that the view is really narrowed before the run. With 1 or 3 rows showing, run()
    // can return 5 just by reaching the hidden rows too.
    QCOMPARE(dataset->recordCount(), visible);

    // Nothing reaches the file before the walk is over: one rewrite, one transaction.
    const QString path = tableFile(dir, form);
    const QByteArray before = bytesOf(path);
    int unchangedDuringWalk = 0;
    qint64 last = 0;
    QSignalSpy groups(dataset.get(), &Dataset::groupEnded);
    // The total must be 5 even when the filter shows a single row. A QCOMPARE that fails in here
    // leaves the lambda, not the test, so the run goes on and the failure is still recorded.
    ItemRenumbering renumbering(*dataset, [&](qint64 done, qint64 total) {
        QCOMPARE(total, 5);
        last = done;
        if (bytesOf(path) == before)
            ++unchangedDuringWalk;
    });
    QCOMPARE(renumbering.run(), 5);
    QCOMPARE(last, 5);
    // Five callbacks found the file as it was, including the one for the last row, so writing
    // begins after the walk.
    QCOMPARE(unchangedDuringWalk, 5);
    QCOMPARE(groups.count(), 1);
    QVERIFY(bytesOf(path) != before);

    // Reads the file by another route than the dataset under test, so a wrong row cached in the
    // dataset cannot hide. An empty result skips the current data row, together with the view
    // checks below.
    const auto stored = independentRows(dir.path(), form);
    if (!stored)
        QSKIP("the sqlite3 shell is not installed");
    QCOMPARE(*stored,
        (QStringList {QStringLiteral("0|木剑|5"), QStringLiteral("1|布衣|10"),
            QStringLiteral("2|屠龙|6"), QStringLiteral("3|金创药|0"), QStringLiteral("4|裁决|5")}));
    // The run has to lift filter and search to reach hidden rows; from here on the test expects
    // both back, the same count showing and the cursor on the first visible row.
    QCOMPARE(dataset->filter(), filter);
    QCOMPARE(dataset->isFiltered(), filtered);
    QCOMPARE(dataset->searchText(), search);
    QCOMPARE(dataset->recordCount(), visible);
    QCOMPARE(dataset->recNo(), 1);
}

void TestItemRenumbering::failureLeavesTheTableAsStored_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("stored");
    // Paradox: another program writes the table while the walk runs; the rewrite at the end of
    // the group is refused and that program's row stays.
    QTest::newRow("paradox, another writer")
        << QStringLiteral("paradox") << QStringLiteral("Conflict")
        << QStringList {QStringLiteral("5|木剑|5"), QStringLiteral("9|别人改的|10"),
               QStringLiteral("12|屠龙|6"), QStringLiteral("40|金创药|0"),
               QStringLiteral("41|裁决|5")};
    // SQLite: the third row's write fails; the two before it are rolled back.
    QTest::newRow("sqlite, a row refused")
        << QStringLiteral("sqlite") << QStringLiteral("InvalidValue")
        << QStringList {QStringLiteral("5|木剑|5"), QStringLiteral("9|布衣|10"),
               QStringLiteral("12|屠龙|6"), QStringLiteral("40|金创药|0"),
               QStringLiteral("41|裁决|5")};
}

void TestItemRenumbering::failureLeavesTheTableAsStored()
{
    QFETCH(QString, form);
    QFETCH(QString, failure);
    QFETCH(QStringList, stored);
    QTemporaryDir dir;
    make(dir.path(), form, QStringLiteral("StdItems"), items);
    // The trigger goes in before the dataset opens the file. It fires on the new number, not the
    // old one: the third row changes from 12 to 2 and is refused after the first two became 0 and
    // 1.
    if (form == QLatin1String("sqlite"))
        openSqliteFile(dir.filePath(QStringLiteral("GEEM2.DB")))
            ->execute(
                QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON StdItems WHEN NEW.Idx = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto dataset = open(dir.path(), form);
    dataset->setFilter(QStringLiteral("StdMode=5"));
    dataset->setFiltered(true);
    dataset->setSearchText(QStringLiteral("剑"));

    // The interference comes at the third of five rows, while the walk is still under way. The
    // SQLite row needs none, as its trigger does the refusing.
    ItemRenumbering renumbering(*dataset, [&](qint64 done, qint64) {
        if (form != QLatin1String("paradox") || done != 3)
            return;
        // This dataset has its own storage and no filter, so record 2 is the row numbered 9 and
        // field 1 is its name. Its post reaches the file before the renumbering writes.
        Dataset other(storage(dir.path(), form));
        other.setRecNo(2);
        other.setFieldText(1, QStringLiteral("别人改的"));
        other.post();
    });
    QCOMPARE(failureOf([&] { renumbering.run(); }), failure);

    const auto read = independentRows(dir.path(), form);
    if (!read)
        QSKIP("the sqlite3 shell is not installed");
    QCOMPARE(*read, stored);
    // The dataset's own rows must match the file too. In the Paradox case that includes the other
    // program's name, which this dataset can know just by reading the table again.
    QCOMPARE(datasetRows(*dataset), stored);
    QCOMPARE(dataset->filter(), QStringLiteral("StdMode=5"));
    QVERIFY(dataset->isFiltered());
    QCOMPARE(dataset->searchText(), QStringLiteral("剑"));
    QCOMPARE(dataset->recordCount(), 1);
    // A run that ends in an exception must still undo its preparations: controls enabled again and
    // the bulk group closed.
    QVERIFY(!dataset->controlsDisabled());
    QVERIFY(!dataset->inBulk());
}

void TestItemRenumbering::readOnlyRefusedBeforeAnythingIsLifted()
{
    QTemporaryDir dir;
    const auto file = makeReadOnlySqliteItems(dir.path());
    Dataset dataset(file->openTable(QStringLiteral("StdItems")));
    dataset.setFilter(QStringLiteral("StdMode=5"));
    dataset.setFiltered(true);
    // The spy starts after the filter is set, so the expected count of 0 covers run() alone: the
    // refusal comes before the view is touched or a row is walked.
    QSignalSpy resets(&dataset, &Dataset::rowsReset);
    int walked = 0;
    ItemRenumbering renumbering(dataset, [&](qint64, qint64) { ++walked; });
    QCOMPARE(failureOf([&] { renumbering.run(); }), QStringLiteral("ReadOnly"));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(walked, 0);
    QCOMPARE(dataset.recordCount(), 1);
    QCOMPARE(dataset.storedTextAt(0, 0), QStringLiteral("7"));
}

void TestItemRenumbering::readersGoOnWhileABigTableIsRenumbered()
{
    // A game server reads its SQLite file while the editor renumbers 100,000 items: the group's
    // pages are many times SQLite's usual cache, yet no reader is refused before the commit,
    // and every reader sees the table as it was until then. The reader waits for nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GEEM2.DB"));
    {
        // This connection ends with the block, before the dataset opens the file. The numbers run
        // from 200000 down to 100001, clear of the new range 0 to 99999, and the 24 dashes in each
        // name make the file larger.
        OtherConnection db(path);
        QCOMPARE(
            db.exec(QStringLiteral(
                "CREATE TABLE StdItems (Idx integer, Name string(30), StdMode integer);"
                "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 99999)"
                " INSERT INTO StdItems SELECT 200000 - x, '物品' || x || printf('%.24c', '-'),"
                " x % 90 FROM n;")),
            SQLITE_OK);
        // Twice SQLite's usual cache (2,000 KiB) at least.
        QVERIFY(db.value(QStringLiteral("PRAGMA page_count")).toLongLong() * 4096 > 2 * 2048000);
    }
    const auto dataset = open(dir.path(), QStringLiteral("sqlite"));
    OtherConnection reader(path);
    // Row count and sum of the numbers: 100000 times 200000, less 4999950000 for the sum of x, is
    // 15000050000.
    const QString before = QStringLiteral("100000|15000050000");
    int reads = 0;
    QStringList refused;
    // Reads happen at 10000, 20000 and so on up to 100000, which makes ten. Even the last comes
    // before the commit, so it must still see the old sum. Any other answer is kept with its
    // position.
    ItemRenumbering renumbering(*dataset, [&](qint64 done, qint64) {
        if (done % 10000 != 0)
            return;
        ++reads;
        const QString seen = reader.rows(QStringLiteral("SELECT count(*), sum(Idx) FROM StdItems"));
        if (seen != before)
            refused << QStringLiteral("%1: %2").arg(done).arg(seen);
    });
    QCOMPARE(renumbering.run(), 100000);
    QCOMPARE(reads, 10);
    QCOMPARE(refused, QStringList());
    // The same connection now sees the commit: 0 to 99999 add up to 4999950000.
    QCOMPARE(reader.rows(QStringLiteral("SELECT count(*), sum(Idx) FROM StdItems")),
        QStringLiteral("100000|4999950000"));
}

// Builds a main() without an application object. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestItemRenumbering)
#include "tst_itemrenumbering.moc"
