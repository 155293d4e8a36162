// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/tabledescriptor.h"

#include <QTest>

// Checks the fixed descriptions of the three tables, the numbers behind their identities, and the
// lookup from a table name to an identity. Each data row spells out the expected texts, which
// storedNames() compares with what describe() returns. Registering TableId as a metatype here lets
// it serve as a test data column.
Q_DECLARE_METATYPE(TableId)

// The names and keys stand in users' databases and settings files: each is pinned to its literal
// text, so a change to one fails here instead of orphaning what users have stored.
class TestTableDescriptor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedNames_data();
    void storedNames();
    void pageOrder();
    void tableNamed_data();
    void tableNamed();
};

void TestTableDescriptor::storedNames_data()
{
    QTest::addColumn<TableId>("table");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("nameFieldIndex");
    QTest::addColumn<QString>("captionRow");
    QTest::addColumn<QString>("gridPrefix");
    QTest::addColumn<QString>("chineseSetting");
    QTest::addColumn<QString>("leftPanelSetting");
    QTest::addColumn<QString>("rightPanelSetting");
    QTest::newRow("items") << TableId::Items << "StdItems"
                           << "物品" << 1 << "物品"
                           << "物品表"
                           << "是否开启物品中文"
                           << "物品左面板是否显示"
                           << "物品右面板是否显示";
    // The index counts from zero: monsters have their name in the first field, while items and
    // skills have it in the second.
    QTest::newRow("monsters") << TableId::Monsters << "Monster"
                              << "怪物" << 0 << "怪物"
                              << "怪物表"
                              << "是否开启怪物中文"
                              << "怪物左面板是否显示"
                              << "怪物右面板是否显示";
    QTest::newRow("skills") << TableId::Skills << "Magic"
                            << "技能" << 1 << "技能"
                            << "技能表"
                            << "是否开启技能中文"
                            << "技能左面板是否显示"
                            << "技能右面板是否显示";
}

void TestTableDescriptor::storedNames()
{
    QFETCH(TableId, table);
    const TableDescriptor &described = describe(table);
    QCOMPARE(described.id, table);
    // QTEST fetches the expected value from the data column with the quoted name, so these strings
    // must match those given to addColumn.
    QTEST(described.tableName, "tableName");
    QTEST(described.label, "label");
    QTEST(described.nameFieldIndex, "nameFieldIndex");
    QTEST(described.captionRow, "captionRow");
    QTEST(described.gridPrefix, "gridPrefix");
    QTEST(described.chineseSetting, "chineseSetting");
    QTEST(described.leftPanelSetting, "leftPanelSetting");
    QTEST(described.rightPanelSetting, "rightPanelSetting");
}

void TestTableDescriptor::pageOrder()
{
    // Pages, radio buttons and per-table arrays are indexed by the identity's number.
    QCOMPARE(std::size(allTables), std::size_t(3));
    // Position and enum value must agree, so reordering either the array or the enum alone fails
    // here.
    for (std::size_t i = 0; i < std::size(allTables); ++i)
        QCOMPARE(int(allTables[i]), int(i));
}

void TestTableDescriptor::tableNamed_data()
{
    QTest::addColumn<QString>("name");
    // Held as an int so that -1 can stand for no table; the real identities start at 0.
    QTest::addColumn<int>("expected");
    QTest::newRow("items") << "StdItems" << int(TableId::Items);
    // Letter case is ignored, but the rest must match exactly: the rows below refuse a plural and
    // a leading blank.
    QTest::newRow("monsters, lower case") << "monster" << int(TableId::Monsters);
    QTest::newRow("skills, upper case") << "MAGIC" << int(TableId::Skills);
    QTest::newRow("plural is not a table") << "Monsters" << -1;
    // The label shown to users belongs to the items table, yet it does not find it.
    QTest::newRow("label is not a table name") << "物品" << -1;
    QTest::newRow("padded") << " Magic" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestTableDescriptor::tableNamed()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    // The leading :: is needed because this test method has the same name and would hide the free
    // function.
    const std::optional<TableId> table = ::tableNamed(name);
    // An empty result is mapped to -1 before comparing, so the optional is read only when it holds
    // a table.
    QCOMPARE(table ? int(*table) : -1, expected);
}

QTEST_GUILESS_MAIN(TestTableDescriptor)
#include "tst_tabledescriptor.moc"
