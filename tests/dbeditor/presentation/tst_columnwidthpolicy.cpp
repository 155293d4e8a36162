// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/columnwidthpolicy.h"

#include <QTest>

// Checks column widths worked out from a title width and a value width under a cap of 240. The cap
// limits the value alone, so the fitted width is max(title, min(value, 240)), and the grown width
// is the larger of that and the current width. A fresh policy object answers both questions for
// each row.
class TestColumnWidthPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void widths_data();
    void widths();
};

void TestColumnWidthPolicy::widths_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("fitted");
    QTest::addColumn<int>("grown");
    // cap 240
    QTest::newRow("value wider than title") << 30 << 40 << 70 << 70 << 70;
    QTest::newRow("title wider than values") << 30 << 90 << 50 << 90 << 90;
    QTest::newRow("long value stops at the cap") << 30 << 40 << 900 << 240 << 240;
    QTest::newRow("a long title is never cut") << 30 << 300 << 900 << 300 << 300;
    // 200 is above the fitted 70, so the grown width stays at 200.
    QTest::newRow("a wider column keeps its width") << 200 << 40 << 70 << 70 << 200;
    QTest::newRow("nothing measured") << 0 << 0 << 0 << 0 << 0;
}

void TestColumnWidthPolicy::widths()
{
    QFETCH(int, current);
    QFETCH(int, title);
    QFETCH(int, value);
    QFETCH(int, fitted);
    QFETCH(int, grown);
    const ColumnWidthPolicy policy(240);
    QCOMPARE(policy.fitted(title, value), fitted);
    QCOMPARE(policy.grown(current, title, value), grown);
}

QTEST_APPLESS_MAIN(TestColumnWidthPolicy)
#include "tst_columnwidthpolicy.moc"
