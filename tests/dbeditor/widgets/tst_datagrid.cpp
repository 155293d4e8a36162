// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/datasetmodel.h"
#include "presentation/columnwidthpolicy.h"
#include "testtable.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using Cell = QPair<int, int>;

// Each test builds its own TestTable, shows a grid over it, drives the grid with mouse and key
// events or direct calls, and compares the grid's current cell, the dataset's state and what
// reached the storage log. Grid rows count from 0 and recNo() from 1, so row 3 is record 4.
class TestDataGrid : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void looksAsDesigned();
    void viewMovesDataset();
    void datasetMovesView_data();
    void datasetMovesView();
    void leavingUntouchedNewRowLandsOnClickedRow();
    void downOnLastRow_data();
    void downOnLastRow();
    void downWhileTypingOnLastRow();
    void enterKey_data();
    void enterKey();
    void enterAfterTypingMovesOn();
    void refusedTypingKeepsTheEditor();
    void copyCells_data();
    void copyCells();
    void pasteCells_data();
    void pasteCells();
    void pasteBadValueKeepsRow_data();
    void pasteBadValueKeepsRow();
    void deleteAndCutCells();
    void shortcuts();
    void readOnlyRefusalsAreReported();
    void escapeGivesTheRowBack();
    void columnsFitTitlesAndValues();
    void refusedMoveIsReported();
    void titleClickNamesField();
    void keyReleaseIsReported();
    void rowMenuOnEveryCell_data();
    void rowMenuOnEveryCell();
    void frozenColumnsStayInView();
    void frozenColumnsFollowMovedColumns();
    void frozenCellIsEditedInOverlay();

private:
    /// A shown grid over `table`, `width` pixels wide.
    static std::unique_ptr<DataGrid> shownGrid(TestTable &table, int width = 640);
    // Row and column are model indexes, so a moved column is still found by its original number.
    static void clickCell(DataGrid &grid, int row, int column);
};

// The grid gets only a raw pointer to the dataset. Tests therefore declare the table before the
// grid, so that the grid is destroyed first.
std::unique_ptr<DataGrid> TestDataGrid::shownGrid(TestTable &table, int width)
{
    auto grid = std::make_unique<DataGrid>();
    grid->setObjectName(QStringLiteral("DBGridEh2"));
    grid->setDataset(table.dataset.get());
    grid->resize(width, 320);
    grid->show();
    // Several tests find the cell editor through QApplication::focusWidget(), which needs an
    // active window.
    grid->activateWindow();
    // Only a warning, so tests that do not depend on the focus can still run where windows are not
    // activated.
    if (!QTest::qWaitForWindowActive(grid.get()))
        qWarning("grid window did not become active");
    return grid;
}

void TestDataGrid::clickCell(DataGrid &grid, int row, int column)
{
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // grid. The cell has to be in view already, as nothing scrolls here.
    const QRect rect = grid.visualRect(grid.model()->index(row, column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
}

void TestDataGrid::looksAsDesigned()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    QCOMPARE(grid->font().pixelSize(), 13);
    QCOMPARE(grid->font().families().value(0), QStringLiteral("SimSun"));
    // The same typeface is listed under its English and its Chinese name; only the English one has
    // a fixed place, the first.
    QVERIFY(grid->font().families().contains(QStringLiteral(u"宋体")));
    QCOMPARE(grid->horizontalHeader()->font().pixelSize(), 11);
    QCOMPARE(grid->horizontalHeader()->height(), 30);
    QCOMPARE(grid->horizontalScrollBar()->height(), 25);
    QVERIFY(grid->horizontalHeader()->sectionsMovable());
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QCOMPARE(grid->model()->columnCount(), 4);
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // The grid has a current cell as soon as it is shown, without a click: the first record.
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));
}

void TestDataGrid::viewMovesDataset()
{
    TestTable table(5);
    auto grid = shownGrid(table);
    QSignalSpy clicked(grid.get(), &DataGrid::cellClicked);

    clickCell(*grid, 3, 1);
    // Row 3 of the grid is record 4; the signal below reports the grid's own numbers, 3 and 1.
    QCOMPARE(table.dataset->recNo(), 4);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 3);
    QCOMPARE(clicked.at(0).at(1).toInt(), 1);

    QTest::keyClick(grid.get(), Qt::Key_Up);
    QCOMPARE(table.dataset->recNo(), 3);
    // Ctrl+End goes to the last cell of the table, so the dataset follows to record 5.
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(table.dataset->recNo(), 5);
}

void TestDataGrid::datasetMovesView_data()
{
    // The moves are words separated by single blanks, run in order by the test; the row is the
    // expected one, counted from 0.
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("row");
    QTest::newRow("next") << "next" << 1;
    QTest::newRow("last") << "last" << 4;
    QTest::newRow("last, prior") << "last prior" << 3;
    QTest::newRow("last, first") << "last first" << 0;
    QTest::newRow("record number") << "recno3" << 2;
    // With the last of five rows gone the cursor falls back to the new last one, row 3.
    QTest::newRow("delete the last row") << "last remove" << 3;
    // The new row counts at once: it is row 5, the sixth. Cancelling it in the next case leads
    // back to row 4.
    QTest::newRow("append") << "append" << 5;
    QTest::newRow("append, cancel") << "append cancel" << 4;
}

