// SPDX-License-Identifier: GPL-3.0-or-later
#include "../data/memorystorage.h"
#include "data/dataset.h"
#include "presentation/gridcellwriter.h"
#include "presentation/gridclipboard.h"

#include <QTest>

#include <memory>

namespace {

// Runs pasted and deleted cell texts through GridCellWriter against a Dataset that sits on
// in-memory storage. A paste case first puts the dataset in some state, lets GridClipboard turn
// the clip text into cells, writes them, and then compares the visible rows, the storage log, the
// reported errors and the final state. Table keeps a handle on the storage's shared part, so log
// and counters stay readable after the dataset has taken the storage over. The cells must be
// computed after the preparation, because an appended row changes the record count.
const QList<int> allColumns = {0, 1, 2, 3};

/// Four rows "1|怪物1|100|1.5" ... "4|怪物4|400|1.5" in memory; HP takes whole numbers only.
struct Table
{
    std::shared_ptr<MemoryStorage::Shared> shared = std::make_shared<MemoryStorage::Shared>();
    std::unique_ptr<Dataset> dataset;

    Table()
    {
        // The positions here are the column numbers used in the cases: 0 Idx, 1 Name, 2 HP, 3
        // Speed. HP and Speed are numeric, which is what makes "abc" or "x" a refused cell there.
        const QList<Field> fields = {{QStringLiteral("Idx"), FieldType::Long, 0, false},
            {QStringLiteral("Name"), FieldType::Alpha, 14, false},
            {QStringLiteral("HP"), FieldType::Long, 0, false},
            {QStringLiteral("Speed"), FieldType::Number, 0, false}};
        for (int i = 1; i <= 4; ++i)
            shared->rows.append(
                Row {{qint64(i), QStringLiteral("怪物%1").arg(i), qint64(100 * i), 1.5}, 0});
        dataset = std::make_unique<Dataset>(std::make_unique<MemoryStorage>(fields, shared));
    }

    /// Every visible row as "Idx|Name|HP|Speed".
    QStringList rows() const
    {
        QStringList out;
        // Rows count from 0 here, while setRecNo() and recNo() count from 1. A new row that is
        // still open is part of recordCount() and appears as "|||".
        for (int row = 0; row < dataset->recordCount(); ++row)
            out << dataset->rowTexts(row).join(u'|');
        return out;
    }
};

struct Reports
{
    QList<ToolkitError::Kind> kinds;
    QStringList messages;

    // The returned function captures this, so the Reports object has to outlive the writer that
    // calls it. Both lists grow together, so equal positions belong to one report.
    GridCellWriter::Report recorder()
    {
        return [this](const QString &message, ToolkitError::Kind kind) {
            messages << message;
            kinds << kind;
        };
    }
};

} // namespace

class TestGridCellWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paste_data();
    void paste();
    void deleteLeavesTheLastRowOpen();
};

void TestGridCellWriter::paste_data()
{
    QTest::addColumn<QString>("before"); // what the user did first, see paste()
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("rows"); // visible rows afterwards
    QTest::addColumn<QStringList>("stored"); // storage log afterwards
    QTest::addColumn<QList<ToolkitError::Kind>>("reports");
    QTest::addColumn<int>("state"); // Dataset::State afterwards

    const QStringList untouched
        = {"1|怪物1|100|1.5", "2|怪物2|200|1.5", "3|怪物3|300|1.5", "4|怪物4|400|1.5"};
    // Works on a fresh copy of the four rows each time: with({{0, "9|快马|100|1.5"}}) replaces the
    // first row and leaves the other three, without touching later cases.
    const auto with = [&untouched](QList<std::pair<int, QString>> changes) {
        QStringList rows = untouched;
        for (const auto &[row, text] : changes)
            rows[row] = text;
        return rows;
    };
    const int browse = int(Dataset::State::Browse);
    const QList<ToolkitError::Kind> none;
    const QList<ToolkitError::Kind> refused {ToolkitError::Kind::InvalidValue};

    // A paste stores every row it touched, the last one too, in one bulk group.
    QTest::newRow("LF block") << ""
                              << "9\t快马\n10\t慢马" << 0 << 0 << true
                              << with({{0, "9|快马|100|1.5"}, {1, "10|慢马|200|1.5"}})
                              << QStringList {"update 0", "update 1"} << none << browse;
    QTest::newRow("CR LF block with a trailing line end")
        << ""
        << "9\t快马\r\n10\t慢马\r\n"
        << 0 << 0 << true << with({{0, "9|快马|100|1.5"}, {1, "10|慢马|200|1.5"}})
        << QStringList {"update 0", "update 1"} << none << browse;
    // From row 1, column 2, the 7 and 8 go to HP and Speed. The second line holds a single text,
    // so row 2 gets HP 9 and keeps its Speed of 1.5.
    QTest::newRow("short rows") << ""
                                << "7\t8\n9" << 1 << 2 << true
                                << with({{1, "2|怪物2|7|8"}, {2, "3|怪物3|9|1.5"}})
                                << QStringList {"update 1", "update 2"} << none << browse;
    QTest::newRow("empty texts blank their fields")
        << ""
        << "\t\t" << 0 << 1 << true << with({{0, "1|||"}}) << QStringList {"update 0"} << none
        << browse;
    // Row 4 exists only because "append" ran first; it is the fifth row and is logged as an
    // insert, not an update.
    QTest::newRow("into the new row")
        << "append"
        << "5\t新马" << 4 << 0 << true << untouched + QStringList {"5|新马||"}
        << QStringList {"insert 4"} << none << browse;
    // The blank row sits at index 1, so the cells aim at rows 2 and 3. Leaving the blank row
    // removes it and the others move up to 1 and 2; unless the targets move too, x2 would land on
    // 怪物3.
    QTest::newRow("below an untouched new row the cells follow their rows up")
        << "insert at 1"
        << "x2\nx3" << 2 << 1 << true << with({{1, "2|x2|200|1.5"}, {2, "3|x3|300|1.5"}})
        << QStringList {"update 1", "update 2"} << none << browse;
    // The new row went when the paste left it, so its cells fall below the last row and are
    // dropped; the rows above are stored as in any paste.
    QTest::newRow("over an untouched new row its cells are dropped")
        << "append"
        << "a\nb" << 3 << 1 << true << with({{3, "4|a|400|1.5"}}) << QStringList {"update 3"}
        << none << browse;
    // HP accepts the 55 before Speed refuses "abc". The whole row is put back, so the 55 is gone
    // as well and nothing reaches the storage.
    QTest::newRow("refused cell: the row as before")
        << ""
        << "55\tabc" << 2 << 2 << false << untouched << QStringList {} << refused << browse;
    QTest::newRow("refused cell on the third row: the rows before it stay pasted")
        << ""
        << "7\n8\nx" << 0 << 2 << false << with({{0, "1|怪物1|7|1.5"}, {1, "2|怪物2|8|1.5"}})
        << QStringList {"update 0", "update 1"} << refused << browse;
    QTest::newRow("refused cell in the new row: still new and blank")
        << "append"
        << "3\tabc" << 4 << 2 << false << untouched + QStringList {"|||"} << QStringList {}
        << refused << int(Dataset::State::Insert);
    // Only the paste's own change, HP 1, is taken back. The name typed earlier survives, still
    // unstored, and the row stays in the Edit state.
    QTest::newRow("refused cell in a row being edited: the edit as it was")
        << "edit 1"
        << "1\tabc" << 1 << 2 << false << with({{1, "2|改|200|1.5"}}) << QStringList {} << refused
        << int(Dataset::State::Edit);
}

