// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/storage/storageform.h"
#include "presentation/datasetitemrow.h"
#include "presentation/itemdescription.h"
#include "presentation/itemrow.h"

#include <QDir>
#include <QTest>

#include <memory>

// Expected lines are written out from the item classes' line tables, never produced by the code
// under test. The in-memory rows use distinct numbers per field, so a line that reads the wrong
// field shows it.

namespace {

using Fields = QList<std::pair<QString, QString>>;

/// An item row kept in memory, in field order.
class TestRow final : public ItemRow
{
public:
    // The order of the given fields is kept, since holdsGroupField() depends on a field's position
    // and not just on its presence.
    explicit TestRow(Fields fields)
        : m_fields(std::move(fields))
    {
    }

    // An existing field keeps its position and its spelling and gets the new value; an unknown
    // name is added at the end. That way an override cannot move a field to the front, where
    // holdsGroupField() would stop counting it.
    void set(const QString &name, const QString &value)
    {
        const qsizetype at = indexOf(name);
        if (at >= 0)
            m_fields[at].second = value;
        else
            m_fields.append({name, value});
    }

    // The field must exist: indexOf() gives -1 for an unknown name, and removeAt() needs a valid
    // index. Removing a field differs from blanking it, because text() then throws Missing and
    // does not return an empty text.
    void remove(const QString &name) { m_fields.removeAt(indexOf(name)); }

    // Throwing for an absent field, and returning "" for a blank one, lets the cases in
    // stops_data() tell Missing apart from InvalidValue.
    QString text(const QString &name) const override
    {
        const qsizetype at = indexOf(name);
        if (at < 0)
            throw ToolkitError(
                QStringLiteral("no field %1").arg(name), ToolkitError::Kind::Missing);
        return m_fields[at].second;
    }

    // Greater than 0 and not "at least 0" on purpose of the rule tested in extraValues_data(): a
    // field in first place does not count. Both -1 for absent and 0 for first give false.
    bool holdsGroupField(const QString &name) const override { return indexOf(name) > 0; }

private:
    // Ignores case, so "expand" answers to "Expand" and "DuraMax" to any spelling. With two fields
    // of one name the first one wins; -1 means there is none.
    qsizetype indexOf(const QString &name) const
    {
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    Fields m_fields;
};

/// The item layout's fields with a distinct value each.
Fields baseFields()
{
    // The fields that choose between lines (StdMode, Shape, Anicount, Reserved, Need and OverLap)
    // start at 0, so a case overrides just what it is about. The stat fields run from 11 to 20,
    // which lets a printed "11-12" be traced to Ac and Ac2. DuraMax is 15999 because dividing it
    // shows truncation: 15 by 1000 and 1599 by 10, where rounding would give 16 and 1600.
    return {{"Idx", "500"}, {"Name", "测试物品"}, {"StdMode", "0"}, {"Shape", "0"}, {"Weight", "7"},
        {"Anicount", "0"}, {"Source", "2"}, {"Reserved", "0"}, {"Looks", "321"},
        {"DuraMax", "15999"}, {"Ac", "11"}, {"Ac2", "12"}, {"Mac", "13"}, {"Mac2", "14"},
        {"Dc", "15"}, {"Dc2", "16"}, {"Mc", "17"}, {"Mc2", "18"}, {"Sc", "19"}, {"Sc2", "20"},
        {"Need", "0"}, {"NeedLevel", "22"}, {"Price", "1000"}, {"Stock", "5"}, {"Color", "255"},
        {"OverLap", "0"}};
}

/// The base row with "Field=value;Field=value" applied.
TestRow baseRow(const QString &overrides)
{
    TestRow row(baseFields());
    for (const QString &pair : overrides.split(u';', Qt::SkipEmptyParts)) {
        // Splits at the first equals sign. "DuraMax=" therefore leaves the field present with an
        // empty value, and an empty override string leaves the base row as it is, since empty
        // parts are skipped. A value cannot contain a semicolon.
        const qsizetype at = pair.indexOf(u'=');
        row.set(pair.left(at), pair.mid(at + 1));
    }
    return row;
}

const QStringList Header = {"编    号：500", "物品名称：测试物品"};
// The lines that close a listed class on the base row. The first comes from Need 0 with NeedLevel
// 22, the others print Price, Stock and Color. Changing a value in baseFields() means changing it
// here as well.
const QStringList Footer
    = {"特殊条件：需要等级 22 级", "出售价格：1000金币", "库 存 量：5个", "物品颜色：255"};
// For class 49, which uses Need as the amount to pay when extracting and therefore prints no
// condition line.
const QStringList FooterNoNeed = {"出售价格：1000金币", "库 存 量：5个", "物品颜色：255"};
// Dc, Mc and Sc as pairs, then the level from NeedLevel. Footer is already part of it, so a case
// that ends in Combat must not add Footer again.
const QStringList Combat
    = QStringList {"攻    击：15-16", "魔    法：17-18", "道    术：19-20", "使用等级：22"}
    + Footer;
// Durability is 15999 / 1000, truncated to 15, followed by the Ac and Mac pairs. Combat brings the
// footer along, so this list too completes a description.
const QStringList Armour
    = QStringList {"持    久：15", "防    御：11-12", "魔    御：13-14"} + Combat;

// The directory comes from the build as a macro. It may be absent on a machine, so datasetRow()
// and fixtureItems() look for the server folders first and skip without them.
const QString FixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);

} // namespace

// The tests up to stdModeOf() run on TestRow and need no files; they cover the class tables, the
// single helper calls, the errors that cut a description short and the state kept between two
// renderings. The last two read real tables through DatasetItemRow. Wherever lines are compared,
// the complete list is compared, so an extra, lost or misplaced line fails a case just as a wrong
// text does.
class TestItemDescription : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classes_data();
    void classes();
    void headerOnly_data();
    void headerOnly();
    void need_data();
    void need();
    void attribute_data();
    void attribute();
    void extraValues_data();
    void extraValues();
    void extraValuesFollowColour();
    void stops_data();
    void stops();
    void registerStartsAtZero();
    void stdModeOf_data();
    void stdModeOf();
    void datasetRow();
    void fixtureItems_data();
    void fixtureItems();
};

