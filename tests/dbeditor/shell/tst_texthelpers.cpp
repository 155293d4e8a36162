// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "shell/engineerrors.h"
#include "shell/searchstate.h"
#include "shell/texthelpers.h"

#include <QTest>

// Checks list splitting, version comparison, colour parsing, the field search texts and the
// explanations given for engine errors. Splitting and version comparison are table driven: a _data
// function fills named rows, and the function with the same base name runs once per row and
// fetches the columns by name. The other checks call the helpers directly with fixed input.
// Nothing is shared between the checks, so their order does not matter.
class TestTextHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitList_data();
    void splitList();
    void compareVersions_data();
    void compareVersions();
    void hexToColor();
    void fieldSearch();
    void engineErrors();
};

void TestTextHelpers::splitList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("example") << "a, b,,c," << QStringList {"a", "b", "", "c"};
    QTest::newRow("first keeps spaces") << " a ,b" << QStringList {" a ", "b"};
    QTest::newRow("only delimiter") << "," << QStringList {""};
    QTest::newRow("empty") << "" << QStringList {};
    QTest::newRow("no delimiter") << "abc" << QStringList {"abc"};
    QTest::newRow("control characters after a delimiter") << "a,\t b" << QStringList {"a", "b"};
    QTest::newRow("blanks before a delimiter stay") << "a, b ,c" << QStringList {"a", "b ", "c"};
    QTest::newRow("full-width space kept")
        << "0,药品,药品,\u3000" << QStringList {"0", "药品", "药品", "\u3000"};
}

void TestTextHelpers::splitList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitList(text, QStringLiteral(",")), parts);
}

void TestTextHelpers::compareVersions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("result");
    QTest::newRow("same") << "3.0.0.153" << 0;
    // Parts compare as numbers: 153 is above 99, which gives 2, although "99" sorts after "153" as
    // text.
    QTest::newRow("stored older") << "3.0.0.99" << 2;
    QTest::newRow("stored newer") << "3.0.1.0" << -1;
    QTest::newRow("missing") << "" << 1;
    QTest::newRow("other part count") << "3.1" << 1;
    // The unreadable part becomes -1, and 153 is above -1, so the stored version counts as older.
    QTest::newRow("not a number counts -1") << "3.0.0.x" << 2;
}

void TestTextHelpers::compareVersions()
{
    QFETCH(QString, stored);
    QFETCH(int, result);
    QCOMPARE(CompareVersions(QStringLiteral("3.0.0.153"), stored), result);
    QCOMPARE(ProgramVersion(), QStringLiteral("3.0.0.153"));
}

void TestTextHelpers::hexToColor()
{
    QCOMPARE(HexToColor(QStringLiteral("FF0000")), 0x0000FFu);
    QCOMPARE(HexToColor(QStringLiteral("00ff80")), 0x80FF00u);
    // Digits are read in pairs as red, green and blue, with red in the low byte: 12, 34 and a lone
    // 5 give 0x053412.
    QCOMPARE(HexToColor(QStringLiteral("12345")), 0x053412u);
    QVERIFY_THROWS_EXCEPTION(ToolkitError, HexToColor(QStringLiteral("GG0000")));
    // Four digits leave nothing for blue, which is refused, unlike the single digit above.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, HexToColor(QStringLiteral("FFFF")));
}

void TestTextHelpers::fieldSearch()
{
    QCOMPARE(fieldSearchFilter(QStringLiteral("Name"), QStringLiteral("O'Neil")),
        QStringLiteral("Name='O''Neil'"));
    QCOMPARE(fieldSearchCaption(QStringLiteral("Name")), QStringLiteral("搜索    Name   字段"));
    QCOMPARE(fieldSearchCaption(QString()), QStringLiteral("搜索    请点击字段名称选择"));
}

void TestTextHelpers::engineErrors()
{
    using Kind = ToolkitError::Kind;
    QVERIFY(EngineErrors::explain(QStringLiteral("Table is busy $210D"), Kind::General)
                ->text.startsWith(QStringLiteral("共享冲突")));
    QVERIFY(EngineErrors::explain(QStringLiteral("file held"), Kind::Locked)
                ->text.startsWith(QStringLiteral("共享冲突")));
    QVERIFY(EngineErrors::explain(QStringLiteral("x $2108"), Kind::General)->switchToAccess);
    QVERIFY(EngineErrors::explain(QStringLiteral("$2501"), Kind::General)
                ->text.startsWith(QStringLiteral("缓存不足")));
    QVERIFY(
        !EngineErrors::explain(QStringLiteral("'abc' is not a valid integer"), Kind::InvalidValue));
    QVERIFY(!EngineErrors::explain(QStringLiteral("damaged"), Kind::Damaged));
}

QTEST_APPLESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
