// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/rowfilter.h"

#include <QTest>

namespace {
// Checks the filter language for rows: RowFilter::parse turns a text and a field list into
// something callable, which takes one row's values and tells whether they are accepted. Values are
// matched to fields by position, so this list and the rows built by item() must keep the same
// order. Faulty texts must be refused while parsing, before a row is involved. RowFilter::contains
// makes the same kind of callable for a plain search over the cells.
const QList<Field> itemFields = {
    {QStringLiteral("Idx"), FieldType::Long, 0, false},
    {QStringLiteral("Name"), FieldType::Alpha, 30, false},
    {QStringLiteral("StdMode"), FieldType::Short, 0, false},
    {QStringLiteral("Shape"), FieldType::Short, 0, false},
    {QStringLiteral("HP"), FieldType::Number, 0, false},
};

// A null name, which {} gives, becomes a null value and not empty text, and HP is null unless
// given. The blank-value cases rely on both.
QList<QVariant> item(
    qint64 idx, const QString &name, qint64 stdMode, qint64 shape, QVariant hp = {})
{
    return {idx, name.isNull() ? QVariant() : QVariant(name), stdMode, shape, hp};
}
} // namespace

class TestRowFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accepts_data();
    void accepts();
    void errors_data();
    void errors();
    void contains_data();
    void contains();
};

void TestRowFilter::accepts_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<QVariant>>("row");
    QTest::addColumn<bool>("accepted");
    const auto weapon = item(1, QStringLiteral("屠龙"), 5, 0);
    const auto stone = item(2, QStringLiteral("O'Neil"), 7, 2);
    const auto bigStone = item(3, QStringLiteral("石"), 7, 4);
    QTest::newRow("equal") << "Stdmode=5" << weapon << true;
    QTest::newRow("case of field names") << "STDMODE=5" << weapon << true;
    QTest::newRow("or") << "Stdmode=5 or Stdmode=6" << weapon << true;
    QTest::newRow("or, neither") << "Stdmode=6 or Stdmode=8" << weapon << false;
    // and binds tighter: weapons, or stones of shape 1 to 3.
    const QString joined
        = QStringLiteral("Stdmode=5 or Stdmode=6 or Stdmode=7 and Shape>=1 and Shape<=3");
    // This row tells the two readings apart: the weapon has Shape 0, so if or were bound first,
    // Shape>=1 would reject it.
    QTest::newRow("precedence, weapon") << joined << weapon << true;
    QTest::newRow("precedence, stone") << joined << stone << true;
    // StdMode 7 and Shape 4: the last and-group fails at Shape<=3, and neither 5 nor 6 matches.
    QTest::newRow("precedence, big stone") << joined << bigStone << false;
    QTest::newRow("parentheses") << "(Stdmode=5 or Stdmode=7) and Shape=0" << stone << false;
    QTest::newRow("words in any case") << "Stdmode=7 AND Shape<>0 Or Idx=9" << stone << true;
    // Quotes do not force a text comparison: the field's type decides, so '5' is read as a number.
    // The errors list holds the counterpart, 'five'.
    QTest::newRow("quoted number on a number field") << "StdMode='5'" << weapon << true;
    QTest::newRow("doubled quote") << "Name='O''Neil'" << stone << true;
    QTest::newRow("text compare") << "Name<>'屠龙'" << weapon << false;
    // The number ends where the letters begin, so 2and is read as 2 followed by the word and.
    QTest::newRow("no blanks needed") << "Idx>=2and Idx<3" << stone << true;
    QTest::newRow("decimal") << "HP>1.5" << item(1, {}, 0, 0, 2.0) << true;
    QTest::newRow("negative") << "HP>-1" << item(1, {}, 0, 0, 0.0) << true;
    // The weapon has no HP. A null number fails even <>, so it does not count as different from 5.
    QTest::newRow("blank number matches nothing") << "HP<>5" << weapon << false;
    // Text differs from numbers here: a null name compares equal to the empty string.
    QTest::newRow("blank text is empty text") << "Name=''" << item(1, {}, 0, 0) << true;
    // A filter of blanks alone is no error; it accepts the row.
    QTest::newRow("empty filter") << "  " << weapon << true;
}

void TestRowFilter::accepts()
{
    QFETCH(QString, filter);
    QFETCH(QList<QVariant>, row);
    QFETCH(bool, accepted);
    QCOMPARE(RowFilter::parse(filter, itemFields)(row), accepted);
}

void TestRowFilter::errors_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("unknown field") << "Colour=5";
    QTest::newRow("no operator") << "StdMode 5";
    QTest::newRow("no value") << "StdMode=";
    QTest::newRow("open quote") << "Name='abc";
    QTest::newRow("open parenthesis") << "(StdMode=5";
    QTest::newRow("dangling or") << "StdMode=5 or";
    QTest::newRow("word for a number field") << "StdMode='five'";
    QTest::newRow("stray character") << "StdMode=5;";
    // A complete condition comes first, so the parser must also insist that nothing is left over.
    QTest::newRow("trailing text") << "StdMode=5 6";
}

void TestRowFilter::errors()
{
    QFETCH(QString, filter);
    // No row is passed, so the exception has to come from parsing itself.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, RowFilter::parse(filter, itemFields));
}

void TestRowFilter::contains_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("found");
    QTest::newRow("latin any case") << "dragon" << true;
    QTest::newRow("chinese") << "屠龙" << true;
    // Number cells are searched as text, and a part is enough: 77 is found inside Idx 1177.
    QTest::newRow("number cell") << "77" << true;
    QTest::newRow("absent") << "sword" << false;
    QTest::newRow("empty accepts") << "" << true;
}

void TestRowFilter::contains()
{
    QFETCH(QString, needle);
    QFETCH(bool, found);
    const auto row = item(1177, QStringLiteral("屠龙DRAGON"), 5, 0);
    QCOMPARE(RowFilter::contains(needle, itemFields)(row), found);
}

QTEST_APPLESS_MAIN(TestRowFilter)
#include "tst_rowfilter.moc"
