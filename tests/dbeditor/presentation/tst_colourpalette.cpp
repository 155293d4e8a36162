// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "presentation/colourpalette.h"

#include <QRegularExpression>
#include <QTest>

using namespace ColourPalette;

namespace {
/// An optional number or text compared as text: "-" for none.
QString shown(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}
// The "-" is unambiguous because the numbers and colour texts compared here are never just a dash.
QString shown(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("-");
}
} // namespace

// Tests the mapping between colour numbers and grid cells. Cells 0 to 31 hold the number equal to
// their index, cells 32 to 254 hold index + 1, because number 32 has no cell, and cells 255 to 274
// are fillers. One group of tests goes from a number or value to a cell, the other from a cell
// back to its label, preview and returned value. All functions under test take what they need as
// arguments, so the slots need no order.
class TestColourPalette : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void cellColour_data();
    void cellColour();
    void numberAndCell_data();
    void numberAndCell();
    void initialSelection_data();
    void initialSelection();
    void invalidValue_data();
    void invalidValue();
    void numberLabel_data();
    void numberLabel();
    void clickAndReturn_data();
    void clickAndReturn();
};

void TestColourPalette::layout()
{
    // 255 cells with a number (0 to 255 without 32) and 20 fillers; the next check makes sure the
    // grid has no partly filled row.
    QCOMPARE(CellCount, 275);
    QCOMPARE(Columns * Rows, CellCount);
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{6}$"));
    int black = 0;
    for (int cell = 0; cell < CellCount; ++cell) {
        // Six lower-case hex digits with no "#" in front, the form the other tests compare with as
        // well.
        const QString text = cellColourText(cell);
        QVERIFY2(hex.match(text).hasMatch(), qPrintable(QString::number(cell) + u' ' + text));
        if (text == QLatin1String("000000"))
            ++black;
    }
    // Only number 0 is black, plus the 20 fillers.
    QCOMPARE(black, 21);
}

void TestColourPalette::cellColour_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("colour");
    // Taken from the palette table by colour number; cells from 32 on hold number + 1.
    QTest::newRow("0") << 0 << "000000";
    QTest::newRow("1") << 1 << "800000";
    QTest::newRow("7") << 7 << "c0c0c0";
    QTest::newRow("15") << 15 << "1d1818";
    QTest::newRow("16") << 16 << "181010";
    QTest::newRow("31") << 31 << "ffaa99";
    // The first cell after the gap: from here on, taking the cell index for the colour number
    // gives the neighbour's colour.
    QTest::newRow("32 holds 33") << 32 << "733929";
    QTest::newRow("46 holds 47") << 46 << "a56339";
    QTest::newRow("47 holds 48") << 47 << "5a3118";
    // Nearly black but not "000000", so layout() does not count it.
    QTest::newRow("51 holds 52") << 51 << "080000";
    QTest::newRow("100 holds 101") << 100 << "524229";
    QTest::newRow("190 holds 191") << 190 << "ca352c";
    QTest::newRow("199 holds 200") << 199 << "182100";
    QTest::newRow("240 holds 241") << 240 << "7722cc";
    QTest::newRow("253 holds 254") << 253 << "00ffff";
    QTest::newRow("254 holds 255") << 254 << "ffffff";
    QTest::newRow("255 filler") << 255 << "000000";
    QTest::newRow("274 filler") << 274 << "000000";
    // Outside the grid the text is empty, which sets it apart from a filler, whose text is black.
    QTest::newRow("275 outside") << 275 << "";
    QTest::newRow("-1 outside") << -1 << "";
}

void TestColourPalette::cellColour()
{
    QFETCH(int, cell);
    QFETCH(QString, colour);
    QCOMPARE(cellColourText(cell), colour);
}

void TestColourPalette::numberAndCell_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("cell"); // "-": no cell
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("31") << 31 << "31";
    QTest::newRow("32 has no cell") << 32 << "-";
    // Number 33 moves up into the place that 32 leaves free, and each later number sits one cell
    // lower: 100 in 99, 255 in 254.
    QTest::newRow("33") << 33 << "32";
    QTest::newRow("100") << 100 << "99";
    QTest::newRow("255") << 255 << "254";
    QTest::newRow("256") << 256 << "-";
    QTest::newRow("-1") << -1 << "-";
}