void TestItemDescription::classes_data()
{
    QTest::addColumn<QString>("overrides");
    // Passed to RenderItemDescription() as an argument. The row's own StdMode field stays at 0 in
    // these cases, so the argument alone has to pick the class.
    QTest::addColumn<int>("stdMode");
    QTest::addColumn<QStringList>("body");

    // Consumables.
    QTest::newRow("0 OverLap 1: 5*3/10 truncated")
        << "OverLap=1;DuraMax=5;Weight=3" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：1", "打捆编号：0",
               "内观编号：321", "使用次数：5 次"}
            + Footer;
    // OverLap 2 multiplies without the division by ten: 5 * 3 = 15. DuraMax is then shown as the
    // number of uses, as it is with OverLap 1.
    QTest::newRow("0 OverLap 2, fast")
        << "Shape=4;OverLap=2;DuraMax=5;Weight=3" << 0
        << QStringList {"分    类：药物", "恢复类型：快速", "重    量：15", "打捆编号：0",
               "内观编号：321", "使用次数：5 次"}
            + Footer;
    // With OverLap 0 the weight is the plain field, 3, and the use count is a fixed 1 although
    // DuraMax is 5.
    QTest::newRow("0 OverLap 0") << "OverLap=0;DuraMax=5;Weight=3" << 0
                                 << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：3",
                                        "打捆编号：0", "内观编号：321", "使用次数：1 次"}
            + Footer;
    QTest::newRow("0 OverLap 7 weighs the plain weight")
        << "OverLap=7;DuraMax=5;Weight=3" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：3", "打捆编号：0",
               "内观编号：321", "使用次数：1 次"}
            + Footer;
    // 99 * 1 / 10 is 9.9 and must show 9, so the result is cut and not rounded.
    QTest::newRow("0 OverLap 1: 9.9 truncated")
        << "OverLap=1;DuraMax=99;Weight=1" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：9", "打捆编号：0",
               "内观编号：321", "使用次数：99 次"}
            + Footer;
    // An empty DuraMax cannot be multiplied. The weight then shows 0 and the description goes on,
    // while the last line prints the empty text itself between its label and unit.
    QTest::newRow("0 failed evaluation shows 0")
        << "OverLap=1;DuraMax=;Weight=3" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：0", "打捆编号：0",
               "内观编号：321", "使用次数： 次"}
            + Footer;
    // The base row's Anicount of 0 does show a bundle line; -1 takes it away and leaves the other
    // lines alone.
    QTest::newRow("0 Anicount -1: no bundle")
        << "Anicount=-1" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：7", "内观编号：321",
               "使用次数：1 次"}
            + Footer;
    QTest::newRow("0 Anicount empty: no bundle")
        << "Anicount=" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：7", "内观编号：321",
               "使用次数：1 次"}
            + Footer;
    QTest::newRow("0 Anicount with leading blank: no bundle")
        << "Anicount= 5" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：7", "内观编号：321",
               "使用次数：1 次"}
            + Footer;
    QTest::newRow("0 Anicount +1: no bundle")
        << "Anicount=+1" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：7", "内观编号：321",
               "使用次数：1 次"}
            + Footer;
    // The bundle check goes by text and not by number. The values that lose the line are empty or
    // begin with a minus sign, a blank or a plus sign, characters that sort before the digits;
    // "abc" sorts after them and is printed although it is no number.
    QTest::newRow("0 Anicount text: bundle")
        << "Anicount=abc" << 0
        << QStringList {"分    类：药物", "恢复类型：缓慢", "重    量：7", "打捆编号：abc",
               "内观编号：321", "使用次数：1 次"}
            + Footer;

    // Shape 1 with Anicount 0 is the pet item. Its uses are DuraMax * Weight / 1000, here 3000 * 2
    // / 1000 = 6. The second use line belongs to the class ending and follows OverLap, so it says
    // 1.
    QTest::newRow("2 pet boost") << "Shape=1;Anicount=0;DuraMax=3000;Weight=2;OverLap=0" << 2
                                 << QStringList {"分    类：特殊触发类",
                                        "物品类型：宝宝强化(提升宝宝等级至7级)", "使用次数：6 次",
                                        "重    量：2", "触发编号：0", "内观编号：321",
                                        "使用次数：1 次"}
            + Footer;
    // Same Shape as the case before; an Anicount of 3 in place of 0 changes the type line, and the
    // number is repeated as the trigger.
    QTest::newRow("2 town stone") << "Shape=1;Anicount=3;DuraMax=3000;Weight=2" << 2
                                  << QStringList {"分    类：特殊触发类",
                                         "物品类型：回城石/自定义记次物品", "使用次数：6 次",
                                         "重    量：2", "触发编号：3", "内观编号：321",
                                         "使用次数：1 次"}
            + Footer;
    // Three results from the same two fields: uses 2500 * 3 / 1000 = 7.5, cut to 7; weight 2500 *
    // 3 / 10 = 750 because OverLap is 1; and DuraMax itself, 2500, in the last line. Dividing
    // before multiplying in whole numbers would give 6 uses.
    QTest::newRow("2 random teleport, OverLap 1")
        << "Shape=2;DuraMax=2500;Weight=3;OverLap=1" << 2
        << QStringList {"分    类：特殊触发类", "物品类型：随机传送", "使用次数：7 次",
               "重    量：750", "触发编号：0", "内观编号：321", "使用次数：2500 次"}
            + Footer;
    QTest::newRow("2 repair") << "Shape=9;DuraMax=1000;Weight=1" << 2
                              << QStringList {"分    类：特殊触发类", "物品类型：装备修复",
                                     "使用次数：1 次", "重    量：1", "触发编号：0",
                                     "内观编号：321", "使用次数：1 次"}
            + Footer;
    // An unlisted Shape loses the type line together with the use count that goes with it. The use
    // line at the end remains, since it does not depend on Shape.
    QTest::newRow("2 other shape adds no type")
        << "Shape=3" << 2
        << QStringList {"分    类：特殊触发类", "重    量：7", "触发编号：0", "内观编号：321",
               "使用次数：1 次"}
            + Footer;
    // The use count falls back to 0 when DuraMax is empty. With OverLap 0 the weight does not need
    // DuraMax, so it still shows 4.
    QTest::newRow("2 failed use evaluation shows 0")
        << "Shape=2;DuraMax=;Weight=4" << 2
        << QStringList {"分    类：特殊触发类", "物品类型：随机传送", "使用次数：0 次",
               "重    量：4", "触发编号：0", "内观编号：321", "使用次数：1 次"}
            + Footer;
    QTest::newRow("2 Anicount -1: no trigger")
        << "Shape=5;Anicount=-1" << 2
        << QStringList {"分    类：特殊触发类", "重    量：7", "内观编号：321", "使用次数：1 次"}
            + Footer;

    // Bundle comes before weight here, the other way round from class 0, and there is no use
    // count.
    QTest::newRow("3") << "" << 3
                       << QStringList {"分    类：卷轴", "打捆编号：0", "重    量：7",
                              "内观编号：321"}
            + Footer;

    // DuraMax is the level needed to learn the book and is printed whole, 15999, not divided as a
    // durability is. Shape picks the job line in this and the next cases.
    QTest::newRow("4 warrior") << "Shape=0" << 4
                               << QStringList {"分    类：技能书", "学习等级：15999",
                                      "职业限制：战士", "重    量：7", "内观编号：321"}
            + Footer;
    QTest::newRow("4 wizard") << "Shape=1" << 4
                              << QStringList {"分    类：技能书", "学习等级：15999",
                                     "职业限制：法师", "重    量：7", "内观编号：321"}
            + Footer;
    QTest::newRow("4 taoist") << "Shape=2" << 4
                              << QStringList {"分    类：技能书", "学习等级：15999",
                                     "职业限制：道士", "重    量：7", "内观编号：321"}
            + Footer;
    QTest::newRow("4 any") << "Shape=99" << 4
                           << QStringList {"分    类：技能书", "学习等级：15999", "职业限制：通用",
                                  "重    量：7", "内观编号：321"}
            + Footer;
    // Shape 3 lies between the listed 0 to 2 and 99: the job line is left out, with no substitute
    // text.
    QTest::newRow("4 other") << "Shape=3" << 4
                             << QStringList {"分    类：技能书", "学习等级：15999", "重    量：7",
                                    "内观编号：321"}
            + Footer;

    // Anicount 0 turns DuraMax into a number of uses, 15999 / 1000 cut to 15.
    QTest::newRow("7 messenger") << "Anicount=0" << 7
                                 << QStringList {"分    类：气血石/千里传音", "重    量：7",
                                        "物品类型：千里传音", "使用次数：15 次", "内观编号：321",
                                        "使用等级：22"}
            + Footer;
    // For Anicount 1 to 3 DuraMax is divided by 10, not 1000: 15999 / 10 = 1599.9, shown as 1599.
    // The three cases differ in their labels and units.
    QTest::newRow("7 HP") << "Anicount=1" << 7
                          << QStringList {"分    类：气血石/千里传音", "重    量：7",
                                 "物品类型：气血石", "增加 HP：1599 HP", "内观编号：321",
                                 "使用等级：22"}
            + Footer;
    QTest::newRow("7 MP") << "Anicount=2" << 7
                          << QStringList {"分    类：气血石/千里传音", "重    量：7",
                                 "物品类型：幻魔石", "增加 mp：1599 MP", "内观编号：321",
                                 "使用等级：22"}
            + Footer;
    QTest::newRow("7 HP and MP") << "Anicount=3" << 7
                                 << QStringList {"分    类：气血石/千里传音", "重    量：7",
                                        "物品类型：魔血石", "增加魔血：1599 HP/MP", "内观编号：321",
                                        "使用等级：22"}
            + Footer;
    // An unlisted Anicount drops both the type line and the amount that belongs to it.
    QTest::newRow("7 other") << "Anicount=4" << 7
                             << QStringList {"分    类：气血石/千里传音", "重    量：7",
                                    "内观编号：321", "使用等级：22"}
            + Footer;

    // Shape decides nothing but the first line of class 25, so the rest is shared by its cases. It
    // ends with Footer.
    const QStringList tail25
        = QStringList {"重    量：7", "内观编号：321", "持    久：15", "使用等级：22"} + Footer;
    QTest::newRow("25 grey") << "Shape=1" << 25 << QStringList {"分    类：灰色毒药"} + tail25;
    QTest::newRow("25 yellow") << "Shape=2" << 25 << QStringList {"分    类：黄色毒药"} + tail25;
    QTest::newRow("25 blue") << "Shape=3" << 25
                             << QStringList {"分    类：蓝色毒药(配合死亡之眼)"} + tail25;
    QTest::newRow("25 amulet") << "Shape=5" << 25 << QStringList {"分    类：护身符"} + tail25;
    QTest::newRow("25 teleport") << "Shape=6" << 25
                                 << QStringList {"分    类：传送符(每次使用减少100持久)"} + tail25;
    QTest::newRow("25 dragon heart")
        << "Shape=9" << 25 << QStringList {"分    类：火龙之心"} + tail25;
    // Shape 4 is not listed, so no class line is printed at all and the weight directly follows
    // the header.
    QTest::newRow("25 other") << "Shape=4" << 25 << tail25;

    // OverLap 2 gives a weight of 4 * 5 = 20 and shows DuraMax as the 4 uses, the same rules as in
    // class 0; Anicount is printed as the trigger number.
    QTest::newRow("31") << "Anicount=12;OverLap=2;DuraMax=4;Weight=5" << 31
                        << QStringList {"分    类：触发类", "重    量：20", "触发编号：12",
                               "内观编号：321", "使用次数：4 次"}
            + Footer;

    // The fields take other roles in this class. Shape 250 / 100 is cut to a factor of 2, DuraMax
    // 30 * 10000 gives 300000 points, Anicount 0 picks the currency, and Reserved 0 and Ac 0 mean
    // no time and no level limit. Need is the price of 1000.
    QTest::newRow("49 ingots") << "Shape=250;DuraMax=30;Anicount=0;Reserved=0;Ac=0;Need=1000" << 49
                               << QStringList {"分    类：聚灵珠", "经验倍数：2 倍",
                                      "提取货币：元宝", "重    量：7", "使用时限：无限制",
                                      "内观编号：321", "可储经验：300000 点", "等级限制：无限制",
                                      "提取要求：需 1000 元宝", "使用等级：22"}
            + FooterNoNeed;
    // 300000 * 10000 = 3000000000 is above the 32-bit maximum of 2147483647, so the product must
    // not be computed or printed as an int. Shape 99 shows the other edge: 99 / 100 is cut to 0.
    QTest::newRow("49 gold, days, level, large store")
        << "Shape=99;DuraMax=300000;Anicount=1;Reserved=7;Ac=40;Need=1000" << 49
        << QStringList {"分    类：聚灵珠", "经验倍数：0 倍", "提取货币：金币", "重    量：7",
               "使用时限：7 天", "内观编号：321", "可储经验：3000000000 点", "等级限制：40 级",
               "提取要求：需 1000 金币", "使用等级：22"}
            + FooterNoNeed;
    // An Anicount other than 0 or 1 loses two lines, the currency and the extraction price,
    // although Need is still 1000. Shape 100 is the smallest value that gives a factor of 1.
    QTest::newRow("49 other currency")
        << "Shape=100;DuraMax=1;Anicount=2;Ac=0;Need=1000" << 49
        << QStringList {"分    类：聚灵珠", "经验倍数：1 倍", "重    量：7", "使用时限：无限制",
               "内观编号：321", "可储经验：10000 点", "等级限制：无限制", "使用等级：22"}
            + FooterNoNeed;

    // Equipment.
    const QStringList weaponStats
        = QStringList {"神    圣：2", "内观编号：321", "持    久：15", "幸    运：11",
              "准    确：12", "诅    咒：13", "攻    速：14"}
        + Combat;
    // Shape is just the appearance number for weapons; the attribute line depends on Anicount and
    // comes after the weight. With Anicount and Reserved both 0 there is none. The 2 in the stats
    // is Source, and 11 to 14 are Ac, Ac2, Mac and Mac2.
    QTest::newRow("5") << "Shape=3" << 5
                       << QStringList {"分    类：单手武器", "外观编号：3", "重    量：7"}
            + weaponStats;
    QTest::newRow("6") << "" << 6
                       << QStringList {"分    类：双手武器", "外观编号：0", "重    量：7"}
            + weaponStats;
    QTest::newRow("5 Anicount 117")
        << "Anicount=117" << 5
        << QStringList {"分    类：单手武器", "外观编号：0", "重    量：7", "附带属性：永不掉落"}
            + weaponStats;
    // Attribute number 0 has a meaning only through Reserved: 8 adds the line, whereas the base
    // row's 0 adds none.
    QTest::newRow("5 Anicount 0, Reserved 8") << "Anicount=0;Reserved=8" << 5
                                              << QStringList {"分    类：单手武器", "外观编号：0",
                                                     "重    量：7", "附带属性：死亡消失(可取下)"}
            + weaponStats;
    // A number that is neither 0 nor listed still gets a line, with the text for "none".
    QTest::newRow("5 Anicount 50")
        << "Anicount=50" << 5
        << QStringList {"分    类：单手武器", "外观编号：0", "重    量：7", "附带属性：无"}
            + weaponStats;
    // Takes the list of a plain one-handed weapon and replaces the durability. Index 5 is right
    // because three lines stand before weaponStats and durability is the third entry in it.
    QStringList negative
        = QStringList {"分    类：单手武器", "外观编号：0", "重    量：7"} + weaponStats;
    negative[5] = "持    久：-1";
    // -1500 / 1000 is -1.5 and shows as -1: the cut goes toward zero, where rounding down would
    // give -2.
    QTest::newRow("5 DuraMax -1500") << "DuraMax=-1500" << 5 << negative;

    // Clothing prints Shape as the appearance and Anicount as the wing number, and therefore has
    // no attribute line from either of them.
    QTest::newRow("10") << "" << 10
                        << QStringList {"分    类：衣服(男)", "外观编号：0", "重    量：7",
                               "翅膀编号：0", "内观编号：321"}
            + Armour;
    QTest::newRow("11") << "Shape=6;Anicount=4" << 11
                        << QStringList {"分    类：衣服(女)", "外观编号：6", "重    量：7",
                               "翅膀编号：4", "内观编号：321"}
            + Armour;
    // From here on Shape is the attribute number for helmets, necklaces, rings and others, and the
    // line stands between class and weight, unlike the weapons' line.
    QTest::newRow("15") << "Shape=112" << 15
                        << QStringList {"分    类：头盔", "附带属性：传送", "重    量：7",
                               "内观编号：321"}
            + Armour;
    QTest::newRow("16") << "Reserved=8" << 16
                        << QStringList {"分    类：斗笠", "附带属性：死亡消失(可取下)",
                               "重    量：7", "内观编号：321"}
            + Armour;
    // Of the four defence fields this necklace shows Ac2 and Mac2, 12 and 14, under labels of its
    // own. It continues with Combat and not Armour, so Ac and Mac do not appear as ranges.
    QTest::newRow("19") << "" << 19
                        << QStringList {"分    类：项链", "重    量：7", "内观编号：321",
                               "持    久：15", "魔法躲避：12%", "幸    运：14"}
            + Combat;
    // Reads the same two fields as class 19, under other labels and without the percent sign.
    QTest::newRow("20") << "" << 20
                        << QStringList {"分    类：项链", "重    量：7", "内观编号：321",
                               "持    久：15", "准    确：12", "敏    捷：14"}
            + Combat;
    // Shape 30 depends on Reserved like attribute 0 does, but on the value 12; the resulting text
    // differs from the one for 0 with 8.
    QTest::newRow("21") << "Shape=30;Reserved=12" << 21
                        << QStringList {"分    类：项链", "附带属性：死亡消失(无法取下)",
                               "重    量：7", "内观编号：321", "持    久：15", "体力恢复：12%",
                               "魔法恢复：14%"}
            + Combat;
    QTest::newRow("22") << "Shape=189" << 22
                        << QStringList {"分    类：戒指", "附带属性：麻痹(技能可附带该属性)",
                               "重    量：7", "内观编号：321"}
            + Armour;
    // Uses Ac, Mac and Mac2, so the numbers are 11, 13 and 14. The jump over 12 is right: Ac2 is
    // not printed in this class.
    QTest::newRow("23") << "" << 23
                        << QStringList {"分    类：戒指", "重    量：7", "内观编号：321",
                               "持    久：15", "攻击速度：+11", "中毒躲避：+13%", "中毒恢复：+14%"}
            + Combat;
    // Anicount gives a wing number here too, placed after the weight, while the attribute would
    // still come from Shape.
    QTest::newRow("24") << "Anicount=9" << 24
                        << QStringList {"分    类：手镯", "重    量：7", "翅膀编号：9",
                               "内观编号：321", "持    久：15", "准    确：12", "敏    捷：14"}
            + Combat;
    QTest::newRow("26") << "Shape=190" << 26
                        << QStringList {"分    类：手镯", "附带属性：无", "重    量：7",
                               "内观编号：321"}
            + Armour;
    QTest::newRow("28 ridable") << "Anicount=1" << 28
                                << QStringList {"分    类：马牌", "重    量：7",
                                       "是否骑乘：可使用坐骑", "内观编号：321"}
            + Armour;
    QTest::newRow("28 not ridable")
        << "Anicount=0" << 28
        << QStringList {"分    类：马牌", "重    量：7", "是否骑乘：不可使用坐骑", "内观编号：321"}
            + Armour;
    // Together with the cases for 1 and 0 this shows that only a positive Anicount means ridable,
    // not just a value other than 0.
    QTest::newRow("28 negative") << "Anicount=-3" << 28
                                 << QStringList {"分    类：马牌", "重    量：7",
                                        "是否骑乘：不可使用坐骑", "内观编号：321"}
            + Armour;
    QTest::newRow("29 type 1") << "Shape=1" << 29
                               << QStringList {"分    类：翅膀", "翅膀类型：1", "重    量：7",
                                      "内观编号：321"}
            + Armour;
    // Types 1 and 10 are the two ends of the range that gets a type line; the next two cases, 11
    // and 0, lie just outside it and get none.
    QTest::newRow("29 type 10") << "Shape=10" << 29
                                << QStringList {"分    类：翅膀", "翅膀类型：10", "重    量：7",
                                       "内观编号：321"}
            + Armour;
    QTest::newRow("29 type 11") << "Shape=11" << 29
                                << QStringList {"分    类：翅膀", "重    量：7", "内观编号：321"}
            + Armour;
    QTest::newRow("29 type 0") << "Shape=0" << 29
                               << QStringList {"分    类：翅膀", "重    量：7", "内观编号：321"}
            + Armour;
    // Two attributes in one item: the first from Shape, the second from Anicount, with the weight
    // between them. Source 0 means that durability falls with time.
    QTest::newRow("30 two attributes")
        << "Shape=115;Anicount=116;Source=0" << 30
        << QStringList {"分    类：勋章/照明物", "附带属性：火球(可学习火球术)", "重    量：7",
               "附带属性：治愈(可学习治愈术)", "持久减少：随时间掉持久", "内观编号：321"}
            + Armour;
    // The base row's Source of 2 keeps the durability, and with Shape, Anicount and Reserved at 0
    // neither attribute line appears.
    QTest::newRow("30 keeps durability") << "" << 30
                                         << QStringList {"分    类：勋章/照明物", "重    量：7",
                                                "持久减少：不掉持久", "内观编号：321"}
            + Armour;
    QTest::newRow("48") << "" << 48
                        << QStringList {"分    类：盾牌", "重    量：7", "内观编号：321"} + Armour;
    QTest::newRow("51") << "" << 51
                        << QStringList {"分    类：符", "重    量：7", "内观编号：321"} + Armour;
    // The amounts follow class 7, DuraMax / 10, but the type line has another label and the stats
    // of Armour come after.
    QTest::newRow("53 HP") << "Anicount=1" << 53
                           << QStringList {"分    类：宝石", "重    量：7", "血石类型：气血石",
                                  "增加 HP：1599 HP", "内观编号：321"}
            + Armour;
    QTest::newRow("53 MP") << "Anicount=2" << 53
                           << QStringList {"分    类：宝石", "重    量：7", "血石类型：幻魔石",
                                  "增加 mp：1599 MP", "内观编号：321"}
            + Armour;
    QTest::newRow("53 HP and MP") << "Anicount=3" << 53
                                  << QStringList {"分    类：宝石", "重    量：7",
                                         "血石类型：魔血石", "增加魔血：1599 HP/MP",
                                         "内观编号：321"}
            + Armour;
    // Anicount 0 adds nothing here, whereas in class 7 it stands for a type of its own.
    QTest::newRow("53 plain") << "Anicount=0" << 53
                              << QStringList {"分    类：宝石", "重    量：7", "内观编号：321"}
            + Armour;
    QTest::newRow("62") << "" << 62
                        << QStringList {"分    类：靴子", "重    量：7", "内观编号：321"} + Armour;
    QTest::newRow("63") << "" << 63
                        << QStringList {"分    类：宝石", "重    量：7", "内观编号：321"} + Armour;
    QTest::newRow("64") << "" << 64
                        << QStringList {"分    类：腰带", "重    量：7", "内观编号：321"} + Armour;
    QTest::newRow("65") << "" << 65
                        << QStringList {"分    类：军鼓", "重    量：7", "内观编号：321"} + Armour;
}