void TestGridCellWriter::paste()
{
    QFETCH(QString, before);
    QFETCH(QString, clip);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, ok);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, stored);
    QFETCH(QList<ToolkitError::Kind>, reports);
    QFETCH(int, state);
    Table table;
    Dataset &dataset = *table.dataset;
    // setRecNo(2) selects the row at index 1, so insert() puts the blank row there and the edit
    // changes 怪物2.
    if (before == QLatin1String("append")) {
        dataset.append();
    } else if (before == QLatin1String("insert at 1")) {
        dataset.setRecNo(2);
        dataset.insert();
    } else if (before == QLatin1String("edit 1")) {
        dataset.setRecNo(2);
        dataset.setFieldText(1, QStringLiteral("改"));
    }
    Reports told;
    // recordCount() is read after the preparation, so it is 5 following an append; with 4 the
    // cells for row 4 would be cut off.
    const QList<GridCellText> cells
        = GridClipboard::pastedCells(clip, row, column, allColumns, dataset.recordCount());
    QVERIFY(!cells.isEmpty());

    QCOMPARE(
        GridCellWriter(dataset, told.recorder()).write(cells, GridCellWriter::LastRow::Store), ok);
    QCOMPARE(table.rows(), rows);
    QCOMPARE(table.shared->log, stored);
    QCOMPARE(told.kinds, reports);
    QVERIFY(!told.messages.contains(QString()));
    QCOMPARE(int(dataset.state()), state);
    // One group per write, closed again even after a refusal, and as many writes inside groups as
    // the log has entries.
    QCOMPARE(table.shared->bulkGroups, 1);
    QCOMPARE(table.shared->bulkDepth, 0);
    QCOMPARE(table.shared->writesInGroups, stored.size());
}

void TestGridCellWriter::deleteLeavesTheLastRowOpen()
{
    Table table;
    Dataset &dataset = *table.dataset;
    Reports told;
    const QList<GridCellText> cells = {{1, 1, {}}, {1, 2, {}}, {2, 1, {}}};
    QVERIFY(
        GridCellWriter(dataset, told.recorder()).write(cells, GridCellWriter::LastRow::KeepOpen));
    // Row 2 was stored when the cursor left it; row 3 stays open for the user to go on.
    QCOMPARE(table.shared->log, QStringList {"update 1"});
    QCOMPARE(dataset.recNo(), 3);
    QCOMPARE(dataset.state(), Dataset::State::Edit);
    // The blanked name of row index 2 is visible although the log holds just "update 1": rows()
    // also shows the edit that is still open.
    QCOMPARE(
        table.rows(), QStringList({"1|怪物1|100|1.5", "2|||1.5", "3||300|1.5", "4|怪物4|400|1.5"}));
    QVERIFY(told.kinds.isEmpty());
}

QTEST_APPLESS_MAIN(TestGridCellWriter)
#include "tst_gridcellwriter.moc"