void TestDataGrid::datasetMovesView()
{
    QFETCH(QString, moves);
    QFETCH(int, row);
    TestTable table(5);
    auto grid = shownGrid(table);
    // Starts in column 2, not 0, so that the column check at the end would notice a jump back to
    // the first column.
    clickCell(*grid, 0, 2);
    // The moves go straight to the dataset, past the grid, which has to follow by itself.
    Dataset &ds = *table.dataset;
    for (const QString &move : moves.split(QLatin1Char(' '))) {
        if (move == QLatin1String("next"))
            ds.next();
        else if (move == QLatin1String("prior"))
            ds.prior();
        else if (move == QLatin1String("first"))
            ds.first();
        else if (move == QLatin1String("last"))
            ds.last();
        else if (move == QLatin1String("recno3"))
            ds.setRecNo(3);
        else if (move == QLatin1String("remove"))
            ds.remove();
        else if (move == QLatin1String("append"))
            ds.append();
        else if (move == QLatin1String("cancel"))
            ds.cancel();
    }
    QCOMPARE(ds.recNo(), row + 1);
    QCOMPARE(grid->currentIndex().row(), row);
    // The column the user was in stays.
    QCOMPARE(grid->currentIndex().column(), 2);
}

void TestDataGrid::leavingUntouchedNewRowLandsOnClickedRow()
{
    TestTable table(5);
    auto grid = shownGrid(table);
    // The cursor stands on the second row, so the insert below puts the new row at index 1 and
    // pushes 怪物4 from index 3 to 4.
    clickCell(*grid, 1, 1);
    table.dataset->insert(); // a new row before row 1; the old rows 1.. are now 2..
    QCOMPARE(grid->model()->rowCount(), 6);
    QCOMPARE(grid->currentIndex().row(), 1);

    // Clicking the row shown as 怪物4 drops the untouched new row and stays on 怪物4.
    QCOMPARE(grid->model()->index(4, 1).data().toString(), QStringLiteral("怪物4"));
    // Dropping the new row moves 怪物4 back from index 4 to 3. A cursor that merely kept the clicked
    // number 4 would end up on 怪物5.
    clickCell(*grid, 4, 1);
    QCOMPARE(table.dataset->state(), Dataset::State::Browse);
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(table.dataset->fieldText(1), QStringLiteral("怪物4"));
    QCOMPARE(grid->currentIndex().row(), table.dataset->recNo() - 1);
}

void TestDataGrid::downOnLastRow_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("currentRow");
    // Five records are loaded, so row 4 is the last. Only Down from there with appending allowed
    // gives a sixth row; the middle row just moves on.
    QTest::newRow("last row, allowed") << true << 4 << 6 << 5;
    QTest::newRow("last row, not allowed") << false << 4 << 5 << 4;
    QTest::newRow("middle row, allowed") << true << 2 << 5 << 3;
}

void TestDataGrid::downOnLastRow()
{
    QFETCH(bool, allowed);
    QFETCH(int, startRow);
    QFETCH(int, rows);
    QFETCH(int, currentRow);
    TestTable table(5);
    auto grid = shownGrid(table);
    grid->setAppendAllowed(allowed);
    clickCell(*grid, startRow, 2);

    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(grid->model()->rowCount(), rows);
    QCOMPARE(table.dataset->recordCount(), rows);
    QCOMPARE(table.dataset->recNo(), currentRow + 1);
    QCOMPARE(grid->currentIndex(), grid->model()->index(currentRow, 2));
    // An expected count above 5 marks the case with a new row, which is the one that leaves the
    // dataset in Insert.
    QCOMPARE(table.dataset->state(), rows > 5 ? Dataset::State::Insert : Dataset::State::Browse);
    // The new row is blank and nothing reached the storage yet.
    if (rows > 5)
        QCOMPARE(grid->model()->index(5, 1).data().toString(), QString());
    QVERIFY(table.shared->log.isEmpty());

    // Down on the untouched new row keeps a single new row.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    // Six only where the first press made a new row. In the other two cases the count stays at 5:
    // from the middle row the second press merely goes from row 3 to row 4.
    QCOMPARE(table.dataset->recordCount(), rows > 5 ? 6 : std::min(rows, 5));
}

