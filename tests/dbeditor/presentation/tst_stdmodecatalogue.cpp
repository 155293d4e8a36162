// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "presentation/stdmodecatalogue.h"
#include "shell/textresources.h"

#include <QTest>

using Mode = StdModeCatalogue::SearchMode;

namespace {

// U+3000 as a remark stands for "no remark": it keeps the fourth part of a line filled, which the
// parser requires.
const QString FullWidthSpace = QString(QChar(0x3000));

/// Rows first to last, inclusive.
QList<int> span(int first, int last)
{
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows << row;
    return rows;
}

// Turns the flags search() returns, one per row, into row indexes, so that an expected result can
// be written as a short list. No match gives an empty list.
QList<int> visibleRows(const StdModeCatalogue &catalogue, const QString &text, Mode mode)
{
    QList<int> rows;
    const QList<bool> visible = catalogue.search(text, mode);
    for (qsizetype row = 0; row < visible.size(); ++row) {
        if (visible[row])
            rows << int(row);
    }
    return rows;
}

/// A small catalogue with Latin names for the case tests.
const QString LatinText = QStringLiteral("0,Abc,xyz,　\r\n1,ABC,XyZ,　\r\n2,def,Gee,备注\r\n");

} // namespace

// Checks the item category table built from comma-separated text: number, Gom name, Gee name,
// remark. The built-in text resource serves the tests of real content, and short texts written
// here serve those of letter case, parsing and refusal. Each test builds its own catalogue, so
// none depends on another.
class TestStdModeCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builtIn();
    void entries_data();
    void entries();
    void search_data();
    void search();
    void modeChangeSearches_data();
    void modeChangeSearches();
    void parsing_data();
    void parsing();
    void shortLine();
    void upperText();
};

void TestStdModeCatalogue::builtIn()
{
    const StdModeCatalogue catalogue(LoadTextResource(QStringLiteral("STDMODE")));
    QCOMPARE(catalogue.size(), 91);
    // Numbers run from 0 to 90 without a gap. find() returns a pointer, null for a number outside
    // the table, which the two checks after the loop confirm at both ends.
    for (int number = 0; number < catalogue.size(); ++number)
        QCOMPARE(catalogue.find(number)->number, number);
    QVERIFY(!catalogue.find(91));
    QVERIFY(!catalogue.find(-1));
}

// The picks cover equal names (0), differing names (12 and 48, which have 杂物 and 盾牌 the other way
// round), a second name joined on with 、 (30), and real remarks (19, 23, 64).
void TestStdModeCatalogue::entries_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("gom");
    QTest::addColumn<QString>("gee");
    QTest::addColumn<QString>("remark");
    QTest::newRow("0") << 0 << "药品"
                       << "药品" << FullWidthSpace;
    QTest::newRow("2") << 2 << "自定义双击触发物品"
                       << "自定义双击触发物品" << FullWidthSpace;
    QTest::newRow("12") << 12 << "杂物"
                        << "盾牌" << FullWidthSpace;
    QTest::newRow("19") << 19 << "项链"
                        << "项链"
                        << "魔法躲避、幸运";
    QTest::newRow("23") << 23 << "戒指"
                        << "戒指"
                        << "攻速、中毒躲避、中毒恢复";
    QTest::newRow("25") << 25 << "符、毒药"
                        << "符、毒药" << FullWidthSpace;
    QTest::newRow("30") << 30 << "照明物"
                        << "照明物、勋章" << FullWidthSpace;
    QTest::newRow("48") << 48 << "盾牌"
                        << "杂物" << FullWidthSpace;
    QTest::newRow("64") << 64 << "腰带"
                        << "腰带"
                        << "可提升负重";
    QTest::newRow("69") << 69 << "杂物"
                        << "时装武器" << FullWidthSpace;
    QTest::newRow("90") << 90 << "杂物"
                        << "灵玉" << FullWidthSpace;
}