void TestItemDescription::classes()
{
    QFETCH(QString, overrides);
    QFETCH(int, stdMode);
    QFETCH(QStringList, body);
    const TestRow row = baseRow(overrides);
    ItemDescription description(row);
    description.RenderItemDescription(stdMode);
    QCOMPARE(description.lines(), Header + body);
}

void TestItemDescription::headerOnly_data()
{
    QTest::addColumn<int>("stdMode");
    // Values that have no line table: some lie between listed classes, some beyond them, and one
    // is negative. addRow() names each case by its number.
    for (const int stdMode :
        {1, 8, 9, 12, 13, 14, 17, 18, 27, 32, 40, 47, 50, 52, 54, 61, 66, 90, 1000, -1})
        QTest::addRow("%d", stdMode) << stdMode;
}

void TestItemDescription::headerOnly()
{
    QFETCH(int, stdMode);
    // A row with nothing but the two header fields: the class reads no other field.
    const TestRow row({{"Idx", "7"}, {"Name", "杂物"}});
    // text() throws for a field that is not in the row, so reading any third field would end this
    // test with an exception.
    ItemDescription description(row);
    description.RenderItemDescription(stdMode);
    QCOMPARE(description.lines(), (QStringList {"编    号：7", "物品名称：杂物"}));
}