void TestDataGrid::downWhileTypingOnLastRow()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    clickCell(*grid, 2, 2);
    QTest::keyClick(grid.get(), Qt::Key_5); // typing opens the editor
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid.get());
    // The key goes to the editor, because that is what has the focus while typing. One press must
    // close it, store the row and append a new one, in this order.
    QTest::keyClick(editor, Qt::Key_Down);
    // The typed text is kept and stored before the new row starts.
    QCOMPARE(table.shared->log, QStringList {"update 2"});
    // The digit that opened the editor is also its first text, and it replaced the old value of
    // row 2 in the storage.
    QCOMPARE(table.shared->rows[2].values[2].toLongLong(), 5);
    QCOMPARE(table.dataset->recordCount(), 4);
    QCOMPARE(table.dataset->state(), Dataset::State::Insert);
    // The new row is entered in the column where the typing took place.
    QCOMPARE(grid->currentIndex(), grid->model()->index(3, 2));
}

void TestDataGrid::enterKey_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<Cell>("from");
    QTest::addColumn<Cell>("to");
    // The table has four columns, 0 to 3. From (1,3) Enter therefore wraps to (2,0), and from
    // (4,3) there is no next cell.
    QTest::newRow("on, next column") << true << Cell(0, 0) << Cell(0, 1);
    QTest::newRow("on, last column to next row") << true << Cell(1, 3) << Cell(2, 0);
    QTest::newRow("on, last cell stays") << true << Cell(4, 3) << Cell(4, 3);
    QTest::newRow("off") << false << Cell(0, 0) << Cell(0, 0);
}

void TestDataGrid::enterKey()
{
    QFETCH(bool, on);
    QFETCH(Cell, from);
    QFETCH(Cell, to);
    TestTable table(5);
    auto grid = shownGrid(table);
    grid->setEnterMovesToNextCell(on);
    clickCell(*grid, from.first, from.second);
    QTest::keyClick(grid.get(), Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), grid->model()->index(to.first, to.second));
    QCOMPARE(table.dataset->recNo(), to.first + 1);
    // Browse also shows that Enter on the last cell did not append a row, unlike Down on the last
    // row.
    QCOMPARE(table.dataset->state(), Dataset::State::Browse);
}

void TestDataGrid::enterAfterTypingMovesOn()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    grid->setEnterMovesToNextCell(true);
    clickCell(*grid, 0, 2);
    QTest::keyClick(grid.get(), Qt::Key_7); // typing opens the editor
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid.get());
    // The 7 that opened the editor is kept, so this second one makes 77.
    QTest::keyClick(editor, Qt::Key_7);
    QTest::keyClick(editor, Qt::Key_Return);
    // Polled, since closing the editor and moving on may need a turn of the event loop.
    QTRY_COMPARE(grid->currentIndex(), grid->model()->index(0, 3));
    QCOMPARE(table.dataset->fieldText(2), QStringLiteral("77"));
    // Moving on within the same row does not store it; the row stays in Edit until the cursor
    // leaves it.
    QCOMPARE(table.dataset->state(), Dataset::State::Edit);
}

void TestDataGrid::refusedTypingKeepsTheEditor()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    grid->setEnterMovesToNextCell(true);
    // The signal carries the message as argument 0 and the error kind as argument 1.
    QSignalSpy failed(grid.get(), &DataGrid::failed);
    clickCell(*grid, 0, 2);
    QTest::keyClick(grid.get(), Qt::Key_X);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid.get());
    QTest::keyClick(editor, Qt::Key_1);
    QTest::keyClick(editor, Qt::Key_Return);
    // Refused with a word, and the text stays in the cell's editor instead of vanishing.
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(1).toInt(), int(ToolkitError::Kind::InvalidValue));
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("x1")));
    // Enter would have moved to column 3 had the value been taken; the refusal holds the cursor on
    // the cell.
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 2));
    // The editor is looked up afresh, because the one showing the text now need not be the widget
    // that was typed into.
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(line && grid->viewport()->isAncestorOf(line));
    QCOMPARE(line->text(), QStringLiteral("x1"));
    // The refused text lives in the editor only; the dataset still has the loaded value.
    QCOMPARE(table.dataset->fieldText(2), QStringLiteral("100"));
    // Escape leaves it with the stored value.
    QTest::keyClick(line, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), grid.get());
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("100"));
}

void TestDataGrid::copyCells_data()
{
    QTest::addColumn<QList<Cell>>("selected");
    QTest::addColumn<bool>("moveHpFirst");
    QTest::addColumn<QString>("text");
    QTest::newRow("one cell") << QList<Cell> {{1, 1}} << false << QStringLiteral("怪物2");
    // Cells of a row are joined by tabs and rows by a line feed, with none after the last row.
    QTest::newRow("block") << QList<Cell> {{1, 1}, {1, 2}, {2, 1}, {2, 2}} << false
                           << QStringLiteral("怪物2\t200\n怪物3\t300");
    // The copied area is the rectangle around the selection, rows 0 to 1 and columns 0 to 2. Cells
    // in it that are not selected become empty text, so each line has two tabs.
    QTest::newRow("gaps stay empty")
        << QList<Cell> {{0, 0}, {1, 2}} << false << QStringLiteral("1\t\t\n\t\t200");
    // Moved to the front, column 2 lies right beside column 0. It is therefore copied first, and
    // no gap for column 1 appears between them.
    QTest::newRow("display order")
        << QList<Cell> {{0, 0}, {0, 2}} << true << QStringLiteral("100\t1");
}

