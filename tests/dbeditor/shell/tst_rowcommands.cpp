// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/paradox/paradoxfilelock.h"
#include "failureof.h"
#include "otherconnection.h"
#include "presentation/itemrenumbering.h"
#include "rowtables.h"
#include "shell/edithistory.h"
#include "shell/rowcommands.h"

#include <QTemporaryDir>
#include <QTest>

using namespace RowTables;

namespace {

// Tests pasting, deleting, cutting and adding blank rows, by what the dataset shows, where the
// cursor ends and what the file holds. A row is first copied into a RowBuffer, then the cursor is
// placed and a command is run. The items table is renumbered from 0 after some commands, while the
// monsters table keeps its Idx values. The remaining tests cover typed values, refused values,
// filters and read-only tables, where a failed command must leave rows, cursor and state as they
// were.
const QList<Row> rows = {item(0, QStringLiteral("甲"), 5), item(1, QStringLiteral("乙"), 1),
    item(2, QStringLiteral("丙"), 6), item(3, QStringLiteral("丁"), 5),
    item(4, QStringLiteral("戊"), 2)};

// Names the command in the data rows. commands() and readOnlyRefused() each turn it into a call
// with their own switch, so a new value needs a case in both.
enum class Command { PasteBefore, AppendData, Delete, Cut, InsertBlank, AppendBlank };

} // namespace

Q_DECLARE_METATYPE(Command)

class TestRowCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commands_data();
    void commands();
    void orderSurvivesReload_data();
    void orderSurvivesReload();
    void pasteKeepsTypedValues();
    void pasteFailureNamesTheField();
    void refusedGroupLeavesTheFileRows_data();
    void refusedGroupLeavesTheFileRows();
    void blankRowCountsEveryRow();
    void readOnlyRefused_data();
    void readOnlyRefused();
    void accessRefusedWithItsReason();
};

void TestRowCommands::commands_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");
    QTest::addColumn<Command>("command");
    // Record numbers count from 1 here, so 0 is free to mean that nothing is copied.
    QTest::addColumn<int>("copied"); // the row copied first (0: none)
    QTest::addColumn<int>("at"); // the cursor before the command
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("cursor");
    const QString items = QStringLiteral("StdItems");
    const QString monsters = QStringLiteral("Monster");
    for (const char *form : {"paradox", "sqlite"}) {
        const QString f = QString::fromLatin1(form);
        // Copied row 乙 goes in before 丁 and takes Idx 3; 丁 moves from 3 to 4 and 戊 from 4 to 5.
        // The cursor stays at 4, which is now the pasted row.
        QTest::addRow("%s items paste before 4", form)
            << f << items << Command::PasteBefore << 2 << 4
            << QStringList {"0|甲|5", "1|乙|1", "2|丙|6", "3|乙|1", "4|丁|5", "5|戊|2"} << 4;
        // The copy of 甲 lands at the end, gets Idx 5 in place of its own 0, and the cursor follows
        // it to record 6.
        QTest::addRow("%s items append data", form)
            << f << items << Command::AppendData << 1 << 2
            << QStringList {"0|甲|5", "1|乙|1", "2|丙|6", "3|丁|5", "4|戊|2", "5|甲|5"} << 6;
        // With 丙 gone, 丁 drops from 3 to 2 and 戊 from 4 to 3. The cursor keeps its number and so
        // stands on 丁.
        QTest::addRow("%s items delete 3", form)
            << f << items << Command::Delete << 0 << 3
            << QStringList {"0|甲|5", "1|乙|1", "2|丁|5", "3|戊|2"} << 3;
        // The renumbering ends on the first row and record 5 is gone.
        QTest::addRow("%s items delete the last", form)
            << f << items << Command::Delete << 0 << 5
            << QStringList {"0|甲|5", "1|乙|1", "2|丙|6", "3|丁|5"} << 1;
        // Unlike a delete, a cut leaves the gap at Idx 1.
        QTest::addRow("%s items cut, no renumbering", form)
            << f << items << Command::Cut << 0 << 2
            << QStringList {"0|甲|5", "2|丙|6", "3|丁|5", "4|戊|2"} << 2;
        // The blank row gets 6, one more than the five stored rows, and not one above the highest
        // Idx, which would be 5. The rows after it keep their numbers.
        QTest::addRow("%s items insert blank", form)
            << f << items << Command::InsertBlank << 0 << 3
            << QStringList {"0|甲|5", "1|乙|1", "6||", "2|丙|6", "3|丁|5", "4|戊|2"} << 3;
        // A monster keeps the Idx it was copied with, so 4 now appears twice.
        QTest::addRow("%s monsters paste before 2", form)
            << f << monsters << Command::PasteBefore << 5 << 2
            << QStringList {"0|甲|5", "4|戊|2", "1|乙|1", "2|丙|6", "3|丁|5", "4|戊|2"} << 2;
        // The same command as for the items, but the copied Idx 2 is kept and the cursor stays at
        // 2 instead of moving to the new row.
        QTest::addRow("%s monsters append data", form)
            << f << monsters << Command::AppendData << 3 << 2
            << QStringList {"0|甲|5", "1|乙|1", "2|丙|6", "3|丁|5", "4|戊|2", "2|丙|6"} << 2;
        QTest::addRow("%s monsters delete 1", form)
            << f << monsters << Command::Delete << 0 << 1
            << QStringList {"1|乙|1", "2|丙|6", "3|丁|5", "4|戊|2"} << 1;
        // A blank monster has no Idx either; the cursor goes to the new sixth record.
        QTest::addRow("%s monsters append blank", form)
            << f << monsters << Command::AppendBlank << 0 << 2
            << QStringList {"0|甲|5", "1|乙|1", "2|丙|6", "3|丁|5", "4|戊|2", "||"} << 6;
    }
}