void TestItemDescription::need_data()
{
    QTest::addColumn<QString>("need");
    QTest::addColumn<QString>("line"); // empty: no line

    // Need 0 to 5 put NeedLevel, 22 in the base row, into the text, with different units.
    QTest::newRow("0") << "0"
                       << "特殊条件：需要等级 22 级";
    QTest::newRow("1") << "1"
                       << "特殊条件：需要攻击 22 点";
    QTest::newRow("2") << "2"
                       << "特殊条件：需要魔法 22 点";
    QTest::newRow("3") << "3"
                       << "特殊条件：需要道术 22 点";
    QTest::newRow("4") << "4"
                       << "特殊条件：需要转身 22 次";
    QTest::newRow("5") << "5"
                       << "特殊条件：需要声望 22 点";
    // Need 6 to 8 ask for a membership and print no number. stops_data() uses 6 to show that
    // NeedLevel is not even read for it.
    QTest::newRow("6") << "6"
                       << "特殊条件：需要加入行会";
    QTest::newRow("7") << "7"
                       << "特殊条件：需要成为沙巴克成员";
    QTest::newRow("8") << "8"
                       << "特殊条件：需要成为会员";
    // An unlisted need gives no line at all, unlike an unlisted attribute, which gives a line
    // saying "none". The same holds for 14, 45, 100 and -1.
    QTest::newRow("9") << "9"
                       << "";
    QTest::newRow("10") << "10"
                        << "特殊条件：需要指定职业且等级 22 级";
    QTest::newRow("11") << "11"
                        << "特殊条件：需要战士且攻击 22 点";
    QTest::newRow("12") << "12"
                        << "特殊条件：需要法师且魔法 22 点";
    QTest::newRow("13") << "13"
                        << "特殊条件：需要道士且道术 22 点";
    QTest::newRow("14") << "14"
                        << "";
    // For 40 to 44 the text is fixed and carries no level, although NeedLevel is set.
    QTest::newRow("40") << "40"
                        << "特殊条件：需要指定转生等级及指定等级以上才可以戴上";
    QTest::newRow("41") << "41"
                        << "特殊条件：需要指定转生等级及指定攻击力以上才可以戴上";
    QTest::newRow("42") << "42"
                        << "特殊条件：需要指定转生等级及指定魔法力以上才可以戴上";
    QTest::newRow("43") << "43"
                        << "特殊条件：需要指定转生等级及指定道术以上才可以戴上";
    QTest::newRow("44") << "44"
                        << "特殊条件：需要指定转生等级及指定声望点以上才可以戴上";
    QTest::newRow("45") << "45"
                        << "";
    QTest::newRow("60") << "60"
                        << "特殊条件：行会掌门";
    QTest::newRow("70") << "70"
                        << "特殊条件：沙城城主";
    QTest::newRow("81") << "81"
                        << "特殊条件：指定类型会员，及大于或等于指定会员等级，字段设置";
    QTest::newRow("82 keeps its blanks")
        << "82"
        << "特殊条件：指定或大于类型会员，及大于或等于指定会员等级  字段设置 ";
    QTest::newRow("100") << "100"
                         << "";
    // 101 is listed while its neighbour 100 is not; here NeedLevel is read as minutes.
    QTest::newRow("101") << "101"
                         << "特殊条件：计时物品 22 分钟";
    QTest::newRow("-1") << "-1"
                        << "";
    // The need is converted to a number before the lookup, so a sign in front does no harm. The
    // bundle check on Anicount in classes_data() goes by the text and treats "+1" differently.
    QTest::newRow("+6 is 6") << "+6"
                             << "特殊条件：需要加入行会";
}

void TestItemDescription::need()
{
    QFETCH(QString, need);
    QFETCH(QString, line);
    const TestRow row = baseRow({});
    ItemDescription description(row);
    // Called on its own, without RenderItemDescription(), so neither header nor other lines appear
    // in the result.
    description.DescribeNeed(need);
    // An empty expectation means an empty list, not a list holding one blank line.
    QCOMPARE(description.lines(), line.isEmpty() ? QStringList() : QStringList {line});
}

void TestItemDescription::attribute_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reserved");
    QTest::addColumn<QString>("line"); // empty: no line

    // Numbers 0 and 30 are the two that look at Reserved: 0 wants "8" and 30 wants "12". With any
    // other tested value they add no line, not even the one for "none".
    QTest::newRow("0, Reserved 8") << 0 << "8"
                                   << "附带属性：死亡消失(可取下)";
    QTest::newRow("0, Reserved 0") << 0 << "0"
                                   << "";
    QTest::newRow("0, Reserved 12") << 0 << "12"
                                    << "";
    // Reserved is compared as text, so "08" does not match although it has the value 8. For the
    // same reason an empty Reserved further down is no error.
    QTest::newRow("0, Reserved 08 is not 8") << 0 << "08"
                                             << "";
    QTest::newRow("30, Reserved 12") << 30 << "12"
                                     << "附带属性：死亡消失(无法取下)";
    QTest::newRow("30, Reserved 8") << 30 << "8"
                                    << "";
    QTest::newRow("30, Reserved empty") << 30 << ""
                                        << "";
    // The number is what counts, and some numbers share a text: 117 and 170, 136 and 137, 182 and
    // 183. A lookup keyed by text would lose these pairs.
    const QList<std::pair<int, const char *>> table = {
        {111, "附带属性：隐身(破隐身怪无效)"},
        {112, "附带属性：传送"},
        {113, "附带属性：麻痹"},
        {114, "附带属性：复活(复活后掉持久)"},
        {115, "附带属性：火球(可学习火球术)"},
        {116, "附带属性：治愈(可学习治愈术)"},
        {117, "附带属性：永不掉落"},
        {170, "附带属性：永不掉落"},
        {118, "附带属性：护身"},
        {119, "附带属性：超负载"},
        {120, "附带属性：技巧"},
        {121, "附带属性：探测"},
        {122, "附带属性：记忆戒指"},
        {123, "附带属性：记忆项链"},
        {124, "附带属性：记忆手镯"},
        {125, "附带属性：记忆头盔"},
        {126, "附带属性：祈祷手镯"},
        {127, "附带属性：祈祷项链"},
        {128, "附带属性：祈祷戒指"},
        {129, "附带属性：祈祷头盔"},
        {130, "附带属性：神秘戒指"},
        {131, "附带属性：神秘腰带(随机属性)"},
        {132, "附带属性：神秘头盔(随机属性)"},
        {133, "附带属性：魔血戒指"},
        {134, "附带属性：魔血手镯"},
        {135, "附带属性：魔血项链"},
        {136, "附带属性：虹魔戒指"},
        {137, "附带属性：虹魔戒指"},
        {138, "附带属性：虹魔项链"},
        {139, "附带属性：防麻痹(不防怪物麻痹)"},
        {140, "附带属性：无敌(未完全)"},
        {141, "附带属性：杀怪经验倍数(受持久影响)"},
        {142, "附带属性：攻击力倍数(受持久影响)"},
        {143, "附带属性：防护身"},
        {144, "附带属性：防复活"},
        {145, "附带属性：行会召唤"},
        {150, "附带属性：麻痹护身"},
        {151, "附带属性：麻痹火球"},
        {152, "附带属性：麻痹防御"},
        {153, "附带属性：麻痹负载"},
        {154, "附带属性：护身火焰"},
        {155, "附带属性：护身防御"},
        {156, "附带属性：护身负载"},
        {157, "附带属性：传送麻痹"},
        {158, "附带属性：传送护身"},
        {159, "附带属性：传送探测"},
        {160, "附带属性：传送复活"},
        {161, "附带属性：复活麻痹"},
        {162, "附带属性：护身复活"},
        {171, "附带属性：不掉背包物品"},
        {172, "附带属性：不掉身上装备"},
        {173, "附带属性：不掉身上装备,背包会掉落"},
        {182, "附带属性：杀怪经验倍数(不受持久影响)"},
        {183, "附带属性：杀怪经验倍数(不受持久影响)"},
        {189, "附带属性：麻痹(技能可附带该属性)"},
    };
    // Reserved is "8" throughout, the value that matters for number 0, so these cases also show
    // that it has no influence on the listed numbers.
    for (const auto &[number, text] : table)
        QTest::addRow("%d", number) << number << "8" << QString::fromUtf8(text);
    // The gaps between the listed numbers and everything outside them.
    for (const int number :
        {1, 8, 12, 29, 31, 110, 146, 149, 163, 169, 174, 181, 184, 188, 190, -1, 2147483647})
        QTest::addRow("%d none", number) << number << "8"
                                         << "附带属性：无";
}