void TestStdModeCatalogue::entries()
{
    QFETCH(int, number);
    QFETCH(QString, gom);
    QFETCH(QString, gee);
    QFETCH(QString, remark);
    const StdModeCatalogue catalogue(LoadTextResource(QStringLiteral("STDMODE")));
    const StdModeCatalogue::Entry *entry = catalogue.find(number);
    QVERIFY(entry);
    // The parentheses around the entry keep the commas in its braces from being taken as further
    // macro arguments.
    QCOMPARE(*entry, (StdModeCatalogue::Entry {number, gom, gee, remark}));
}

void TestStdModeCatalogue::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("builtIn");

    // The three lists differ where the names do. Row 12 is 杂物 in Gom but 盾牌 in Gee, and row 48 the
    // reverse, so the Gom list has 12, the Gee list has 48, and the list for both modes is the
    // union of the two.
    const QList<int> gomMisc = QList<int> {8, 9, 12, 13, 14, 17, 18, 27} + span(32, 47)
        + QList<int> {50, 52} + span(54, 61) + span(66, 90);
    const QList<int> geeMisc = QList<int> {8, 9, 13, 14, 17, 18, 27} + span(32, 48)
        + QList<int> {50, 52} + span(54, 61) + span(70, 74);
    const QList<int> allMisc = QList<int> {8, 9, 12, 13, 14, 17, 18, 27} + span(32, 48)
        + QList<int> {50, 52} + span(54, 61) + span(66, 90);
    QTest::newRow("杂物 Gom") << "杂物" << Mode::Gom << gomMisc << true;
    QTest::newRow("杂物 Gee") << "杂物" << Mode::Gee << geeMisc << true;
    QTest::newRow("杂物 all") << "杂物" << Mode::All << allMisc << true;
    // An empty search text hides nothing: all 91 rows, 0 to 90, in whichever mode; Gee stands in
    // for the rest here.
    QTest::newRow("empty shows all") << "" << Mode::Gee << span(0, 90) << true;
    QTest::newRow("时装 Gee") << "时装" << Mode::Gee << span(66, 69) + span(75, 89) << true;
    QTest::newRow("时装 Gom") << "时装" << Mode::Gom << QList<int>() << true;
    QTest::newRow("项链 all") << "项链" << Mode::All << QList<int> {19, 20, 21, 75, 76, 77} << true;
    QTest::newRow("勋章 only in Gee") << "勋章" << Mode::All << QList<int> {30, 83} << true;
    // 幸运 does occur in the remark of row 19, so a search that looked at remarks would return that
    // row.
    QTest::newRow("remarks are not searched") << "幸运" << Mode::All << QList<int>() << true;
    // The leading blank counts as part of the text to find. No name contains it, so trimming is
    // left to the caller.
    QTest::newRow("untrimmed text") << " 杂物" << Mode::All << QList<int>() << true;

    QTest::newRow("lower case finds upper, Gom")
        << "abc" << Mode::Gom << QList<int> {0, 1} << false;
    QTest::newRow("lower case finds upper, Gee")
        << "xyz" << Mode::Gee << QList<int> {0, 1} << false;
    QTest::newRow("Gom mode ignores Gee names") << "xyz" << Mode::Gom << QList<int>() << false;
    QTest::newRow("Gee mode ignores Gom names") << "def" << Mode::Gee << QList<int>() << false;
    // Row 2 has an e in both names, "def" and "Gee", and must still appear once. Rows 0 and 1 have
    // none.
    QTest::newRow("all modes: either name") << "E" << Mode::All << QList<int> {2} << false;
    QTest::newRow("mixed case text") << "aBc" << Mode::All << QList<int> {0, 1} << false;
}

void TestStdModeCatalogue::search()
{
    QFETCH(QString, text);
    QFETCH(Mode, mode);
    QFETCH(QList<int>, rows);
    QFETCH(bool, builtIn);
    // The row indexes expected above hold for one of two texts, so the flag has to pick the
    // catalogue they were written for.
    const StdModeCatalogue catalogue(
        builtIn ? LoadTextResource(QStringLiteral("STDMODE")) : LatinText);
    QCOMPARE(visibleRows(catalogue, text, mode), rows);
}