void TestRowCommands::commands()
{
    QFETCH(QString, form);
    QFETCH(QString, table);
    QFETCH(Command, command);
    QFETCH(int, copied);
    QFETCH(int, at);
    QFETCH(QStringList, after);
    QFETCH(int, cursor);
    QTemporaryDir dir;
    make(dir.path(), form, table, rows);
    const auto dataset = open(dir.path(), form, table);
    RowCommands commands(*dataset, table == QLatin1String("StdItems"));
    RowBuffer buffer;
    if (copied > 0) {
        dataset->setRecNo(copied);
        buffer = RowBuffer::ofCurrentRow(*dataset);
    }
    dataset->setRecNo(at);
    switch (command) {
    case Command::PasteBefore:
        commands.YJSJ_BDE(buffer, false, false);
        break;
    case Command::AppendData:
        commands.YJSJ_BDE(buffer, true, table == QLatin1String("StdItems"));
        break;
    case Command::Delete:
        commands.deleteRow();
        break;
    case Command::Cut:
        buffer = commands.cut();
        QCOMPARE(buffer.values(), rows[at - 1].values);
        break;
    case Command::InsertBlank:
    case Command::AppendBlank:
        commands.insertBlank(command == Command::AppendBlank);
        // Left open for editing, stored when posted.
        QCOMPARE(dataset->state(), Dataset::State::Insert);
        dataset->post();
        break;
    }
    QCOMPARE(dataset->recNo(), cursor);
    QCOMPARE(datasetRows(*dataset), after);
    QVERIFY(!dataset->controlsDisabled());

    // The file holds the rows in the order shown, in every form.
    const auto stored = independentRows(dir.path(), form, table);
    if (!stored)
        QSKIP("the sqlite3 shell is not installed");
    QCOMPARE(*stored, after);
}

void TestRowCommands::orderSurvivesReload_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("paradox") << QStringLiteral("paradox");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
}