void TestItemDescription::attribute()
{
    QFETCH(int, number);
    QFETCH(QString, reserved);
    QFETCH(QString, line);
    // With an empty text this leaves Reserved present but blank; a row without the field is a
    // different matter and is tested in stops_data().
    const TestRow row = baseRow("Reserved=" + reserved);
    ItemDescription description(row);
    description.DescribeAttachedAttribute(number);
    QCOMPARE(description.lines(), line.isEmpty() ? QStringList() : QStringList {line});
}

namespace {

Fields gomFields()
{
    Fields fields = baseFields();
    fields << std::pair {QStringLiteral("HP"), QStringLiteral("0")};
    // Value1 is 10, Value2 is 20 and so on up to 300, so the number in a line tells which field
    // was read.
    for (int i = 1; i <= 30; ++i)
        fields << std::pair {QStringLiteral("Value%1").arg(i), QString::number(i * 10)};
    return fields;
}

// The expected lines for Value1 to Value19. From Value12 on the label is the same, so just the
// numbers 120 to 190 show that the fields are read in order. Value20 to Value30 exist in the row
// and must not appear.
const QStringList GomLines = {"暴击几率增加：10 %", "增加攻击伤害：20 %", "物理伤害减少：30 %",
    "魔法伤害减少：40 %", "忽视目标防御：50 %", "所有伤害反弹：60 %", "增加目标暴率：70 %",
    "人物体力增加：80 %", "人物魔力增加：90 %", "怒气恢复增加：100 %", "合击攻击增加：110 %",
    "未知元素：120 %", "未知元素：130 %", "未知元素：140 %", "未知元素：150 %", "未知元素：160 %",
    "未知元素：170 %", "未知元素：180 %", "未知元素：190 %"};

/// The GEE item layout: Element, Expand1-4, Element1-20, Expand5; no field called Expand.
Fields geeFields()
{
    Fields fields = baseFields();
    fields << std::pair {QStringLiteral("Element"), QStringLiteral("5")};
    for (int i = 1; i <= 4; ++i)
        fields << std::pair {QStringLiteral("Expand%1").arg(i), QStringLiteral("0")};
    // Each numbered field holds its own number. Element5 and the plain Element field both hold 5,
    // so for those two the label has to tell them apart.
    for (int i = 1; i <= 20; ++i)
        fields << std::pair {QStringLiteral("Element%1").arg(i), QString::number(i)};
    fields << std::pair {QStringLiteral("Expand5"), QStringLiteral("0")};
    return fields;
}

// Twenty-one lines: the plain Element field first, then Element1 to Element20, which is why the
// numbers start with 5 and then go from 1 to 20.
const QStringList ElementLines = {"暴击几率增加：5 %", "增加攻击伤害：1 %", "物理伤害减少：2 %",
    "魔法伤害减少：3 %", "忽视目标防御：4 %", "所有伤害反弹：5 %", "增加目标暴率：6 %",
    "人物体力增加：7 %", "人物魔力增加：8 %", "怒气恢复增加：9 %", "合击攻击增加：10 %",
    "怪物爆率：11 %", "防爆几率：12 %", "防止麻痹：13 %", "防止护身：14 %", "防止复活：15 %",
    "防止全毒：16 %", "防止诱惑：17 %", "防止火墙：18 %", "防止冰冻：19 %", "防止蛛网：20 %"};

} // namespace

void TestItemDescription::extraValues_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("missing");

    QTest::newRow("no groups") << baseFields() << QStringList() << false;
    QTest::newRow("GOM: 19 of the 30 Value fields") << gomFields() << GomLines << false;
    // The Element lines depend on a field called exactly Expand. Expand1 to Expand5 do not count,
    // so a row full of Element fields still adds no lines.
    QTest::newRow("GEE layout has no Expand") << geeFields() << QStringList() << false;
    Fields withExpand = geeFields();
    // Added at the end, so it is not the first field and holdsGroupField() answers true. Its value
    // of 0 plays no part.
    withExpand << std::pair {QStringLiteral("Expand"), QStringLiteral("0")};
    QTest::newRow("Expand present") << withExpand << ElementLines << false;
    // mid() cuts off the base fields at the front, leaving HP and the Value fields followed by the
    // Element fields, with no base field twice. The groups are independent, so both are printed.
    Fields both = gomFields() + withExpand.mid(baseFields().size());
    QTest::newRow("both groups, Value first") << both << GomLines + ElementLines << false;
    Fields valueFirst = gomFields();
    // Moving Value1 to position 0 makes holdsGroupField() answer false, and the whole group
    // disappears although all thirty fields are still there.
    valueFirst.move(
        valueFirst.indexOf(std::pair {QStringLiteral("Value1"), QStringLiteral("10")}), 0);
    QTest::newRow("Value1 as the first field does not count")
        << valueFirst << QStringList() << false;
    Fields lowerCase = baseFields();
    // Found in spite of its lower case, so the Element group starts; the very first read then
    // throws Missing and no line has been added.
    lowerCase << std::pair {QStringLiteral("expand"), QStringLiteral("0")};
    QTest::newRow("Expand without its Element fields stops at the first")
        << lowerCase << QStringList() << true;
    Fields gap = gomFields();
    // The group is recognised by Value1, which is still present. The eleven lines before the gap
    // are added, then reading Value12 throws; the group does not carry on with Value13.
    gap.removeAt(gap.indexOf(std::pair {QStringLiteral("Value12"), QStringLiteral("120")}));
    QTest::newRow("a missing Value field stops the group") << gap << GomLines.mid(0, 11) << true;
}

void TestItemDescription::extraValues()
{
    QFETCH(Fields, fields);
    QFETCH(QStringList, lines);
    QFETCH(bool, missing);
    const TestRow row(fields);
    ItemDescription description(row);
    if (missing) {
        try {
            description.DescribeExtraValues();
            // QFAIL returns from the test function, so the comparison at the end runs only after
            // the expected exception was caught.
            QFAIL("a missing field must stop the lines");
        } catch (const ToolkitError &error) {
            QCOMPARE(error.kind(), ToolkitError::Kind::Missing);
        }
    } else {
        description.DescribeExtraValues();
    }
    // Compared on both paths: lines that were added before an exception must still be there
    // afterwards.
    QCOMPARE(description.lines(), lines);
}

void TestItemDescription::extraValuesFollowColour()
{
    const TestRow row(gomFields());
    ItemDescription description(row);
    description.RenderItemDescription(22);
    const QStringList body = {"分    类：戒指", "重    量：7", "内观编号：321"};
    // gomFields() starts from the base fields, so the usual ring description is expected first.
    // Armour ends with the footer, whose last line is the colour, and the Value lines come right
    // after it.
    QCOMPARE(description.lines(), Header + body + Armour + GomLines);
}