void TestDataGrid::copyCells()
{
    QFETCH(QList<Cell>, selected);
    QFETCH(bool, moveHpFirst);
    QFETCH(QString, text);
    TestTable table(4);
    auto grid = shownGrid(table);
    // moveSection() takes display positions; as nothing has moved before, position 2 is also
    // column 2.
    if (moveHpFirst)
        grid->horizontalHeader()->moveSection(2, 0);
    // A known text, so that content left from an earlier case cannot pass for a fresh copy.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Clears what showing the grid may have selected; the copy must contain just the cells of the
    // test case.
    grid->selectionModel()->clearSelection();
    for (const Cell &cell : selected)
        grid->selectionModel()->select(
            grid->model()->index(cell.first, cell.second), QItemSelectionModel::Select);
    grid->copyCells();
    QCOMPARE(QApplication::clipboard()->text(), text);
}

void TestDataGrid::pasteCells_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<QStringList>("expected"); // "row,column=text"
    QTest::addColumn<QStringList>("stored"); // storage log afterwards
    // A paste stores every row it touched, the last one too, in one bulk group.
    QTest::newRow("one value") << "777" << Cell(1, 2) << QStringList {"1,2=777", "1,3=1.5"}
                               << QStringList {"update 1"};
    // The line end after the last row does not start a third one, so the name in row 2 is
    // unchanged.
    QTest::newRow("block with CRLF")
        << "9\t快马\r\n10\t慢马\r\n"
        << Cell(0, 0) << QStringList {"0,0=9", "0,1=快马", "1,0=10", "1,1=慢马", "2,1=怪物3"}
        << QStringList {"update 0", "update 1"};
    // Only columns 2 and 3 lie to the right of the start, so 3 and 4 are dropped. They do not wrap
    // round, and column 1 keeps its name.
    QTest::newRow("cut at the right edge")
        << "1\t2\t3\t4" << Cell(0, 2) << QStringList {"0,2=1", "0,3=2", "0,1=怪物1"}
        << QStringList {"update 0"};
    // The 7 has no row left to go to and is dropped; the paste appends no record for it.
    QTest::newRow("cut at the bottom") << "5\n6\n7" << Cell(3, 2) << QStringList {"3,2=5", "4,2=6"}
                                       << QStringList {"update 3", "update 4"};
}

void TestDataGrid::pasteCells()
{
    QFETCH(QString, clip);
    QFETCH(Cell, start);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, stored);
    TestTable table(5);
    auto grid = shownGrid(table);
    QSignalSpy failed(grid.get(), &DataGrid::failed);
    clickCell(*grid, start.first, start.second);
    QApplication::clipboard()->setText(clip);

    // A paste cut at an edge still counts as a success and reports no failure.
    QVERIFY(grid->pasteCells());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(table.dataset->recordCount(), 5);
    // "1,2=777" is taken apart as row 1 before the comma, column 2 between comma and equals sign,
    // and text 777 after it.
    for (const QString &check : expected) {
        const int row = check.section(QLatin1Char(','), 0, 0).toInt();
        const int column
            = check.section(QLatin1Char(','), 1).section(QLatin1Char('='), 0, 0).toInt();
        QCOMPARE(grid->model()->index(row, column).data().toString(),
            check.section(QLatin1Char('='), 1));
    }
    QCOMPARE(table.shared->log, stored);
    QCOMPARE(table.shared->bulkGroups, 1);
    // All the writes fell inside the single group, none before or after it.
    QCOMPARE(table.shared->writesInGroups, stored.size());
    QCOMPARE(table.dataset->state(), Dataset::State::Browse);
    // Where the cursor ends up is left open; what counts is that grid and dataset agree on the
    // row.
    QCOMPARE(grid->currentIndex().row(), table.dataset->recNo() - 1);
}

void TestDataGrid::pasteBadValueKeepsRow_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<Cell>("start");
    QTest::addColumn<int>("badRow");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("text into a number") << "abc" << Cell(1, 2) << 1 << QStringList {};
    // 55 would be accepted on its own, but the row is taken as a whole: the bad second cell gives
    // the first one back as well.
    QTest::newRow("second cell of the row") << "55\tabc" << Cell(2, 2) << 2 << QStringList {};
    // Rows 0 and 1 were stored before the bad value came up, and they stay stored; only the third
    // row is undone.
    QTest::newRow("third row") << "7\n8\nx" << Cell(0, 2) << 2
                               << QStringList {"update 0", "update 1"};
    // A number in form, but too large for column 4, so it is refused just like text.
    QTest::newRow("out of range") << "70000" << Cell(0, 4) << 0 << QStringList {};
}