void TestRowCommands::orderSurvivesReload()
{
    // A row pasted before row 5, a row deleted and put back by undo, and a blank row inserted
    // before the first stand where they were shown after the table is read again; the item
    // sorting then numbers them in that order, and a cell edited after they moved their
    // neighbours lands on its own row.
    QFETCH(QString, form);
    QTemporaryDir dir;
    QList<Row> eight;
    const QStringList names {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛"};
    for (int i = 0; i < names.size(); ++i)
        eight.append(item(i, names[i], i % 3));
    make(dir.path(), form, QStringLiteral("StdItems"), eight);
    const auto dataset = open(dir.path(), form);
    EditHistory history;
    history.follow(dataset.get());
    RowCommands commands(*dataset, false);

    dataset->setRecNo(2);
    const RowBuffer copied = RowBuffer::ofCurrentRow(*dataset);
    dataset->setRecNo(5);
    commands.YJSJ_BDE(copied, false, false);
    dataset->setRecNo(3);
    commands.deleteRow();
    history.undo();
    dataset->setRecNo(1);
    commands.insertBlank(false);
    dataset->setFieldText(1, QStringLiteral("新"));
    dataset->post();
    QStringList shown {"|新|", "0|甲|0", "1|乙|1", "2|丙|2", "3|丁|0", "1|乙|1", "4|戊|1", "5|己|2",
        "6|庚|0", "7|辛|1"};
    QCOMPARE(datasetRows(*dataset), shown);

    // The rows after the moved ones are still found by their keys.
    dataset->setRecNo(7);
    dataset->setFieldText(1, QStringLiteral("改"));
    dataset->post();
    shown[6] = QStringLiteral("4|改|1");
    const auto stored = independentRows(dir.path(), form);
    if (!stored)
        QSKIP("the sqlite3 shell is not installed");
    QCOMPARE(*stored, shown);

    const auto reloaded = open(dir.path(), form);
    QCOMPARE(datasetRows(*reloaded), shown);
    QCOMPARE(ItemRenumbering(*reloaded).run(), 10);
    QStringList numbered;
    for (int i = 0; i < shown.size(); ++i)
        numbered << QString::number(i) + shown[i].mid(shown[i].indexOf(u'|'));
    QCOMPARE(datasetRows(*reloaded), numbered);
    QCOMPARE(*independentRows(dir.path(), form), numbered);
}

void TestRowCommands::pasteKeepsTypedValues()
{
    QTemporaryDir dir;
    // The values are easy to damage if a copy passes through text: leading spaces, a comma, a
    // null, an empty string and a zero.
    make(dir.path(), QStringLiteral("sqlite"), QStringLiteral("Monster"),
        {Row {{qint64(1), QStringLiteral("  逗号,和空格"), QVariant()}, 0},
            Row {{qint64(2), QString(), qint64(0)}, 0}});
    const auto dataset = open(dir.path(), QStringLiteral("sqlite"), QStringLiteral("Monster"));
    RowCommands commands(*dataset, false);
    // The copies go to the end, so records 1 and 2 are still the originals when the loop reaches
    // them.
    for (int row : {1, 2}) {
        dataset->setRecNo(row);
        const RowBuffer buffer = RowBuffer::ofCurrentRow(*dataset);
        commands.YJSJ_BDE(buffer, true, false);
    }
    // quote() tells a null from an empty string: the first prints as NULL, the second as ''.
    const auto stored = sqliteShell(dir.filePath(QStringLiteral("GEEM2.DB")),
        QStringLiteral("SELECT Idx, quote(Name), quote(StdMode) FROM Monster"));
    if (!stored)
        QSKIP("the sqlite3 shell is not installed");
    // The Idx values 1 and 2 repeat because these commands were made without the items flag.
    QCOMPARE(*stored,
        (QStringList {"1|'  逗号,和空格'|NULL", "2|''|0", "1|'  逗号,和空格'|NULL", "2|''|0"}));
}

void TestRowCommands::pasteFailureNamesTheField()
{
    QTemporaryDir dir;
    make(dir.path(), QStringLiteral("paradox"), QStringLiteral("StdItems"), rows);
    // A row copied from a table whose StdMode holds text (another server's table, say).
    const auto other = openSqliteFile(dir.filePath(QStringLiteral("other.db")), true);
    other->execute(QStringLiteral("CREATE TABLE Other(Idx integer, Name text, StdMode text)"));
    other->execute(QStringLiteral("INSERT INTO Other VALUES (9, '外来', '五')"));
    Dataset source(other->openTable(QStringLiteral("Other")));
    // Taken from the dataset as just opened; its table holds the single row inserted above.
    const RowBuffer buffer = RowBuffer::ofCurrentRow(source);

    const auto dataset = open(dir.path(), QStringLiteral("paradox"));
    dataset->setRecNo(2);
    RowCommands commands(*dataset, true);
    try {
        commands.YJSJ_BDE(buffer, false, false);
        QFAIL("the paste was not refused");
    } catch (const ToolkitError &error) {
        QCOMPARE(error.kind(), ToolkitError::Kind::InvalidValue);
        // The text 五 does not fit the numeric StdMode, and the message must say which field
        // refused it.
        QVERIFY2(error.message().contains(QStringLiteral("StdMode")), qPrintable(error.message()));
    }
    // The refused paste must be given up completely: no row left open for editing, controls
    // enabled and the cursor back on 2.
    QCOMPARE(dataset->state(), Dataset::State::Browse);
    QVERIFY(!dataset->controlsDisabled());
    QCOMPARE(dataset->recNo(), 2);
    const QStringList before {"0|甲|5", "1|乙|1", "2|丙|6", "3|丁|5", "4|戊|2"};
    // Neither a half-filled row nor a renumbering may remain, in the dataset or in the file.
    QCOMPARE(datasetRows(*dataset), before);
    QCOMPARE(*pxlibRows(dir.filePath(QStringLiteral("StdItems.DB"))), before);
}

void TestRowCommands::refusedGroupLeavesTheFileRows_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<Command>("command");
    for (const char *form : {"paradox", "sqlite"}) {
        for (const char *refusal : {"Locked", "Conflict"}) {
            const QString f = QString::fromLatin1(form);
            const QString r = QString::fromLatin1(refusal);
            QTest::addRow("%s %s delete", form, refusal) << f << r << Command::Delete;
            QTest::addRow("%s %s paste", form, refusal) << f << r << Command::PasteBefore;
        }
    }
}