void TestItemDescription::stops_data()
{
    QTest::addColumn<QString>("overrides");
    // A field to take out of the row entirely, or "" for none. This leads to Missing, while a bad
    // value given through the overrides leads to InvalidValue.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<int>("stdMode");
    QTest::addColumn<QStringList>("body");
    // Kept as an int, so that -1 can stand beside the real error kinds.
    QTest::addColumn<int>("kind"); // -1: no error

    const int invalid = int(ToolkitError::Kind::InvalidValue);
    const int missing = int(ToolkitError::Kind::Missing);
    // The class line is written before Shape is read, so it survives the error. Which lines remain
    // in these cases shows the order in which the fields are read.
    QTest::newRow("Shape not a number") << "Shape=x"
                                        << "" << 0 << QStringList {"分    类：药物"} << invalid;
    // Class 25 needs Shape for its very first line, so nothing follows the header. "1.5" is
    // refused and not cut to 1.
    QTest::newRow("Shape with decimals") << "Shape=1.5"
                                         << "" << 25 << QStringList() << invalid;
    // One above the 32-bit maximum. It is an error, not a number that wraps round to the minimum
    // tested next.
    QTest::newRow("Shape beyond 32 bits") << "Shape=2147483648"
                                          << "" << 15 << QStringList {"分    类：头盔"} << invalid;
    // The smallest int is a valid number. It is not a listed attribute, so the line for "none"
    // appears and the description runs to its end.
    QTest::newRow("Shape at the 32-bit minimum")
        << "Shape=-2147483648"
        << "" << 15
        << QStringList {"分    类：头盔", "附带属性：无", "重    量：7", "内观编号：321"} + Armour
        << -1;
    // Need is converted first in the footer, so all the lines of the class itself are there and no
    // footer line is.
    QTest::newRow("empty Need") << "Need="
                                << "" << 3
                                << QStringList {"分    类：卷轴", "打捆编号：0", "重    量：7",
                                       "内观编号：321"}
                                << invalid;
    // OverLap selects how the weight is computed and must be a number. An empty DuraMax in that
    // computation merely shows 0, but an empty selector stops the description.
    QTest::newRow("empty OverLap") << "OverLap="
                                   << "" << 31 << QStringList {"分    类：触发类"} << invalid;
    // With OverLap 0 the weight is read as a whole number, so 2.5 is refused and not shown as 2.
    QTest::newRow("Weight with decimals, OverLap 0")
        << "Weight=2.5"
        << "" << 0 << QStringList {"分    类：药物", "恢复类型：缓慢"} << invalid;
    // The durability line does not have the fallback to 0 that the computed weight has in class 0:
    // here an empty DuraMax is an error.
    QTest::newRow("DuraMax empty for durability")
        << "DuraMax="
        << "" << 48 << QStringList {"分    类：盾牌", "重    量：7", "内观编号：321"} << invalid;
    // Shape is 0 in the base row, and attribute 0 cannot be decided without Reserved, so the lines
    // end after the class.
    QTest::newRow("no Reserved for attribute 0")
        << ""
        << "Reserved" << 22 << QStringList {"分    类：戒指"} << missing;
    QTest::newRow("no Source") << ""
                               << "Source" << 5
                               << QStringList {"分    类：单手武器", "外观编号：0", "重    量：7"}
                               << missing;
    // Stops inside the footer: condition and price are written, the stock is missing, and the
    // colour line after it is not reached.
    QTest::newRow("no Stock") << ""
                              << "Stock" << 48
                              << QStringList {"分    类：盾牌", "重    量：7", "内观编号：321",
                                     "持    久：15", "防    御：11-12", "魔    御：13-14",
                                     "攻    击：15-16", "魔    法：17-18", "道    术：19-20",
                                     "使用等级：22", "特殊条件：需要等级 22 级",
                                     "出售价格：1000金币"}
                              << missing;
    QTest::newRow("no NeedLevel for need 0")
        << ""
        << "NeedLevel" << 3
        << QStringList {"分    类：卷轴", "打捆编号：0", "重    量：7", "内观编号：321"} << missing;
    // Need 6 has no number in its text, so the absent NeedLevel goes unnoticed and the description
    // is complete. Reading all fields up front would break this case.
    QTest::newRow("no NeedLevel is not read for need 6")
        << "Need=6"
        << "NeedLevel" << 3
        << QStringList {"分    类：卷轴", "打捆编号：0", "重    量：7", "内观编号：321",
               "特殊条件：需要加入行会", "出售价格：1000金币", "库 存 量：5个", "物品颜色：255"}
        << -1;
    // Attribute 111 is decided by its number alone, so Reserved is not looked up. Only 0 and 30
    // depend on that field.
    QTest::newRow("no Reserved is not read for attribute 111")
        << "Shape=111"
        << "Reserved" << 15
        << QStringList {"分    类：头盔", "附带属性：隐身(破隐身怪无效)", "重    量：7",
               "内观编号：321"}
            + Armour
        << -1;
}

void TestItemDescription::stops()
{
    QFETCH(QString, overrides);
    QFETCH(QString, removed);
    QFETCH(int, stdMode);
    QFETCH(QStringList, body);
    QFETCH(int, kind);
    TestRow row = baseRow(overrides);
    if (!removed.isEmpty())
        row.remove(removed);
    ItemDescription description(row);
    // Starts at the value that stands for "no error", so the comparison below also fails when an
    // exception was expected and none came.
    int raised = -1;
    try {
        description.RenderItemDescription(stdMode);
    } catch (const ToolkitError &error) {
        raised = int(error.kind());
        QVERIFY(!error.message().isEmpty());
    }
    QCOMPARE(raised, kind);
    // The header is there in all these cases, because Idx and Name are neither removed nor
    // overridden. The lines written before the error stay readable after it.
    QCOMPARE(description.lines(), Header + body);
}

void TestItemDescription::registerStartsAtZero()
{
    TestRow row = baseRow("OverLap=2;DuraMax=5;Weight=3");
    ItemDescription description(row);
    description.RenderItemDescription(31);
    // Index 3 is the weight: two header lines, the class line, then the weight of 5 * 3 = 15 under
    // OverLap 2.
    QCOMPARE(description.lines().at(3), QStringLiteral("重    量：15"));
    // The result of the evaluation remains readable after rendering. The register is thus state
    // that lives as long as the description object, which is why the next rendering has to reset
    // it.
    QCOMPARE(description.valueRegister(), 15.0);

    // The next rebuild's failed evaluation must not show the earlier rebuild's value.
    row.set("DuraMax", "");
    // The description sees the value just changed in the row, so it works on the caller's row and
    // not on a copy; the row must outlive it.
    description.RenderItemDescription(31);
    QCOMPARE(description.lines().at(3), QStringLiteral("重    量：0"));
    // Two header lines, five of class 31 and the footer: the second rendering replaced the lines
    // of the first and did not append to them.
    QCOMPARE(description.lines().size(), 2 + 5 + Footer.size());
}

void TestItemDescription::stdModeOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stdMode");
    QTest::addColumn<bool>("fails");
    QTest::newRow("number") << "22" << 22 << false;
    // Empty text counts as class 0, while a single blank is an error, as the last case shows.
    // Nothing is trimmed before the check.
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("negative") << "-3" << -3 << false;
    QTest::newRow("text") << "x" << 0 << true;
    QTest::newRow("blank") << " " << 0 << true;
}

void TestItemDescription::stdModeOf()
{
    QFETCH(QString, text);
    QFETCH(int, stdMode);
    QFETCH(bool, fails);
    const TestRow row = baseRow("StdMode=" + text);
    if (fails)
        QVERIFY_THROWS_EXCEPTION(ToolkitError, ItemDescription::stdModeOf(row));
    else
        QCOMPARE(ItemDescription::stdModeOf(row), stdMode);
}

namespace {

std::unique_ptr<Dataset> openFixtureItems(const QString &server, StorageForm form)
{
    // Each server's folder is expected to hold its database under Mud2/DB. The path ends in a
    // slash.
    const QString dir = FixturesDir + u'/' + server + QStringLiteral("/Mud2/DB/");
    // Both database names are passed whichever storage form is asked for, so one helper serves the
    // Access and the Paradox server.
    const auto database
        = StorageForms::open(form, dir, QStringLiteral("HeroDB.MDB"), QStringLiteral("GEEM2.db"));
    return std::make_unique<Dataset>(StorageForms::openTable(database, QStringLiteral("StdItems")));
}

// Puts the dataset on the first row whose idx text is equal to the given one. The search runs over
// texts, so "01" would not find "1". It returns false, with the cursor where it was, when no row
// matches.
bool moveToIdx(Dataset &dataset, const QString &idx)
{
    const int field = dataset.fieldIndex(QStringLiteral("idx"));
    for (int row = 0; row < dataset.recordCount(); ++row) {
        if (dataset.textAt(row, field) == idx) {
            // The loop counts rows from 0, setRecNo() from 1.
            dataset.setRecNo(row + 1);
            return true;
        }
    }
    return false;
}

} // namespace

void TestItemDescription::datasetRow()
{
    // Checked before anything is opened, so a checkout without the server files reports a skip and
    // not a failure.
    if (!QDir(FixturesDir + QStringLiteral("/gom-server")).exists())
        QSKIP("the real server files are not beside the project");
    const auto gom = openFixtureItems(QStringLiteral("gom-server"), StorageForm::Access);
    // The cursor has to be on the item before the row is read; the name checked below confirms
    // that it is the right one.
    QVERIFY(moveToIdx(*gom, QStringLiteral("734")));
    const DatasetItemRow row(*gom);
    // Names are looked up without regard to case; the GOM file spells one field "AC2".
    QCOMPARE(row.text(QStringLiteral("ac2")), QStringLiteral("9"));
    QCOMPARE(row.text(QStringLiteral("Name")), QStringLiteral("天灵袍(男)"));
    // This table has no Element field, and asking for one must throw; an empty text would look
    // like a blank value.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, row.text(QStringLiteral("Element")));
    QVERIFY(row.holdsGroupField(QStringLiteral("Value1")));
    QVERIFY(!row.holdsGroupField(QStringLiteral("Expand")));
    // The first field never counts.
    QVERIFY(!row.holdsGroupField(QStringLiteral("Idx")));

    // A check of its own, since one server's folder can exist without the other's. The checks on
    // the first table have run by then.
    if (!QDir(FixturesDir + QStringLiteral("/gee-server")).exists())
        QSKIP("the GEE server files are not beside the project");
    const auto gee = openFixtureItems(QStringLiteral("gee-server"), StorageForm::Paradox);
    // The other source's table decides the groups too.
    const DatasetItemRow both(*gee, {nullptr, gom.get()});
    // The GEE table has no Value1 itself, as the next check shows, so the answer comes from the
    // other dataset in the list. The null entry before it has to be passed over and must not end
    // the search.
    QVERIFY(both.holdsGroupField(QStringLiteral("Value1")));
    QVERIFY(!DatasetItemRow(*gee).holdsGroupField(QStringLiteral("Value1")));
}