void TestColourPalette::numberAndCell()
{
    QFETCH(int, number);
    QFETCH(QString, cell);
    QCOMPARE(shown(cellOfNumber(number)), cell);
    // The way back is tested only where a cell exists, and it must undo the shift: number 33 goes
    // to cell 32 and returns as 33.
    if (cell != QLatin1String("-"))
        QCOMPARE(numberOfCell(cell.toInt()), std::optional<int>(number));
}

void TestColourPalette::initialSelection_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("0") << "0" << 7 << 0;
    QTest::newRow("31") << "31" << NoCell << 31;
    // 32 is within the range of numbers but has no cell, so the selection is cleared. Numbers
    // outside 0 to 255 instead leave the earlier selection as it was.
    QTest::newRow("32 clears") << "32" << 5 << NoCell;
    QTest::newRow("33") << "33" << NoCell << 32;
    QTest::newRow("255") << "255" << NoCell << 254;
    QTest::newRow("256 keeps") << "256" << 7 << 7;
    QTest::newRow("-1 keeps") << "-1" << 7 << 7;
    // Keeping also holds when nothing was selected before: NoCell stays NoCell.
    QTest::newRow("1000 keeps no cell") << "1000" << NoCell << NoCell;
}

void TestColourPalette::initialSelection()
{
    QFETCH(QString, value);
    QFETCH(int, before);
    QFETCH(int, after);
    QCOMPARE(ColourPalette::initialSelection(value, before), after);
}

void TestColourPalette::invalidValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("text") << "red";
    // A fraction is refused, not rounded to a cell.
    QTest::newRow("decimal") << "2.5";
}

void TestColourPalette::invalidValue()
{
    QFETCH(QString, value);
    // Text that is no whole number throws, unlike a whole number out of range, which is quietly
    // ignored.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, ColourPalette::initialSelection(value, 3));
}

void TestColourPalette::numberLabel_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("label");
    // The counterpart of "32 clears": a value of 32 selects no cell, and no cell is labelled 32
    // again.
    QTest::newRow("no cell") << NoCell << "32";
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("31") << 31 << "31";
    QTest::newRow("32") << 32 << "33";
    QTest::newRow("254") << 254 << "255";
    // A filler has no number to show, so the label keeps the text it had.
    QTest::newRow("filler 255 keeps") << 255 << "previous";
    QTest::newRow("filler 274 keeps") << 274 << "previous";
}

void TestColourPalette::numberLabel()
{
    QFETCH(int, cell);
    QFETCH(QString, label);
    QCOMPARE(ColourPalette::numberLabel(cell, QStringLiteral("previous")), label);
}

void TestColourPalette::clickAndReturn_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("preview"); // "-": nothing changes
    QTest::addColumn<QString>("returned"); // "-": nothing returned
    QTest::newRow("0") << 0 << "000000"
                       << "0";
    QTest::newRow("31") << 31 << "ffaa99"
                        << "31";
    QTest::newRow("32") << 32 << "733929"
                        << "33";
    QTest::newRow("254") << 254 << "ffffff"
                         << "255";
    // cellColourText() gives "000000" for a filler, but a click on one must not pass for a choice
    // of number 0, so there is neither preview nor value.
    QTest::newRow("filler 255") << 255 << "-"
                                << "-";
    QTest::newRow("filler 274") << 274 << "-"
                                << "-";
    // Although the label for no cell reads 32, nothing is returned for it.
    QTest::newRow("no cell") << NoCell << "-"
                             << "-";
}

void TestColourPalette::clickAndReturn()
{
    QFETCH(int, cell);
    QFETCH(QString, preview);
    QFETCH(QString, returned);
    QCOMPARE(shown(previewColour(cell)), preview);
    QCOMPARE(shown(returnValue(cell)), returned);
}

QTEST_APPLESS_MAIN(TestColourPalette)
#include "tst_colourpalette.moc"
