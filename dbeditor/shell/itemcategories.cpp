// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/itemcategories.h"

#include <QCoreApplication>

namespace ItemCategories {

// Holds the fixed table of item categories and turns a set of check marks into one filter
// expression for it. A category's position in the table is its identity: filterText pairs flag i
// with row i, so the flags must be gathered in this same order. The page number in a row points
// into the list that pageCaptions returns.
const QList<Category> &all()
{
    // Built on the first call and kept until the program ends, so the returned reference and the
    // literals the rows point to stay valid. Rows aren't grouped strictly by page: "Chenghao" is
    // on page 0 but follows the row of page 5. Filters may overlap: Stdmode=7 with Shape=2 matches
    // both "Baoshi" and "Qixieshi", and checking both gives no more than "Baoshi" alone.
    static const QList<Category> categories = {
        {"Wuqi", u"武器", u"Stdmode=5 or Stdmode=6", 0, "ZB1"},
        {"Toukui", u"头盔", u"Stdmode=15", 0, "ZB2"},
        {"Douli", u"斗笠 面巾", u"Stdmode=16", 0, "ZB3"},
        {"Yifuman", u"衣服(男)", u"Stdmode=10", 0, "ZB4"},
        {"Yifuwoman", u"衣服(女)", u"Stdmode=11", 0, "ZB5"},
        {"Xunzhang", u"勋章 照明物", u"Stdmode=30", 0, "ZB6"},
        {"Xianglian", u"项链", u"Stdmode=19 or Stdmode=20 or Stdmode=21", 0, "ZB7"},
        {"Shouzhuo", u"手镯", u"Stdmode=24 or Stdmode=26", 0, "ZB8"},
        {"Jiezhi", u"戒指", u"Stdmode=22 or Stdmode=23", 0, "ZB9"},
        {"Xuezi", u"靴子", u"Stdmode=52 or Stdmode=62", 0, "ZB10"},
        {"Yaodai", u"腰带", u"Stdmode=54 or Stdmode=64", 0, "ZB11"},
        {"Baoshi", u"宝石", u"Stdmode=63 or Stdmode=53 or Stdmode=7 or Stdmode=46", 0, "ZB12"},
        {"Mapai", u"马牌", u"Stdmode=28", 0, "ZB13"},
        {"Chibang", u"翅膀", u"Stdmode=29", 0, "ZB14"},
        {"Dunpai", u"盾牌", u"Stdmode=48 or Stdmode=12", 0, "ZB15"},
        {"Jungu", u"军鼓", u"Stdmode=65", 0, "ZB16"},
        {"Qixieshi", u"气血石", u"Stdmode=7 and Shape>=1 and Shape<=3", 0, "ZB17"},
        {"Dufu", u"符 毒药", u"Stdmode=25  or Stdmode=51", 0, "ZB18"},
        {"Chufa", u"触发", u"Stdmode=31", 1, "CF1"},
        {"xiangqianbaoshi", u"镶嵌宝石",
            u"Stdmode=55 or Stdmode=56 or Stdmode=57 or Stdmode=58 or Stdmode=59", 1, "CF8"},
        {"Putongyaopin", u"普通药品", u"Stdmode=0 and Shape=0", 1, "CF2"},
        {"Kuaisuyaopin", u"快速药品", u"Stdmode=0 and Shape=1", 1, "CF3"},
        {"Juanzhou", u"卷轴", u"Stdmode=3 or Stdmode=2", 1, "CF4"},
        {"Jinengshu", u"技能书", u"Stdmode=4", 1, "CF5"},
        {"Julingzhu", u"聚灵珠", u"Stdmode=49", 1, "CF6"},
        {"Zawu", u"杂物",
            u"Stdmode=1 or Stdmode=41 or Stdmode=42 or Stdmode=43 or Stdmode=44 or Stdmode=45", 1,
            "CF7"},
        {"SZ_WuqiD", u"单手武器", u"Stdmode=68", 2, "SZ1"},
        {"SZ_WuqiS", u"双手武器", u"Stdmode=69", 2, "SZ2"},
        {"SZ_Toukui", u"头盔", u"Stdmode=78", 2, "SZ3"},
        {"SZ_Yifuman", u"衣服(男)", u"Stdmode=66", 2, "SZ4"},
        {"SZ_Yifuwoman", u"衣服(女)", u"Stdmode=67", 2, "SZ5"},
        {"SZ_Xianglian", u"项链", u"Stdmode=75 or Stdmode=76 or Stdmode=77", 2, "SZ6"},
        {"SZ_Jiezhi", u"戒指", u"Stdmode=81 or Stdmode=82", 2, "SZ7"},
        {"SZ_Shouzhuo", u"手镯", u"Stdmode=79 or Stdmode=80", 2, "SZ8"},
        {"SZ_Xunzhang", u"勋章", u"Stdmode=83", 2, "SZ9"},
        {"SZ_Xuezi", u"靴子", u"Stdmode=86 or Stdmode=87", 2, "SZ10"},
        {"SZ_Yaodai", u"腰带", u"Stdmode=84 or Stdmode=85", 2, "SZ11"},
        {"SZ_Baoshi", u"宝石", u"Stdmode=88 or Stdmode=89", 2, "SZ12"},
        {"Gee_Shenyou", u"神佑", u"StdMode=22 and Expand1 >= 1 and Expand1 <= 13", 3, "Geezy1"},
        {"Gee_Lingyu", u"灵玉", u"Stdmode=90", 3, "Geezy2"},
        {"Gee_Aocaobaoshi", u"凹槽宝石", u"Stdmode=46", 3, "Geezy3"},
        {"Gee_Shoushihe", u"首饰盒",
            u"Overlap=2 or Overlap=3 or Overlap=5 or Overlap=6 or Overlap=7", 3, "Geezy4"},
        {"Gom_Shoushihe", u"首饰盒",
            u"Stdmode=100 or Stdmode=101 or Stdmode=102 or Stdmode=103 or Stdmode=104 or "
            u"Stdmode=105 or Stdmode=106 or Stdmode=107 or Stdmode=108 or Stdmode=109 or "
            u"Stdmode=110 or Stdmode=111",
            4, "Gomzy1"},
        {"Hero_1108_Baoshi", u"宝石", u"Stdmode=53 or Stdmode=7", 5, "HeroOld1"},
        {"Chenghao", u"称号", u"Stdmode=70 or Stdmode=71 or Stdmode=72 or Stdmode=73 or Stdmode=74",
            0, "ZB19"},
        {"Hge_xieyu", u"玉类", u"Stdmode=57", 6, "other_3K"},
    };
    return categories;
}

// The order is tied to the page numbers in the table, 0 to 6, so moving a caption moves its
// categories to another title. The list is made anew on each call, which lets the captions follow
// the translator installed at that time.
QStringList pageCaptions()
{
    return {QCoreApplication::translate("ItemCategories", "装备类"),
        QCoreApplication::translate("ItemCategories", "触发 其他类"),
        QCoreApplication::translate("ItemCategories", "时装类"),
        QCoreApplication::translate("ItemCategories", "Gee专用"),
        QCoreApplication::translate("ItemCategories", "Gom专用"),
        QCoreApplication::translate("ItemCategories", "Hero1108专用"),
        QCoreApplication::translate("ItemCategories", "Hge(3K)专用")};
}

// Walks the table once and appends the filter of each checked row. With only flags 0 and 2 set,
// the result is "Stdmode=5 or Stdmode=6 or Stdmode=16".
QString filterText(const QList<bool> &checked)
{
    QString text;
    const QList<Category> &categories = all();
    // Stops at the shorter list: categories without a flag count as unchecked, and surplus flags
    // are ignored.
    for (qsizetype i = 0; i < categories.size() && i < checked.size(); ++i) {
        if (!checked[i])
            continue;
        // Tests the text rather than the index, because the first checked row need not be row 0;
        // otherwise the expression could start with " or ".
        if (!text.isEmpty())
            text += QLatin1String(" or ");
        // Added without parentheses, so a filter such as "Stdmode=0 and Shape=1" keeps its meaning
        // beside others only while "and" binds tighter than "or".
        text += QString::fromUtf16(categories[i].filter);
    }
    return text;
}

} // namespace ItemCategories