void TestDataGrid::pasteBadValueKeepsRow()
{
    QFETCH(QString, clip);
    QFETCH(Cell, start);
    QFETCH(int, badRow);
    QFETCH(QStringList, stored);
    // The second argument adds one column to the usual four, which gives the out-of-range case its
    // column 4.
    TestTable table(4, 1);
    auto grid = shownGrid(table);
    QSignalSpy failed(grid.get(), &DataGrid::failed);
    clickCell(*grid, start.first, start.second);
    // The whole row is kept for the comparison, so that a cell changed beside the bad one is
    // noticed too.
    QStringList before;
    for (int column = 0; column < table.dataset->fieldCount(); ++column)
        before << table.dataset->textAt(badRow, column);
    QApplication::clipboard()->setText(clip);

    QVERIFY(!grid->pasteCells());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(1).toInt(), int(ToolkitError::Kind::InvalidValue));
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QStringList after;
    for (int column = 0; column < table.dataset->fieldCount(); ++column)
        after << table.dataset->textAt(badRow, column);
    QCOMPARE(after, before);
    // The refused row is not left half edited, so the next move has nothing to store.
    QCOMPARE(table.dataset->state(), Dataset::State::Browse);
    QCOMPARE(table.shared->log, stored);
}

void TestDataGrid::deleteAndCutCells()
{
    TestTable table(4);
    auto grid = shownGrid(table);
    clickCell(*grid, 1, 1);
    // The click selected the first cell; Select without a clear flag adds the second to it.
    grid->selectionModel()->select(grid->model()->index(1, 2), QItemSelectionModel::Select);
    QVERIFY(grid->deleteCells());
    // Deleting blanks the selected cells and keeps the record, as the untouched 2 in column 0
    // shows.
    QCOMPARE(table.dataset->textAt(1, 1), QString());
    QCOMPARE(table.dataset->textAt(1, 2), QString());
    QCOMPARE(table.dataset->textAt(1, 0), QStringLiteral("2"));
    QCOMPARE(table.dataset->state(), Dataset::State::Edit);

    clickCell(*grid, 2, 2); // leaving row 1 stores it
    QCOMPARE(table.shared->log, QStringList {"update 1"});
    // A blanked cell reaches the storage as an invalid value, not as empty text.
    QVERIFY(!table.shared->rows[1].values[1].isValid());
    // The click above replaced the old selection, so the cut takes a single cell. The text has to
    // be copied before the cell is blanked, or the clipboard would stay without it.
    QVERIFY(grid->cutCells());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("300"));
    QCOMPARE(table.dataset->textAt(2, 2), QString());
}

void TestDataGrid::shortcuts()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    clickCell(*grid, 0, 1);
    // Emptied first, so the text found below can only come from Ctrl+C.
    QApplication::clipboard()->clear();
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("怪物1"));

    clickCell(*grid, 1, 1);
    // Pastes what the first shortcut copied, so the second row gets the first row's name.
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(table.dataset->textAt(1, 1), QStringLiteral("怪物1"));

    QTest::keyClick(grid.get(), Qt::Key_Delete);
    QCOMPARE(table.dataset->textAt(1, 1), QString());

    QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
    // Three rows of four columns, so 12 cells.
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 3 * 4);
}

void TestDataGrid::readOnlyRefusalsAreReported()
{
    // The third argument makes the table read-only.
    TestTable table(3, 0, true);
    auto grid = shownGrid(table);
    QSignalSpy failed(grid.get(), &DataGrid::failed);
    clickCell(*grid, 2, 1);

    // The refusal shows twice: in the return value, for the caller, and as one signal, for the
    // user.
    QVERIFY(!grid->deleteCells());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(1).toInt(), int(ToolkitError::Kind::ReadOnly));
    QCOMPARE(table.dataset->textAt(2, 1), QStringLiteral("怪物3"));

    QTest::keyClick(grid.get(), Qt::Key_Down); // append refused
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.at(1).at(1).toInt(), int(ToolkitError::Kind::ReadOnly));
    QCOMPARE(table.dataset->recordCount(), 3);
    QCOMPARE(grid->currentIndex().row(), 2);

    // Typing into a cell is not ignored in silence: the grid says why it cannot change.
    QSignalSpy tried(grid.get(), &DataGrid::readOnlyEditTried);
    QTest::keyClick(grid.get(), Qt::Key_A);
    QCOMPARE(tried.size(), 1);
    QCOMPARE(tried.at(0).at(0).toString(), table.dataset->readOnlyReason());
    QVERIFY(!tried.at(0).at(0).toString().isEmpty());
    QCOMPARE(QApplication::focusWidget(), grid.get()); // no cell editor opened
    QTest::keyClick(grid.get(), Qt::Key_Escape); // not an attempt to type
    QCOMPARE(tried.size(), 1);
    QCOMPARE(table.dataset->textAt(2, 1), QStringLiteral("怪物3"));
}

