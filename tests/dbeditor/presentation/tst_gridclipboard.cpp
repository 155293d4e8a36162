// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/gridclipboard.h"

#include <QTest>

namespace {

/// Cells written as "row,column=text".
QList<GridCellText> cellsOf(const QStringList &written)
{
    QList<GridCellText> cells;
    for (const QString &cell : written) {
        // The first comma and the first equals sign split the cell: in "1,1=怪物2" they are at 1 and
        // 3, so the column is the one character from position 2. Later commas or equals signs stay
        // part of the text.
        const qsizetype comma = cell.indexOf(u',');
        const qsizetype equals = cell.indexOf(u'=');
        cells.append({cell.left(comma).toInt(), cell.mid(comma + 1, equals - comma - 1).toInt(),
            cell.mid(equals + 1)});
    }
    return cells;
}

QStringList written(const QList<GridCellText> &cells)
{
    QStringList out;
    // The reverse of cellsOf(), so a failed comparison prints readable texts. The cell text goes
    // in with the last arg(), so a "%1" inside it would not be replaced.
    for (const GridCellText &cell : cells)
        out << QStringLiteral("%1,%2=%3").arg(cell.row).arg(cell.column).arg(cell.text);
    return out;
}

// Field numbers in display order: the entry at position i is the field shown in the i-th column
// from the left.
const QList<int> inOrder = {0, 1, 2, 3};

} // namespace

class TestGridClipboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copiedText_data();
    void copiedText();
    void pastedCells_data();
    void pastedCells();
};

void TestGridClipboard::copiedText_data()
{
    QTest::addColumn<QStringList>("cells"); // by row, then in display order
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QString>("text");
    QTest::newRow("one cell") << QStringList {"1,1=怪物2"} << inOrder << QStringLiteral("怪物2");
    QTest::newRow("rectangle") << QStringList {"1,1=怪物2", "1,2=200", "2,1=怪物3", "2,2=300"}
                               << inOrder << QStringLiteral("怪物2\t200\n怪物3\t300");
    QTest::newRow("rectangle away from the first column") << QStringList {"3,2=a", "3,3=b", "4,2=c",
        "4,3=d", "5,2=e", "5,3=f"} << inOrder << QStringLiteral("a\tb\nc\td\ne\tf");
    // The block spans columns 0 to 2 because of its outermost cells, so both lines carry two tabs:
    // "1" with two empty places after it, then two empty places before "200".
    QTest::newRow("unselected cells of the block stay empty")
        << QStringList {"0,0=1", "1,2=200"} << inOrder << QStringLiteral("1\t\t\n\t\t200");
    QTest::newRow("empty texts keep their place")
        << QStringList {"0,0=", "0,1=x", "0,2="} << inOrder << QStringLiteral("\tx\t");
    // Field 2 is shown first, so its 100 precedes the 1 of field 0, whatever their field numbers
    // say.
    QTest::newRow("display order, not field order")
        << QStringList {"0,2=100", "0,0=1"} << QList<int> {2, 0, 1, 3} << QStringLiteral("100\t1");
    // Row 1 lies between the two but holds no cell, so it leaves no empty line; columns without
    // cells inside a block do keep their place.
    QTest::newRow("only rows that hold a cell")
        << QStringList {"0,1=a", "2,1=b"} << inOrder << QStringLiteral("a\nb");
    QTest::newRow("nothing") << QStringList {} << inOrder << QString();
}

void TestGridClipboard::copiedText()
{
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, columns);
    QFETCH(QString, text);
    QCOMPARE(GridClipboard::copiedText(cellsOf(cells), columns), text);
}

void TestGridClipboard::pastedCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QStringList>("cells");
    // A grid of five rows unless the case says otherwise.
    QTest::newRow("one value") << "777" << 1 << 2 << inOrder << QStringList {"1,2=777"};
    QTest::newRow("LF") << "9\t快马\n10\t慢马" << 0 << 0 << inOrder
                        << QStringList {"0,0=9", "0,1=快马", "1,0=10", "1,1=慢马"};
    QTest::newRow("CR LF") << "9\t快马\r\n10\t慢马" << 0 << 0 << inOrder
                           << QStringList {"0,0=9", "0,1=快马", "1,0=10", "1,1=慢马"};
    QTest::newRow("trailing LF") << "a\nb\n" << 0 << 1 << inOrder << QStringList {"0,1=a", "1,1=b"};
    QTest::newRow("trailing CR LF") << "a\r\nb\r\n"
                                    << 0 << 1 << inOrder << QStringList {"0,1=a", "1,1=b"};
    // Dropping one line end leaves "a" and an empty second line, and that line still blanks the
    // cell at 1,1.
    QTest::newRow("only the last line end is dropped")
        << "a\n\n"
        << 0 << 1 << inOrder << QStringList {"0,1=a", "1,1="};
    QTest::newRow("a line end alone blanks the cell") << "\n"
                                                      << 2 << 1 << inOrder << QStringList {"2,1="};
    QTest::newRow("a lone CR is no line end")
        << "a\rb" << 0 << 1 << inOrder << QStringList {"0,1=a\rb"};
    // A text that is absent and a text that is empty differ: "d" yields no cells for columns 1 and
    // 2, while the leading tab of the last line yields an empty cell at 2,0.
    QTest::newRow("short rows fill fewer cells")
        << "a\tb\tc\nd\n\te" << 0 << 0 << inOrder
        << QStringList {"0,0=a", "0,1=b", "0,2=c", "1,0=d", "2,0=", "2,1=e"};
    QTest::newRow("tabs around empty texts")
        << "\tx\t" << 3 << 0 << inOrder << QStringList {"3,0=", "3,1=x", "3,2="};
    // Starting at position 2 of four columns leaves room for two texts; the 3 and 4 are dropped
    // and do not wrap to the next row.
    QTest::newRow("cut at the right edge")
        << "1\t2\t3\t4" << 0 << 2 << inOrder << QStringList {"0,2=1", "0,3=2"};
    QTest::newRow("cut at the bottom")
        << "5\n6\n7" << 3 << 2 << inOrder << QStringList {"3,2=5", "4,2=6"};
    // Field 0 is at position 1 of the display order, so the texts run on through fields 0, 3 and
    // 1. Going by field number would give 0, 1 and 2.
    QTest::newRow("right in display order") << "a\tb\tc" << 0 << 0 << QList<int> {2, 0, 3, 1}
                                            << QStringList {"0,0=a", "0,3=b", "0,1=c"};
    QTest::newRow("empty text") << "" << 0 << 0 << inOrder << QStringList {};
    QTest::newRow("column not shown") << "a" << 0 << 1 << QList<int> {0, 2} << QStringList {};
}

void TestGridClipboard::pastedCells()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<int>, columns);
    QFETCH(QStringList, cells);
    // The last argument is the row count: with 5, rows 0 to 4 can receive cells, which is where
    // "cut at the bottom" stops.
    QCOMPARE(written(GridClipboard::pastedCells(text, row, column, columns, 5)), cells);
}

QTEST_APPLESS_MAIN(TestGridClipboard)
#include "tst_gridclipboard.moc"