// The question is whether changing the mode should start a search for the text in the box.
// Ordinary blanks and tabs say no. QString::trimmed() would also strip U+3000, so a test built on
// it would fail the last row.
void TestStdModeCatalogue::modeChangeSearches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("searches");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("text in blanks") << " 杂 " << true;
    QTest::newRow("full-width space is not blank") << FullWidthSpace << true;
}

void TestStdModeCatalogue::modeChangeSearches()
{
    QFETCH(QString, text);
    QFETCH(bool, searches);
    QCOMPARE(StdModeCatalogue::modeChangeSearches(text), searches);
}

void TestStdModeCatalogue::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<StdModeCatalogue::Entry>>("entries");
    using E = StdModeCatalogue::Entry;
    // LF, CR and CR LF each end a line. The break at the very end adds no fourth, empty entry.
    QTest::newRow("LF and CR line ends, final break")
        << "0,a,b,c\n1,d,e,f\r2,g,h,i\r\n"
        << QList<E> {{0, "a", "b", "c"}, {1, "d", "e", "f"}, {2, "g", "h", "i"}};
    // The splitter trims the rest after each delimiter, never the part before one.
    QTest::newRow("blanks") << "5,  gom name ,Gee ,　"
                            << QList<E> {{0, "gom name ", "Gee ", FullWidthSpace}};
    // Parts after the fourth are dropped without an error, whereas too few parts are refused, as
    // shortLine() shows.
    QTest::newRow("extra parts ignored") << "7,a,b,c,d" << QList<E> {{0, "a", "b", "c"}};
    QTest::newRow("empty text") << "" << QList<E>();
}

void TestStdModeCatalogue::parsing()
{
    QFETCH(QString, text);
    QFETCH(QList<StdModeCatalogue::Entry>, entries);
    QCOMPARE(StdModeCatalogue(text).entries(), entries);
}

void TestStdModeCatalogue::shortLine()
{
    // Without the full-width space a line without remark loses its fourth part.
    const QString text = QStringLiteral("0,a,b,c\r\n1,d,e,\r\n");
    try {
        StdModeCatalogue catalogue(text);
        // Reached just when the constructor accepts the text. QFAIL returns from the test, so the
        // handler below is for the expected refusal.
        QFAIL("a line with three parts must be refused");
    } catch (const ToolkitError &error) {
        QCOMPARE(error.kind(), ToolkitError::Kind::Damaged);
        QVERIFY2(error.message().contains(QLatin1String("line 2")), qPrintable(error.message()));
    }
}

// The arguments are column, then row: 0 is the number, 1 Gom, 2 Gee, 3 the remark. The text holds
// rows 0 to 2, so column 4 and row 3 lie just outside and give empty text instead of a failure.
void TestStdModeCatalogue::upperText()
{
    const StdModeCatalogue catalogue(LatinText);
    QCOMPARE(catalogue.GetUppText(0, 2), QStringLiteral("2"));
    QCOMPARE(catalogue.GetUppText(1, 0), QStringLiteral("ABC"));
    QCOMPARE(catalogue.GetUppText(2, 1), QStringLiteral("XYZ"));
    QCOMPARE(catalogue.GetUppText(3, 2), QStringLiteral("备注"));
    QCOMPARE(catalogue.GetUppText(4, 0), QString());
    QCOMPARE(catalogue.GetUppText(1, 3), QString());
    // Only a-z change: accented and full-width letters stay as they are.
    QCOMPARE(StdModeCatalogue::upperLatin(QStringLiteral("aé ｂz")), QStringLiteral("Aé ｂZ"));
}

// The tests need no application object, so this main() creates none.
QTEST_APPLESS_MAIN(TestStdModeCatalogue)
#include "tst_stdmodecatalogue.moc"