void TestDataGrid::escapeGivesTheRowBack()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    clickCell(*grid, 2, 1);
    // Appending is on without a call to setAppendAllowed(), so Down on the last row starts a new
    // one.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(table.dataset->state(), Dataset::State::Insert);
    QCOMPARE(grid->model()->rowCount(), 4);
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    QCOMPARE(table.dataset->state(), Dataset::State::Browse);
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->currentIndex().row(), 2);

    // An edit not stored yet goes back to the stored value.
    QVERIFY(grid->model()->setData(grid->model()->index(1, 2), QStringLiteral("77")));
    QCOMPARE(table.dataset->state(), Dataset::State::Edit);
    QTest::keyClick(grid.get(), Qt::Key_Escape);
    QCOMPARE(table.dataset->state(), Dataset::State::Browse);
    QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("200"));
    // Neither the dropped row nor the edit taken back was written at any time.
    QVERIFY(table.shared->log.isEmpty());
}

void TestDataGrid::columnsFitTitlesAndValues()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    QHeaderView *header = grid->horizontalHeader();
    // A caption set after the load still fits.
    grid->model()->setCaptions({QString(), QStringLiteral("防御下限防御上限魔御下限")});
    // sectionSizeHint() is the width the title asks for. It is polled because the fit need not
    // have run when setCaptions() returns.
    QTRY_VERIFY(grid->columnWidth(1) >= header->sectionSizeHint(1));
    // A value in view is not cut, a very long one stops at the cap.
    QVERIFY(grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("123456")));
    table.dataset->post();
    // The bare text width; the column has to exceed it, as the cell needs some margin around the
    // digits.
    const int digits = grid->fontMetrics().horizontalAdvance(QStringLiteral("123456"));
    QTRY_VERIFY(grid->columnWidth(0) > digits);
    QVERIFY(grid->model()->setData(grid->model()->index(0, 1), QString(14, QChar(u'字'))));
    table.dataset->post();
    grid->fitColumns(false);
    // The long title may ask for more than the cap, so the larger of the two is the limit. The cap
    // holds back values, not titles.
    QVERIFY(grid->columnWidth(1)
        <= std::max(ColumnWidthPolicy::defaultCap, header->sectionSizeHint(1)));
    // A column the user narrowed keeps its width.
    const int narrow = header->minimumSectionSize() + 1;
    // Makes sure the chosen width is less than the title wants; otherwise fitColumns() would have
    // no reason to widen it and the check would prove nothing.
    QVERIFY(narrow < header->sectionSizeHint(1));
    // Stands in for the user's drag: a change of width from outside the grid's own fitting.
    grid->setColumnWidth(1, narrow);
    grid->fitColumns(true);
    QCOMPARE(grid->columnWidth(1), narrow);
    // Row numbers and the counter have room for six digits.
    const QFontMetrics rows(grid->verticalHeader()->font());
    // The table has just three rows, so this room cannot come from the numbers shown; it is there
    // in advance.
    QVERIFY(grid->verticalHeader()->width() > rows.horizontalAdvance(QStringLiteral("999999")));
    // The label is found by its object name, so renaming it in the grid breaks this test.
    auto *counter = grid->findChild<QLabel *>(QStringLiteral("positionPanel"));
    QVERIFY(counter->width()
        > counter->fontMetrics().horizontalAdvance(QStringLiteral("999999/999999")));
}

void TestDataGrid::refusedMoveIsReported()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    QSignalSpy failed(grid.get(), &DataGrid::failed);
    // The valid 5 stays pending in the row, and the refused text after it must not disturb it: it
    // is what gets stored at the end.
    QVERIFY(grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("5")));
    QVERIFY(!grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("five")));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(1).toInt(), int(ToolkitError::Kind::InvalidValue));
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("five")));

    // From here on the storage refuses writes, until the flag is cleared below.
    table.shared->failWrites = true;
    clickCell(*grid, 2, 1); // leaving the row posts it, and the storage refuses
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("disk full"));
    // The click went to row 2, but the cursor is held on record 1, still in Edit, so the value is
    // not lost and can be tried again.
    QCOMPARE(table.dataset->recNo(), 1);
    QCOMPARE(table.dataset->state(), Dataset::State::Edit);
    QCOMPARE(grid->currentIndex().row(), 0);

    table.shared->failWrites = false;
    // The same click goes through once the storage accepts writes, and the pending 5 arrives
    // there.
    clickCell(*grid, 2, 1);
    QCOMPARE(table.dataset->recNo(), 3);
    QCOMPARE(table.shared->rows[0].values[2].toLongLong(), 5);
}

void TestDataGrid::titleClickNamesField()
{
    TestTable table(4);
    auto grid = shownGrid(table);
    clickCell(*grid, 2, 0);
    QSignalSpy titles(grid.get(), &DataGrid::titleClicked);
    QHeaderView *header = grid->horizontalHeader();
    // The middle of the title of column 1 in header viewport coordinates, far from the edges where
    // a press would start a resize.
    const QPoint title(
        header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.at(0).at(0).toInt(), 1);
    QCOMPARE(titles.at(0).at(1).toString(), QStringLiteral("Name"));
    // The click picks a field; it neither selects the column nor moves the cursor.
    QCOMPARE(table.dataset->recNo(), 3);
    QVERIFY(!grid->selectionModel()->isColumnSelected(1));
}