void TestItemDescription::fixtureItems_data()
{
    QTest::addColumn<QString>("idx");
    QTest::addColumn<QStringList>("lines");
    // Set for rows whose data cannot be converted; for them the listed lines are what was written
    // up to that point, without a footer.
    QTest::addColumn<bool>("stops"); // a conversion error ends the lines

    // Builds the closing lines from texts. An empty need leaves out the condition line, which
    // class 49 relies on, while an empty stock still gives its line with nothing between label and
    // unit, as some real items have it.
    auto footer = [](const QString &need, const QString &price, const QString &stock,
                      const QString &colour) {
        QStringList lines;
        if (!need.isEmpty())
            lines << need;
        return lines << "出售价格：" + price + "金币"
                     << "库 存 量：" + stock + "个"
                     << "物品颜色：" + colour;
    };
    const QString zeros = QStringLiteral("0-0");

    // This item's class has no line table, so the header is the whole description and that is no
    // error.
    QTest::newRow("41 unlisted") << "0" << QStringList {"编    号：0", "物品名称：命运之书"}
                                 << false;
    QTest::newRow("0 potion") << "1"
                              << QStringList {"编    号：1", "物品名称：金创药(小量)",
                                     "分    类：药物", "恢复类型：缓慢", "重    量：99",
                                     "打捆编号：102", "内观编号：4327", "使用次数：99 次"}
            + footer("特殊条件：需要等级 0 级", "80", "5", "255")
                              << false;
    // The same stop as "empty Need" in stops_data(), found in real data: the potion's own lines
    // are complete and the footer is absent.
    QTest::newRow("0 potion with empty Need")
        << "844"
        << QStringList {"编    号：844", "物品名称：特效金创药", "分    类：药物", "恢复类型：缓慢",
               "重    量：200", "打捆编号：122", "内观编号：4353", "使用次数：50 次"}
        << true;
    QTest::newRow("2 repair") << "16"
                              << QStringList {"编    号：16", "物品名称：修复神水",
                                     "分    类：特殊触发类", "物品类型：装备修复",
                                     "使用次数：10 次", "重    量：1", "触发编号：0",
                                     "内观编号：120", "使用次数：1 次"}
            + footer("特殊条件：需要等级 0 级", "3409", "5", "245")
                              << false;
    QTest::newRow("2 town stone") << "19"
                                  << QStringList {"编    号：19", "物品名称：强化召唤卷",
                                         "分    类：特殊触发类", "物品类型：回城石/自定义记次物品",
                                         "使用次数：5 次", "重    量：1", "触发编号：31",
                                         "内观编号：998", "使用次数：1 次"}
            + footer("特殊条件：需要等级 0 级", "3409", "5", "245")
                                  << false;
    // The use count is computed from DuraMax and Weight and is already written when the empty
    // OverLap stops the weight line.
    QTest::newRow("2 with empty OverLap")
        << "320"
        << QStringList {"编    号：320", "物品名称：属性重置水", "分    类：特殊触发类",
               "物品类型：回城石/自定义记次物品", "使用次数：1 次"}
        << true;
    QTest::newRow("3 scroll") << "29"
                              << QStringList {"编    号：29", "物品名称：回城卷", "分    类：卷轴",
                                     "打捆编号：108", "重    量：1", "内观编号：4331"}
            + footer("特殊条件：需要等级 0 级", "500", "5", "255")
                              << false;
    QTest::newRow("4 book for all")
        << "938"
        << QStringList {"编    号：938", "物品名称：破魂斩", "分    类：技能书", "学习等级：43",
               "职业限制：通用", "重    量：1", "内观编号：1144"}
            + footer("特殊条件：需要等级 0 级", "5", "0", "0")
        << false;
    QTest::newRow("7 HP stone") << "76"
                                << QStringList {"编    号：76", "物品名称：千里传音(大)",
                                       "分    类：气血石/千里传音", "重    量：1",
                                       "物品类型：气血石", "增加 HP：2000 HP", "内观编号：1000",
                                       "使用等级：0"}
            + footer("特殊条件：需要等级 0 级", "5000", "1", "245")
                                << false;
    QTest::newRow("7 messenger") << "77"
                                 << QStringList {"编    号：77", "物品名称：千里传音",
                                        "分    类：气血石/千里传音", "重    量：1",
                                        "物品类型：千里传音", "使用次数：10 次", "内观编号：1000",
                                        "使用等级：0"}
            + footer("特殊条件：需要等级 0 级", "5000", "1", "245")
                                 << false;
    // Shape 0 gives class 25 no first line, so the weight follows the name. The empty stock is
    // printed as it is: unlike an empty Need it is never converted.
    QTest::newRow("25 shape 0, empty stock")
        << "798"
        << QStringList {"编    号：798", "物品名称：勇者之心", "重    量：1", "内观编号：3375",
               "持    久：65", "使用等级：1"}
            + footer("特殊条件：需要等级 1 级", "251", "", "251")
        << false;
    QTest::newRow("25 amulet") << "169"
                               << QStringList {"编    号：169", "物品名称：护身符",
                                      "分    类：护身符", "重    量：1", "内观编号：270",
                                      "持    久：10", "使用等级：0"}
            + footer("特殊条件：需要等级 0 级", "500", "5", "255")
                               << false;
    QTest::newRow("31 trigger") << "17"
                                << QStringList {"编    号：17", "物品名称：记路标石",
                                       "分    类：触发类", "重    量：1", "触发编号：99",
                                       "内观编号：1024", "使用次数：1 次"}
            + footer("特殊条件：需要等级 0 级", "5000", "1", "245")
                                << false;
    // The same amount, 25000, appears twice from different fields: as the extraction price from
    // Need and as the selling price. The empty first argument drops the condition line.
    QTest::newRow("49 gold") << "20"
                             << QStringList {"编    号：20", "物品名称：聚灵珠(小)",
                                    "分    类：聚灵珠", "经验倍数：1 倍", "提取货币：金币",
                                    "重    量：1", "使用时限：无限制", "内观编号：820",
                                    "可储经验：250000 点", "等级限制：无限制",
                                    "提取要求：需 25000 金币", "使用等级：0"}
            + footer("", "25000", "5", "245")
                             << false;
    // Factor, currency and weight are written; the time limit then needs Reserved as a number and
    // stops on the empty text.
    QTest::newRow("49 with empty Reserved")
        << "851"
        << QStringList {"编    号：851", "物品名称：超大聚灵珠", "分    类：聚灵珠",
               "经验倍数：1 倍", "提取货币：元宝", "重    量：1"}
        << true;
    QTest::newRow("5 vanishes on death")
        << "53"
        << QStringList {"编    号：53", "物品名称：祈祷之刃", "分    类：单手武器", "外观编号：23",
               "重    量：10", "附带属性：死亡消失(可取下)", "神    圣：0", "内观编号：54",
               "持    久：20", "幸    运：0", "准    确：3", "诅    咒：0", "攻    速：1",
               "攻    击：8-20", "魔    法：" + zeros, "道    术：" + zeros, "使用等级：20"}
            + footer("特殊条件：需要等级 20 级", "25000", "5", "251")
        << false;
    // Reserved 12 has an effect with attribute 30 only. Here the attribute is 0, so no line stands
    // between the weight and the stats; compare the case before, where 8 does add one.
    QTest::newRow("5 Reserved 12 with attribute 0")
        << "71"
        << QStringList {"编    号：71", "物品名称：赤血魔剑", "分    类：单手武器", "外观编号：30",
               "重    量：22", "神    圣：0", "内观编号：66", "持    久：23", "幸    运：0",
               "准    确：1", "诅    咒：0", "攻    速：0", "攻    击：15-10", "魔    法：4-3",
               "道    术：4-2", "使用等级：35"}
            + footer("特殊条件：需要等级 35 级", "100000", "5", "251")
        << false;
    // The footer follows Need, so it speaks of magic points here, while the level line above it
    // prints the same 28 under its fixed label.
    QTest::newRow("6 magic need") << "72"
                                  << QStringList {"编    号：72", "物品名称：龙牙",
                                         "分    类：双手武器", "外观编号：31", "重    量：25",
                                         "神    圣：0", "内观编号：69", "持    久：28",
                                         "幸    运：0", "准    确：3", "诅    咒：0", "攻    速：0",
                                         "攻    击：10-18", "魔    法：3-6", "道    术：" + zeros,
                                         "使用等级：28"}
            + footer("特殊条件：需要魔法 28 点", "35000", "5", "251")
                                  << false;
    QTest::newRow("11 robe") << "79"
                             << QStringList {"编    号：79", "物品名称：布衣(女)",
                                    "分    类：衣服(女)", "外观编号：1", "重    量：5",
                                    "翅膀编号：0", "内观编号：80", "持    久：5", "防    御：0-2",
                                    "魔    御：0-1", "攻    击：" + zeros, "魔    法：" + zeros,
                                    "道    术：" + zeros, "使用等级：1"}
            + footer("特殊条件：需要等级 1 级", "120", "100", "255")
                             << false;
    QTest::newRow("15 helmet") << "266"
                               << QStringList {"编    号：266", "物品名称：祈祷头盔",
                                      "分    类：头盔", "附带属性：祈祷头盔", "重    量：2",
                                      "内观编号：110", "持    久：5", "防    御：3-4",
                                      "魔    御：1-2", "攻    击：" + zeros, "魔    法：" + zeros,
                                      "道    术：" + zeros, "使用等级：18"}
            + footer("特殊条件：需要等级 18 级", "20000", "5", "251")
                               << false;
    // -1 is a number like any other outside the list and gives the line for "none"; it does not
    // switch the line off as an Anicount of -1 does for the bundle.
    QTest::newRow("16 hat, shape -1")
        << "349"
        << QStringList {"编    号：349", "物品名称：斗笠11号", "分    类：斗笠", "附带属性：无",
               "重    量：1", "内观编号：1188", "持    久：6", "防    御：0-1",
               "魔    御：" + zeros, "攻    击：" + zeros, "魔    法：" + zeros,
               "道    术：" + zeros, "使用等级：42"}
            + footer("特殊条件：需要等级 42 级", "5000", "5", "251")
        << false;
    QTest::newRow("19 necklace") << "440"
                                 << QStringList {"编    号：440", "物品名称：战神项链",
                                        "分    类：项链", "重    量：3", "内观编号：682",
                                        "持    久：8", "魔法躲避：2%", "幸    运：1",
                                        "攻    击：3-8", "魔    法：" + zeros, "道    术：" + zeros,
                                        "使用等级：54"}
            + footer("特殊条件：需要攻击 54 点", "20000", "5", "251")
                                 << false;
    QTest::newRow("20 necklace") << "107"
                                 << QStringList {"编    号：107", "物品名称：探测项链",
                                        "分    类：项链", "附带属性：探测", "重    量：1",
                                        "内观编号：248", "持    久：8", "准    确：0",
                                        "敏    捷：0", "攻    击：" + zeros, "魔    法：" + zeros,
                                        "道    术：" + zeros, "使用等级：1"}
            + footer("特殊条件：需要等级 1 级", "20000", "5", "251")
                                 << false;
    QTest::newRow("21 necklace") << "267"
                                 << QStringList {"编    号：267", "物品名称：祈祷项链",
                                        "分    类：项链", "附带属性：祈祷项链", "重    量：1",
                                        "内观编号：249", "持    久：5", "体力恢复：0%",
                                        "魔法恢复：0%", "攻    击：" + zeros, "魔    法：" + zeros,
                                        "道    术：0-4", "使用等级：15"}
            + footer("特殊条件：需要等级 15 级", "10000", "5", "251")
                                 << false;
    QTest::newRow("22 ring") << "145"
                             << QStringList {"编    号：145", "物品名称：隐身戒指",
                                    "分    类：戒指", "附带属性：隐身(破隐身怪无效)", "重    量：1",
                                    "内观编号：174", "持    久：4", "防    御：" + zeros,
                                    "魔    御：" + zeros, "攻    击：" + zeros,
                                    "魔    法：" + zeros, "道    术：" + zeros, "使用等级：12"}
            + footer("特殊条件：需要等级 12 级", "25000", "5", "255")
                             << false;
    // The first thing read after the class line is Shape, so an empty one leaves a single line
    // below the header.
    QTest::newRow("22 ring with empty Shape")
        << "857" << QStringList {"编    号：857", "物品名称：圣者·一阶炼魂", "分    类：戒指"}
        << true;
    QTest::newRow("23 ring") << "269"
                             << QStringList {"编    号：269", "物品名称：祈祷戒指",
                                    "分    类：戒指", "附带属性：祈祷戒指", "重    量：1",
                                    "内观编号：179", "持    久：5", "攻击速度：+0", "中毒躲避：+0%",
                                    "中毒恢复：+0%", "攻    击：" + zeros, "魔    法：1-5",
                                    "道    术：" + zeros, "使用等级：15"}
            + footer("特殊条件：需要等级 15 级", "10000", "5", "251")
                             << false;
    QTest::newRow("24 bracelet") << "272"
                                 << QStringList {"编    号：272", "物品名称：记忆手镯",
                                        "分    类：手镯", "附带属性：记忆手镯", "重    量：1",
                                        "翅膀编号：0", "内观编号：212", "持    久：6",
                                        "准    确：0", "敏    捷：0", "攻    击：" + zeros,
                                        "魔    法：1-1", "道    术：" + zeros, "使用等级：26"}
            + footer("特殊条件：需要等级 26 级", "10000", "5", "251")
                                 << false;
    QTest::newRow("26 bracelet") << "265"
                                 << QStringList {"编    号：265", "物品名称：神秘腰带",
                                        "分    类：手镯", "附带属性：神秘腰带(随机属性)",
                                        "重    量：1", "内观编号：215", "持    久：8",
                                        "防    御：" + zeros, "魔    御：" + zeros,
                                        "攻    击：" + zeros, "魔    法：" + zeros,
                                        "道    术：" + zeros, "使用等级：18"}
            + footer("特殊条件：需要等级 18 级", "100", "5", "251")
                                 << false;
    QTest::newRow("28 mount") << "1069"
                              << QStringList {"编    号：1069", "物品名称：主宰者灵笛",
                                     "分    类：马牌", "重    量：1", "是否骑乘：不可使用坐骑",
                                     "内观编号：3441", "持    久：50", "防    御：" + zeros,
                                     "魔    御：5-5", "攻    击：5-5", "魔    法：5-5",
                                     "道    术：5-5", "使用等级：5"}
            + footer("特殊条件：需要等级 5 级", "3049", "5", "251")
                              << false;
    // The "none" line appears twice: once for Shape before the weight and once for Anicount after
    // it. Neither is dropped as a repetition.
    QTest::newRow("30 medal") << "608"
                              << QStringList {"编    号：608", "物品名称：诛仙勋章",
                                     "分    类：勋章/照明物", "附带属性：无", "重    量：1",
                                     "附带属性：无", "持久减少：不掉持久", "内观编号：3357",
                                     "持    久：50", "防    御：" + zeros, "魔    御：" + zeros,
                                     "攻    击：6-18", "魔    法：6-18", "道    术：6-18",
                                     "使用等级：70"}
            + footer("特殊条件：需要等级 70 级", "50000", "5", "251")
                              << false;
    QTest::newRow("30 candle") << "174"
                               << QStringList {"编    号：174", "物品名称：蜡烛",
                                      "分    类：勋章/照明物", "重    量：1", "持久减少：不掉持久",
                                      "内观编号：130", "持    久：8", "防    御：" + zeros,
                                      "魔    御：" + zeros, "攻    击：" + zeros,
                                      "魔    法：" + zeros, "道    术：" + zeros, "使用等级：0"}
            + footer("特殊条件：需要等级 0 级", "10", "10000", "255")
                               << false;
    // DuraMax gives two numbers here, divided by 10 and by 1000: 6500 points and a durability of
    // 65.
    QTest::newRow("53 gem") << "634"
                            << QStringList {"编    号：634", "物品名称：神龙印", "分    类：宝石",
                                   "重    量：2", "血石类型：魔血石", "增加魔血：6500 HP/MP",
                                   "内观编号：3900", "持    久：65", "防    御：4-4",
                                   "魔    御：4-4", "攻    击：4-4", "魔    法：4-4",
                                   "道    术：4-4", "使用等级：75"}
            + footer("特殊条件：需要等级 75 级", "62000", "", "251")
                            << false;
    QTest::newRow("62 boots") << "406"
                              << QStringList {"编    号：406", "物品名称：布鞋", "分    类：靴子",
                                     "重    量：1", "内观编号：560", "持    久：6", "防    御：0-1",
                                     "魔    御：" + zeros, "攻    击：" + zeros,
                                     "魔    法：" + zeros, "道    术：" + zeros, "使用等级：15"}
            + footer("特殊条件：需要等级 15 级", "20000", "5", "251")
                              << false;
    QTest::newRow("65 drum") << "380"
                             << QStringList {"编    号：380", "物品名称：一级军鼓(战)",
                                    "分    类：军鼓", "重    量：2", "内观编号：3472",
                                    "持    久：10", "防    御：" + zeros, "魔    御：" + zeros,
                                    "攻    击：0-1", "魔    法：" + zeros, "道    术：" + zeros,
                                    "使用等级：40"}
            + footer("特殊条件：需要等级 40 级", "100", "20000", "251")
                             << false;
}