void TestRowCommands::refusedGroupLeavesTheFileRows()
{
    // Another program holds the table's lock while the group is written (Locked), or changed
    // the last row after we read it (Conflict): the command is refused, the dataset shows the
    // rows of the file, and the next cell edit lands on the row it was made on.
    QFETCH(QString, form);
    QFETCH(QString, refusal);
    QFETCH(Command, command);
    QTemporaryDir dir;
    make(dir.path(), form, QStringLiteral("StdItems"), rows);
    const bool paradox = form == QLatin1String("paradox");
    const QString path
        = dir.filePath(paradox ? QStringLiteral("StdItems.DB") : QStringLiteral("GEEM2.DB"));
    const auto dataset = open(dir.path(), form);
    dataset->setRecNo(2);
    const RowBuffer buffer = RowBuffer::ofCurrentRow(*dataset);
    dataset->setRecNo(3);

    QStringList file {"0|甲|5", "1|乙|1", "2|丙|6", "3|丁|5", "4|戊|2"};
    if (refusal == QLatin1String("Conflict")) {
        const auto other = storage(dir.path(), form);
        const Row last = other->readAll().at(4);
        Row changed = last;
        changed.values[1] = QStringLiteral("己");
        other->updateRow(4, last, changed);
        file[4] = QStringLiteral("4|己|2");
    }
    const auto run = [&] {
        RowCommands commands(*dataset, true);
        if (command == Command::Delete)
            commands.deleteRow();
        else
            commands.YJSJ_BDE(buffer, false, false);
    };
    if (refusal == QLatin1String("Locked") && paradox) {
        ParadoxFileLock held(path, ParadoxFileLock::Mode::Exclusive, 0);
        QCOMPARE(failureOf(run), refusal);
    } else if (refusal == QLatin1String("Locked")) {
        // A reader in the middle of its transaction keeps the commit out.
        OtherConnection reader(path);
        QCOMPARE(reader.exec(QStringLiteral("BEGIN")), SQLITE_OK);
        QCOMPARE(
            reader.value(QStringLiteral("SELECT count(*) FROM StdItems")), QStringLiteral("5"));
        QCOMPARE(failureOf(run), refusal);
    } else {
        QCOMPARE(failureOf(run), refusal);
    }

    const auto stored = independentRows(dir.path(), form);
    if (!stored)
        QSKIP("the sqlite3 shell is not installed");
    QCOMPARE(*stored, file);
    QCOMPARE(datasetRows(*dataset), file);
    QCOMPARE(dataset->recordCount(), 5);
    QCOMPARE(dataset->recNo(), 3);
    QCOMPARE(dataset->state(), Dataset::State::Browse);
    QVERIFY(!dataset->controlsDisabled());
    QVERIFY(!dataset->isClosed());

    dataset->setRecNo(4);
    dataset->setFieldText(1, QStringLiteral("改"));
    dataset->post();
    file[3] = QStringLiteral("3|改|5");
    QCOMPARE(*independentRows(dir.path(), form), file);
    QCOMPARE(datasetRows(*dataset), file);
}