void TestDataGrid::keyReleaseIsReported()
{
    TestTable table(4);
    auto grid = shownGrid(table);
    clickCell(*grid, 2, 0);
    QSignalSpy released(grid.get(), &DataGrid::keyReleased);
    // keyClick() sends a press and a release; only the release is reported, hence one signal.
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QCOMPARE(released.size(), 1);
    QCOMPARE(released.at(0).at(0).toInt(), int(Qt::Key_Up));
    // The cursor has moved by the time the release is reported.
    QCOMPARE(table.dataset->recNo(), 2);
}

void TestDataGrid::rowMenuOnEveryCell_data()
{
    QTest::addColumn<QString>("view"); // the grid itself or a frozen overlay
    QTest::addColumn<QString>("how");
    // Two views times three ways to ask give six cases, named like "frozenLeft, shift F10".
    for (const char *view : {"grid", "frozenLeft"}) {
        for (const char *how : {"right click", "menu key event", "shift F10"})
            QTest::addRow("%s, %s", view, how) << view << how;
    }
}

void TestDataGrid::rowMenuOnEveryCell()
{
    QFETCH(QString, view);
    QFETCH(QString, how);
    TestTable table(10, 4);
    auto grid = shownGrid(table, 520);
    // The first two columns move into the left overlay, so its cells are covered by a second view
    // that must ask for the menu as well.
    grid->setFrozenColumns(2, 0);
    QCoreApplication::processEvents();
    // For the overlay the case's text doubles as the object name under which the grid keeps that
    // child view.
    QTableView *target = view == QLatin1String("grid") ? static_cast<QTableView *>(grid.get())
                                                       : grid->findChild<QTableView *>(view);
    QVERIFY(target && target->isVisible());
    // A cell this view shows: a frozen one in the overlay, a scrolling one in the grid.
    const QModelIndex cell = grid->model()->index(3, view == QLatin1String("grid") ? 3 : 1);
    target->setCurrentIndex(cell);
    target->setFocus();
    QSignalSpy requests(grid.get(), &DataGrid::rowMenuRequested);
    const QRect rect = target->visualRect(cell);
    // Requests from the keyboard have no mouse position, so the menu is expected at the lower left
    // corner of the current cell.
    const QPoint globalCell = target->viewport()->mapToGlobal(rect.bottomLeft());
    if (how == QLatin1String("right click")) {
        const QPoint at = rect.center();
        // For the mouse the place clicked counts, not the cell's corner. The event goes to the
        // viewport with the position in its coordinates.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->viewport()->mapToGlobal(at));
        QApplication::sendEvent(target->viewport(), &click);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0][0].toPoint(), target->viewport()->mapToGlobal(at));
        return;
    }
    if (how == QLatin1String("menu key event")) {
        // What the platform makes of the menu key (and, on Windows, of Shift+F10).
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(target, &key);
    } else {
#ifdef Q_OS_WIN
        // Skipping leaves the test function, so the check at the end is not reached in this case
        // on Windows.
        QSKIP("Windows itself turns Shift+F10 into the menu key's event");
#endif
        QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    }
    QCOMPARE(requests.size(), 1);
    // Under the current cell, in the view that shows it.
    QCOMPARE(requests[0][0].toPoint(), globalCell);
}