void TestItemDescription::fixtureItems()
{
    if (!QDir(FixturesDir + QStringLiteral("/gee-server")).exists())
        QSKIP("the real server files are not beside the project");
    QFETCH(QString, idx);
    QFETCH(QStringList, lines);
    QFETCH(bool, stops);
    // Static, so the table is opened once and shared by all the cases of this run, and only after
    // the folder check above has passed. The cursor keeps its place from one case to the next, so
    // each case has to move to its own item first.
    static const std::unique_ptr<Dataset> items
        = openFixtureItems(QStringLiteral("gee-server"), StorageForm::Paradox);
    // Prints the idx on failure, which separates "item not found" from a wrong description.
    QVERIFY2(moveToIdx(*items, idx), qPrintable(idx));
    const DatasetItemRow row(*items);
    ItemDescription description(row);
    bool stopped = false;
    try {
        // Here the class comes from the item's own StdMode field, not from the test data as in
        // classes(), so the lookup is tested together with the lines.
        description.RenderItemDescription(ItemDescription::stdModeOf(row));
    } catch (const ToolkitError &error) {
        stopped = true;
        // Just a value that cannot be converted is accepted as a reason to stop; a Missing error
        // would mean that the table lacks a field these classes need.
        QCOMPARE(error.kind(), ToolkitError::Kind::InvalidValue);
    }
    QCOMPARE(stopped, stops);
    // Runs for stopped items as well, where it compares the part written before the error.
    QCOMPARE(description.lines(), lines);
}

QTEST_APPLESS_MAIN(TestItemDescription)
#include "tst_itemdescription.moc"