void TestRowCommands::blankRowCountsEveryRow()
{
    QTemporaryDir dir;
    make(dir.path(), QStringLiteral("paradox"), QStringLiteral("StdItems"), rows);
    const auto dataset = open(dir.path(), QStringLiteral("paradox"));
    dataset->setFilter(QStringLiteral("StdMode=5"));
    dataset->setFiltered(true);
    // Makes sure that the filter really hides three of the five rows before the number is tested.
    QCOMPARE(dataset->recordCount(), 2);
    RowCommands(*dataset, true).insertBlank(false);
    // The number comes from the five rows in the table plus one; counting the two visible rows
    // would give 3. It is read while the new row is still open, without a post.
    QCOMPARE(dataset->fieldText(0), QStringLiteral("6"));
}

void TestRowCommands::readOnlyRefused_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("paste") << Command::PasteBefore;
    QTest::newRow("append data") << Command::AppendData;
    QTest::newRow("delete") << Command::Delete;
    QTest::newRow("cut") << Command::Cut;
    QTest::newRow("insert blank") << Command::InsertBlank;
    QTest::newRow("append blank") << Command::AppendBlank;
}

void TestRowCommands::readOnlyRefused()
{
    QFETCH(Command, command);
    QTemporaryDir dir;
    const auto file = makeReadOnlySqliteItems(dir.path());
    Dataset dataset(file->openTable(QStringLiteral("StdItems")));
    const RowBuffer buffer = RowBuffer::ofCurrentRow(dataset);
    // The cursor leaves the first row, so a command that moves it before failing is noticed.
    dataset.setRecNo(2);
    RowCommands commands(dataset, true);
    const QString failure = failureOf([&] {
        switch (command) {
        case Command::PasteBefore:
            commands.YJSJ_BDE(buffer, false, false);
            break;
        case Command::AppendData:
            commands.YJSJ_BDE(buffer, true, true);
            break;
        case Command::Delete:
            commands.deleteRow();
            break;
        case Command::Cut:
            commands.cut();
            break;
        case Command::InsertBlank:
        case Command::AppendBlank:
            commands.insertBlank(command == Command::AppendBlank);
            break;
        }
    });
    QCOMPARE(failure, QStringLiteral("ReadOnly"));
    // The refusal must come without leaving an insert open, also for the blank-row commands, which
    // normally end in that state.
    QCOMPARE(dataset.state(), Dataset::State::Browse);
    // A renumbering would have turned 7 and 8 into 0 and 1, so these numbers show that it did not
    // run.
    QCOMPARE(datasetRows(dataset), (QStringList {"7|a|5", "8|b|1"}));
    QCOMPARE(dataset.recNo(), 2);
}

void TestRowCommands::accessRefusedWithItsReason()
{
    const QString path = QStringLiteral(TARNEL_FIXTURES_DIR "/gom-server/Mud2/DB/HeroDB.MDB");
    if (!QFile::exists(path))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    Dataset dataset(openAccessFile(path)->openTable(QStringLiteral("StdItems")));
    // The refusal exists only where Access tables open read only; elsewhere the delete could
    // succeed.
    if (!dataset.isReadOnly())
        QSKIP("Access files are writable on this platform");
    const int rows = dataset.recordCount();
    dataset.setRecNo(3);
    try {
        RowCommands(dataset, true).deleteRow();
        QFAIL("the delete was not refused");
    } catch (const ToolkitError &error) {
        QCOMPARE(error.kind(), ToolkitError::Kind::ReadOnly);
        // Compared in full, because the user should learn the reason that applies to Access here
        // and not a general read-only text.
        QCOMPARE(error.message(), QStringLiteral("此平台上的Access数据库只能读取，不能修改"));
    }
    QCOMPARE(dataset.recordCount(), rows);
    QCOMPARE(dataset.recNo(), 3);
}

QTEST_APPLESS_MAIN(TestRowCommands)
#include "tst_rowcommands.moc"