void TestDataGrid::frozenColumnsStayInView()
{
    // Four usual columns and twelve extra ones.
    TestTable table(40, 12); // 16 columns
    auto grid = shownGrid(table, 520);
    // Equal widths make the later numbers easy: 16 times 70 is 1120, far more than the 520 of the
    // grid, so there is something to scroll.
    for (int column = 0; column < 16; ++column)
        grid->setColumnWidth(column, 70);
    grid->setFrozenColumns(2, 1);
    QCoreApplication::processEvents(); // the scroll ranges follow the new widths on the next layout
    auto *left = grid->findChild<QTableView *>(QStringLiteral("frozenLeft"));
    auto *right = grid->findChild<QTableView *>(QStringLiteral("frozenRight"));
    QVERIFY(left && right);
    QVERIFY(left->isVisible());
    QVERIFY(right->isVisible());
    // An overlay is a view of all 16 columns that hides those it does not freeze: the left one
    // shows 0 and 1, the right one only 15.
    for (int column = 0; column < 16; ++column) {
        QCOMPARE(left->isColumnHidden(column), column >= 2);
        QCOMPARE(right->isColumnHidden(column), column != 15);
    }
    const QRect area = grid->viewport()->geometry();
    QCOMPARE(left->geometry().left(), area.left());
    // Two columns of 70 on the left, one on the right.
    QCOMPARE(left->width(), 140);
    QCOMPARE(right->geometry().right(), area.right());
    QCOMPARE(right->width(), 70);
    // With equal header heights the titles line up and the first rows start at the same level.
    QCOMPARE(left->horizontalHeader()->height(), grid->horizontalHeader()->height());
    // They lie above the scrolling cells, not under them.
    for (QTableView *overlay : {left, right}) {
        // childAt() gives the topmost widget at the point, which is normally the overlay's inner
        // viewport; hence the ancestor check.
        QWidget *hit = grid->childAt(overlay->geometry().center());
        QVERIFY(hit == overlay || overlay->isAncestorOf(hit));
    }

    // Sideways the overlays stay; down, they follow the rows.
    const QRect leftBefore = left->geometry();
    const QRect rightBefore = right->geometry();
    QScrollBar *bar = grid->horizontalScrollBar();
    bar->setValue(bar->maximum());
    // Guards the checks after it: without any scrolling they would pass for nothing.
    QVERIFY(bar->value() > 0);
    QCOMPARE(left->geometry(), leftBefore);
    QCOMPARE(right->geometry(), rightBefore);
    QCOMPARE(left->columnViewportPosition(0), 0);
    QCOMPARE(left->columnViewportPosition(1), 70);
    // Row 12 is compared after the scroll; if an overlay lagged behind, its cells would stand
    // beside the wrong records.
    grid->verticalScrollBar()->setValue(10);
    QCOMPARE(left->rowViewportPosition(12), grid->rowViewportPosition(12));
    QCOMPARE(right->rowViewportPosition(12), grid->rowViewportPosition(12));

    // A scrolling cell is brought out from under the frozen columns.
    grid->setCurrentIndex(grid->model()->index(12, 2));
    QVERIFY(grid->visualRect(grid->currentIndex()).left() >= left->width());
    grid->setCurrentIndex(grid->model()->index(12, 14));
    // The same on the other side: column 14 has to end before the 70 pixels of the right overlay.
    QVERIFY(grid->visualRect(grid->currentIndex()).right() < area.width() - right->width());
    QCOMPARE(table.dataset->recNo(), 13);

    // A click on a frozen cell moves the dataset like any cell.
    const QModelIndex frozen = grid->model()->index(14, 1);
    // The click goes to the overlay's own viewport, since that is the widget the mouse would hit
    // there.
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualRect(frozen).center());
    QCOMPARE(table.dataset->recNo(), 15);
    QCOMPARE(grid->currentIndex(), frozen);

    // With nothing to freeze the overlays are hidden, not deleted, so the pointers stay usable for
    // the next call.
    grid->setFrozenColumns(0, 0);
    QVERIFY(left->isHidden());
    QVERIFY(right->isHidden());
    grid->setFrozenColumns(30, 30); // more than there are: all on the left, none on the right
    QVERIFY(left->isVisible());
    QVERIFY(!left->isColumnHidden(15));
    QVERIFY(right->isHidden());
}

void TestDataGrid::frozenColumnsFollowMovedColumns()
{
    TestTable table(5, 4);
    auto grid = shownGrid(table);
    grid->setFrozenColumns(2, 0);
    // Freezing goes by display order. With column 5 in front, the first two shown are 5 and 0, and
    // column 1 leaves the overlay.
    grid->horizontalHeader()->moveSection(5, 0); // Extra2 to the front
    auto *left = grid->findChild<QTableView *>(QStringLiteral("frozenLeft"));
    QVERIFY(left);
    QVERIFY(!left->isColumnHidden(5));
    QVERIFY(!left->isColumnHidden(0));
    QVERIFY(left->isColumnHidden(1));
    // The overlay has to take over the order as well, not only the choice of columns.
    QVERIFY(left->horizontalHeader()->visualIndex(5) < left->horizontalHeader()->visualIndex(0));

    // A title of a frozen column names its field too.
    QSignalSpy titles(grid.get(), &DataGrid::titleClicked);
    QHeaderView *header = left->horizontalHeader();
    // Five pixels into the title of column 5; the position comes from the overlay's header, as the
    // click goes there.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(5) + 5, header->height() / 2));
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.at(0).at(1).toString(), QStringLiteral("Extra2"));
}

void TestDataGrid::frozenCellIsEditedInOverlay()
{
    TestTable table(3);
    auto grid = shownGrid(table);
    grid->setFrozenColumns(1, 0);
    auto *left = grid->findChild<QTableView *>(QStringLiteral("frozenLeft"));
    QVERIFY(left);
    // Starts in a scrolling column, so that the Left key has to cross into the frozen one.
    clickCell(*grid, 1, 1);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 0));

    // The key goes to the grid, but the editor has to open inside the overlay; in the grid's own
    // viewport it would lie underneath and not be seen.
    QTest::keyClick(grid.get(), Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor);
    QVERIFY(left->viewport()->isAncestorOf(editor));
    // Selects the old text first, so that the typed 42 replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(table.dataset->fieldText(0), QStringLiteral("42"));
    // The focus returns to the grid, not to the overlay, so further keys are still handled in one
    // place.
    QTRY_COMPARE(QApplication::focusWidget(), grid.get());
}

// Creates the QApplication that the widgets, the focus checks and the clipboard need.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
