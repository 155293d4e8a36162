// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/itemdescription.h"

#include "presentation/integertext.h"
#include "presentation/itemrow.h"
#include "presentation/unitexpcalc.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Turns a UTF-16 literal into the QString that the row's lookups take; the literal must end in a
// null, since no length is passed.
QString field(const char16_t *name)
{
    return QString::fromUtf16(name);
}

/// The GOM fields `Value1` to `Value19`; the first eleven carry the labels of the first eleven
/// GEE element lines, the rest "未知元素：".
constexpr int ValueFieldCount = 19;
// DescribeExtraValues uses this as the bound for indexing ElementLabels, so it must not exceed the
// number of labels there.
constexpr int NamedValueCount = 11;

/// The labels of the GEE `Element`, `Element1` to `Element20` lines.
constexpr const char *ElementLabels[] = {
    QT_TRANSLATE_NOOP("ItemDescription", "暴击几率增加："),
    QT_TRANSLATE_NOOP("ItemDescription", "增加攻击伤害："),
    QT_TRANSLATE_NOOP("ItemDescription", "物理伤害减少："),
    QT_TRANSLATE_NOOP("ItemDescription", "魔法伤害减少："),
    QT_TRANSLATE_NOOP("ItemDescription", "忽视目标防御："),
    QT_TRANSLATE_NOOP("ItemDescription", "所有伤害反弹："),
    QT_TRANSLATE_NOOP("ItemDescription", "增加目标暴率："),
    QT_TRANSLATE_NOOP("ItemDescription", "人物体力增加："),
    QT_TRANSLATE_NOOP("ItemDescription", "人物魔力增加："),
    QT_TRANSLATE_NOOP("ItemDescription", "怒气恢复增加："),
    QT_TRANSLATE_NOOP("ItemDescription", "合击攻击增加："),
    QT_TRANSLATE_NOOP("ItemDescription", "怪物爆率："),
    QT_TRANSLATE_NOOP("ItemDescription", "防爆几率："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止麻痹："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止护身："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止复活："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止全毒："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止诱惑："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止火墙："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止冰冻："),
    QT_TRANSLATE_NOOP("ItemDescription", "防止蛛网："),
};

/// A text chosen by a number; the tables below are looked up by `textFor`.
struct NumberedText
{
    int number;
    // Source text only marked for translation; the methods pass it through tr when they build a
    // line, so the tables can stay constexpr.
    const char *text;
};

// Searches from the front, so the first entry with the number wins, and gives null when there is
// none. Each caller decides what null means: DescribeAttachedAttribute writes a "无" line, the book
// and poison classes leave the line out, and describeEquipment goes on to its switch.
template<std::size_t N>
const char *textFor(const NumberedText (&table)[N], int number)
{
    const auto found = std::find_if(std::begin(table), std::end(table),
        [number](const NumberedText &e) { return e.number == number; });
    return found == std::end(table) ? nullptr : found->text;
}

/// The attribute numbers 111 to 189 that have a line of their own (0 and 30 depend on Reserved);
/// every other number is "附带属性：无".
constexpr NumberedText AttributeTexts[] = {
    {111, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：隐身(破隐身怪无效)")},
    {112, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：传送")},
    {113, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：麻痹")},
    {114, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：复活(复活后掉持久)")},
    {115, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：火球(可学习火球术)")},
    {116, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：治愈(可学习治愈术)")},
    {117, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：永不掉落")},
    {118, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：护身")},
    {119, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：超负载")},
    {120, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：技巧")},
    {121, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：探测")},
    {122, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：记忆戒指")},
    {123, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：记忆项链")},
    {124, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：记忆手镯")},
    {125, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：记忆头盔")},
    {126, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：祈祷手镯")},
    {127, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：祈祷项链")},
    {128, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：祈祷戒指")},
    {129, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：祈祷头盔")},
    {130, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：神秘戒指")},
    {131, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：神秘腰带(随机属性)")},
    {132, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：神秘头盔(随机属性)")},
    {133, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：魔血戒指")},
    {134, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：魔血手镯")},
    {135, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：魔血项链")},
    {136, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：虹魔戒指")},
    {137, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：虹魔戒指")},
    {138, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：虹魔项链")},
    {139, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：防麻痹(不防怪物麻痹)")},
    {140, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：无敌(未完全)")},
    {141, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：杀怪经验倍数(受持久影响)")},
    {142, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：攻击力倍数(受持久影响)")},
    {143, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：防护身")},
    {144, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：防复活")},
    {145, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：行会召唤")},
    {150, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：麻痹护身")},
    {151, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：麻痹火球")},
    {152, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：麻痹防御")},
    {153, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：麻痹负载")},
    {154, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：护身火焰")},
    {155, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：护身防御")},
    {156, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：护身负载")},
    {157, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：传送麻痹")},
    {158, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：传送护身")},
    {159, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：传送探测")},
    {160, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：传送复活")},
    {161, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：复活麻痹")},
    {162, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：护身复活")},
    {170, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：永不掉落")},
    {171, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：不掉背包物品")},
    {172, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：不掉身上装备")},
    {173, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：不掉身上装备,背包会掉落")},
    {182, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：杀怪经验倍数(不受持久影响)")},
    {183, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：杀怪经验倍数(不受持久影响)")},
    {189, QT_TRANSLATE_NOOP("ItemDescription", "附带属性：麻痹(技能可附带该属性)")},
};

/// The special-condition lines by `Need`: the text, and for the conditions with a number the
/// `NeedLevel` field and its unit after it. Numbers not listed have no line.
struct NeedLine
{
    // Compared for equality only, so the order of the entries in NeedLines does not matter.
    int need;
    const char *text;
    const char *unit; ///< null: the line is the text alone
};

// Texts with a unit end in a blank and the units begin with one, because DescribeNeed joins the
// parts as they are: Need 0 with NeedLevel 40 gives "特殊条件：需要等级 40 级".
constexpr NeedLine NeedLines[] = {
    {0, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要等级 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 级")},
    {1, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要攻击 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 点")},
    {2, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要魔法 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 点")},
    {3, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要道术 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 点")},
    {4, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要转身 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 次")},
    {5, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要声望 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 点")},
    {6, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要加入行会"), nullptr},
    {7, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要成为沙巴克成员"), nullptr},
    {8, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要成为会员"), nullptr},
    {10, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要指定职业且等级 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 级")},
    {11, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要战士且攻击 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 点")},
    {12, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要法师且魔法 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 点")},
    {13, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要道士且道术 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 点")},
    {40, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要指定转生等级及指定等级以上才可以戴上"),
        nullptr},
    {41,
        QT_TRANSLATE_NOOP(
            "ItemDescription", "特殊条件：需要指定转生等级及指定攻击力以上才可以戴上"),
        nullptr},
    {42,
        QT_TRANSLATE_NOOP(
            "ItemDescription", "特殊条件：需要指定转生等级及指定魔法力以上才可以戴上"),
        nullptr},
    {43, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：需要指定转生等级及指定道术以上才可以戴上"),
        nullptr},
    {44,
        QT_TRANSLATE_NOOP(
            "ItemDescription", "特殊条件：需要指定转生等级及指定声望点以上才可以戴上"),
        nullptr},
    {60, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：行会掌门"), nullptr},
    {70, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：沙城城主"), nullptr},
    {81,
        QT_TRANSLATE_NOOP(
            "ItemDescription", "特殊条件：指定类型会员，及大于或等于指定会员等级，字段设置"),
        nullptr},
    // The two blanks inside and the one at the end belong to the text.
    {82,
        QT_TRANSLATE_NOOP(
            "ItemDescription", "特殊条件：指定或大于类型会员，及大于或等于指定会员等级  字段设置 "),
        nullptr},
    {101, QT_TRANSLATE_NOOP("ItemDescription", "特殊条件：计时物品 "),
        QT_TRANSLATE_NOOP("ItemDescription", " 分钟")},
};

/// The classes shown as their name, the attribute of Shape, the weight, the looks and the
/// armour stats.
constexpr NumberedText PlainClasses[] = {
    {15, QT_TRANSLATE_NOOP("ItemDescription", "分    类：头盔")},
    {16, QT_TRANSLATE_NOOP("ItemDescription", "分    类：斗笠")},
    {22, QT_TRANSLATE_NOOP("ItemDescription", "分    类：戒指")},
    {26, QT_TRANSLATE_NOOP("ItemDescription", "分    类：手镯")},
    {48, QT_TRANSLATE_NOOP("ItemDescription", "分    类：盾牌")},
    {51, QT_TRANSLATE_NOOP("ItemDescription", "分    类：符")},
    {62, QT_TRANSLATE_NOOP("ItemDescription", "分    类：靴子")},
    {63, QT_TRANSLATE_NOOP("ItemDescription", "分    类：宝石")},
    {64, QT_TRANSLATE_NOOP("ItemDescription", "分    类：腰带")},
    {65, QT_TRANSLATE_NOOP("ItemDescription", "分    类：军鼓")},
};

/// The classes that `describeConsumable` describes; every other class is equipment.
constexpr int ConsumableClasses[] = {0, 2, 3, 4, 7, 25, 31, 49};

/// Skill books (class 4): the profession by `Shape`.
constexpr NumberedText BookProfessions[] = {
    {0, QT_TRANSLATE_NOOP("ItemDescription", "职业限制：战士")},
    {1, QT_TRANSLATE_NOOP("ItemDescription", "职业限制：法师")},
    {2, QT_TRANSLATE_NOOP("ItemDescription", "职业限制：道士")},
    {99, QT_TRANSLATE_NOOP("ItemDescription", "职业限制：通用")},
};

/// Poisons and charms (class 25): the kind by `Shape`.
constexpr NumberedText PoisonKinds[] = {
    {1, QT_TRANSLATE_NOOP("ItemDescription", "分    类：灰色毒药")},
    {2, QT_TRANSLATE_NOOP("ItemDescription", "分    类：黄色毒药")},
    {3, QT_TRANSLATE_NOOP("ItemDescription", "分    类：蓝色毒药(配合死亡之眼)")},
    {5, QT_TRANSLATE_NOOP("ItemDescription", "分    类：护身符")},
    {6, QT_TRANSLATE_NOOP("ItemDescription", "分    类：传送符(每次使用减少100持久)")},
    {9, QT_TRANSLATE_NOOP("ItemDescription", "分    类：火龙之心")},
};

/// The currency of a spirit-gathering bead (class 49) by `Anicount`.
constexpr NumberedText BeadCurrencies[] = {
    {0, QT_TRANSLATE_NOOP("ItemDescription", "元宝")},
    {1, QT_TRANSLATE_NOOP("ItemDescription", "金币")},
};

} // namespace

// No field is read here. Parsing starts with RenderItemDescription, so a number that cannot be
// read shows up there and not at construction.
ItemDescription::ItemDescription(const ItemRow &row)
    : m_row(row)
{
}

// Works from the row passed in and touches no rendering state. An empty StdMode counts as 0, which
// is one of the consumable classes; any other text that is not an integer throws, with the field
// name in the message.
int ItemDescription::stdModeOf(const ItemRow &row)
{
    const QString name = field(u"StdMode");
    return integerOrZero(row.text(name), name);
}

// The one place that appends to m_lines, so the order of the calls is the order of the lines
// shown.
void ItemDescription::AddDescriptionLine(const QString &text)
{
    m_lines << text;
}

// Gives the field's text without checking that it is a number, so lines built from it alone show
// whatever the row holds.
QString ItemDescription::ItemFieldText(const QString &name) const
{
    return m_row.text(name);
}

// Stricter than stdModeOf: an empty text throws here too. Nothing in this class catches it, so a
// throw ends the rendering and leaves in m_lines the lines added before it. Use it where a number
// decides or is computed with, and addField where the text is just shown.
int ItemDescription::integerField(const QString &name) const
{
    return integerFromText(ItemFieldText(name), name);
}

// The line is written even when the field's text is empty; it then consists of the label and the
// unit.
void ItemDescription::addField(const QString &label, const QString &name, const QString &unit)
{
    AddDescriptionLine(label + ItemFieldText(name) + unit);
}

// Shows two fields as one span, so Dc 5 and Dc2 12 give "5-12"; the two are not compared or put in
// order. The low text is fetched in its own statement because C++ does not fix the order in which
// the operands of + are evaluated.
void ItemDescription::addRange(const QString &label, const QString &low, const QString &high)
{
    const QString lowText = ItemFieldText(low);
    AddDescriptionLine(label + lowText + u'-' + ItemFieldText(high));
}

// The result goes to m_register and not to the caller, and registerText reads it from there. Field
// texts are put into the expression as they are, without passing through integerField first.
void ItemDescription::evaluate(const QString &expression)
{
    // A failed evaluation keeps the register's earlier value; its message is not shown.
    QString message;
    CalcExpression(expression, m_register, message);
}

QString ItemDescription::registerText() const
{
    // Cuts the fraction off toward zero instead of rounding: 7.9 gives 7 and -7.9 gives -7. The
    // register itself keeps its full value.
    return formatGeneral15(std::trunc(m_register));
}

// --- Line blocks -----------------------------------------------------------------------------

void ItemDescription::addWeight()
{
    addField(tr("重    量："), field(u"Weight"));
}

// OverLap decides how the weight is worked out. With DuraMax 25 and Weight 3, OverLap 1 computes
// 25*3/10 and shows 7, OverLap 2 shows 75, and any other value shows the plain Weight, 3. OverLap
// itself must be an integer, or integerField throws before a line is added.
void ItemDescription::addWeightByCount()
{
    const int overLap = integerField(field(u"OverLap"));
    if (overLap == 1)
        evaluate(ItemFieldText(field(u"DuraMax")) + u'*' + ItemFieldText(field(u"Weight"))
            + QStringLiteral("/10"));
    else if (overLap == 2)
        evaluate(ItemFieldText(field(u"DuraMax")) + u'*' + ItemFieldText(field(u"Weight")));
    else
        m_register = integerField(field(u"Weight"));
    AddDescriptionLine(tr("重    量：") + registerText());
}

// `kind` must be 1, 2 or 3: it indexes all three arrays without a check, and the callers' switches
// let only these through. The arrays run in parallel, so a new kind needs an entry in each and a
// case in both callers. Kind 2 with DuraMax 255 gives the label with "幻魔石" and then "增加 mp：25 MP",
// the division dropping the remainder.
void ItemDescription::addBloodStone(const QString &typeLabel, int kind)
{
    static const char *const names[]
        = {QT_TR_NOOP("气血石"), QT_TR_NOOP("幻魔石"), QT_TR_NOOP("魔血石")};
    static const char *const gains[]
        = {QT_TR_NOOP("增加 HP："), QT_TR_NOOP("增加 mp："), QT_TR_NOOP("增加魔血：")};
    static const char *const units[] = {QT_TR_NOOP(" HP"), QT_TR_NOOP(" MP"), QT_TR_NOOP(" HP/MP")};
    const int i = kind - 1;
    AddDescriptionLine(typeLabel + tr(names[i]));
    AddDescriptionLine(
        tr(gains[i]) + QString::number(integerField(field(u"DuraMax")) / 10) + tr(units[i]));
}

void ItemDescription::addLooks()
{
    addField(tr("内观编号："), field(u"Looks"));
}

void ItemDescription::addDurability()
{
    // DuraMax is stored in thousandths of the number shown. The integer division drops the rest,
    // so 7999 shows 7 and 999 shows 0.
    AddDescriptionLine(tr("持    久：") + QString::number(integerField(field(u"DuraMax")) / 1000));
}

// Written whatever Need says. DescribeNeed may show the same NeedLevel again in the footer, there
// with the condition and unit it belongs to.
void ItemDescription::addLevel()
{
    addField(tr("使用等级："), field(u"NeedLevel"));
}

// OverLap 1 and 2, the values for which addWeightByCount multiplies by DuraMax, show DuraMax
// undivided as the number of uses. Any other value means a single use, and DuraMax is then not
// read.
void ItemDescription::addUses()
{
    const int overLap = integerField(field(u"OverLap"));
    if (overLap == 1 || overLap == 2)
        addField(tr("使用次数："), field(u"DuraMax"), tr(" 次"));
    else
        AddDescriptionLine(tr("使用次数：1 次"));
}

// The text is never parsed, so it cannot throw for not being a number. "0" and "12" give a line;
// "-1" gives none, because '-' sorts before '0'.
void ItemDescription::addAnicountIfNotBelowZero(const QString &label)
{
    // The text compares not below "0": only its first character decides, and an empty text is
    // below every other.
    const QString anicount = ItemFieldText(field(u"Anicount"));
    if (!anicount.isEmpty() && anicount.front() >= u'0')
        AddDescriptionLine(label + anicount);
}

// The field is a parameter because classes keep the attribute number in different places: most in
// Shape, weapons in Anicount, and class 30 in both.
void ItemDescription::addAttribute(const QString &name)
{
    DescribeAttachedAttribute(integerField(name));
}

// Closes an equipment description: the level, the footer and the extra values come last, so call
// it after the lines particular to the class. It already includes addLevel and DescribeFooter, and
// a caller that added them as well would show them twice.
void ItemDescription::addCombatStats()
{
    addRange(tr("攻    击："), field(u"Dc"), field(u"Dc2"));
    addRange(tr("魔    法："), field(u"Mc"), field(u"Mc2"));
    addRange(tr("道    术："), field(u"Sc"), field(u"Sc2"));
    addLevel();
    DescribeFooter();
    DescribeExtraValues();
}

// For classes whose Ac and Mac fields really are defence ranges. It starts with the durability and
// ends with addCombatStats, so its callers add neither. Weapons, necklaces and the classes 23 and
// 24 give those fields other labels, and therefore call addDurability and addCombatStats
// themselves.
void ItemDescription::addArmourStats()
{
    addDurability();
    addRange(tr("防    御："), field(u"Ac"), field(u"Ac2"));
    addRange(tr("魔    御："), field(u"Mac"), field(u"Mac2"));
    addCombatStats();
}

// --- Shared groups ---------------------------------------------------------------------------

void ItemDescription::DescribeNeed(const QString &needText)
{
    // Need only picks the entry; the number in the line comes from NeedLevel. An empty or
    // non-numeric Need throws.
    const int need = integerFromText(needText, field(u"Need"));
    const auto found = std::find_if(std::begin(NeedLines), std::end(NeedLines),
        [need](const NeedLine &line) { return line.need == need; });
    // An unlisted condition is left out without a line, unlike an unlisted attribute, which is
    // shown as "无".
    if (found == std::end(NeedLines))
        return;
    if (found->unit)
        AddDescriptionLine(tr(found->text) + ItemFieldText(field(u"NeedLevel")) + tr(found->unit));
    else
        AddDescriptionLine(tr(found->text));
}

void ItemDescription::DescribeAttachedAttribute(int number)
{
    if (number == 0 || number == 30) {
        // These two numbers are the default of many rows; they only mean something together
        // with the matching Reserved value.
        const QString reserved = ItemFieldText(field(u"Reserved"));
        // Reserved is compared as text, so "8" matches but "08" does not, and an empty Reserved
        // simply matches nothing instead of throwing.
        if (number == 0 && reserved == QLatin1String("8"))
            AddDescriptionLine(tr("附带属性：死亡消失(可取下)"));
        else if (number == 30 && reserved == QLatin1String("12"))
            AddDescriptionLine(tr("附带属性：死亡消失(无法取下)"));
        // Returns even when nothing matched, so that 0 and 30 do not fall through to the "附带属性：无"
        // line below.
        return;
    }
    // Numbers in the gaps of the table count as unlisted too: 113 gives "附带属性：麻痹", while 146 gives
    // "附带属性：无".
    const char *text = textFor(AttributeTexts, number);
    AddDescriptionLine(text ? tr(text) : tr("附带属性：无"));
}

// The common end of both families: consumables call it directly, equipment through addCombatStats.
// Need is handled first, so a Need that cannot be read throws before the price, stock and colour
// lines are added.
void ItemDescription::DescribeFooter()
{
    DescribeNeed(ItemFieldText(field(u"Need")));
    addField(tr("出售价格："), field(u"Price"), tr("金币"));
    addField(tr("库 存 量："), field(u"Stock"), tr("个"));
    addField(tr("物品颜色："), field(u"Color"));
}

void ItemDescription::DescribeExtraValues()
{
    const QString percent = QStringLiteral(" %");
    // Value1 stands for its whole group: when the row holds it, all 19 fields are read. This test
    // and the one for Expand are independent, and a row that holds neither gets no extra lines.
    if (m_row.holdsGroupField(field(u"Value1"))) {
        for (int i = 1; i <= ValueFieldCount; ++i) {
            // Field numbers start at 1 and the label array at 0, hence the minus one: Value1 takes
            // the first label and Value11 the eleventh, while Value12 to Value19 share the label
            // for unknown elements.
            const QString label
                = i <= NamedValueCount ? tr(ElementLabels[i - 1]) : tr("未知元素：");
            addField(label, QStringLiteral("Value%1").arg(i), percent);
        }
    }
    // Expand only tells that the group is there; its own value is not shown.
    if (m_row.holdsGroupField(field(u"Expand"))) {
        for (int i = 0; i < int(std::size(ElementLabels)); ++i) {
            // The first field has no number in its name, so names and labels run one apart from
            // the Value group: Element1 takes the second label, the same one as Value2.
            const QString name = i == 0 ? field(u"Element") : QStringLiteral("Element%1").arg(i);
            addField(tr(ElementLabels[i]), name, percent);
        }
    }
}

// --- The rebuild -----------------------------------------------------------------------------

void ItemDescription::RenderItemDescription(int stdMode)
{
    // Both are reset so that one object can render repeatedly. Without the clear the old lines
    // would stay in front, and without the zero a failed first evaluation would show a number left
    // from the last run.
    m_lines.clear();
    m_register = 0;
    // These two lines head the description for every class number, known or not.
    addField(tr("编    号："), field(u"Idx"));
    addField(tr("物品名称："), field(u"Name"));
    // ConsumableClasses and the switch in describeConsumable must list the same numbers. A number
    // only in the list would end after the two header lines, and one only in the switch would
    // never get there, as it would go to describeEquipment.
    if (std::find(std::begin(ConsumableClasses), std::end(ConsumableClasses), stdMode)
        != std::end(ConsumableClasses))
        describeConsumable(stdMode);
    else
        describeEquipment(stdMode);
}

void ItemDescription::describeConsumable(int stdMode)
{
    // Each case fixes its own order of lines and ends with DescribeFooter. None of them calls
    // DescribeExtraValues, so the Value and Element fields appear for equipment only.
    switch (stdMode) {
    case 0:
        AddDescriptionLine(tr("分    类：药物"));
        // Only Shape 0 is slow; every other integer, negative ones included, counts as fast.
        AddDescriptionLine(
            integerField(field(u"Shape")) == 0 ? tr("恢复类型：缓慢") : tr("恢复类型：快速"));
        addWeightByCount();
        addAnicountIfNotBelowZero(tr("打捆编号："));
        addLooks();
        addUses();
        DescribeFooter();
        break;
    case 2: {
        AddDescriptionLine(tr("分    类：特殊触发类"));
        const int shape = integerField(field(u"Shape"));
        if (shape == 1) {
            // Anicount is parsed for Shape 1 only. Zero and negative numbers give the first text,
            // 1 and above the second.
            AddDescriptionLine(integerField(field(u"Anicount")) < 1
                    ? tr("物品类型：宝宝强化(提升宝宝等级至7级)")
                    : tr("物品类型：回城石/自定义记次物品"));
        } else if (shape == 2) {
            AddDescriptionLine(tr("物品类型：随机传送"));
        } else if (shape == 9) {
            AddDescriptionLine(tr("物品类型：装备修复"));
        }
        // Other shapes have no type line and no computed use count, but still get all the lines
        // that follow.
        if (shape == 1 || shape == 2 || shape == 9) {
            // Weight is a factor of the use count here: DuraMax 5000 and Weight 2 give
            // 5000*2/1000, shown as 10. Take the text from the register before addWeightByCount
            // runs, since that call sets the register anew.
            evaluate(ItemFieldText(field(u"DuraMax")) + u'*' + ItemFieldText(field(u"Weight"))
                + QStringLiteral("/1000"));
            AddDescriptionLine(tr("使用次数：") + registerText() + tr(" 次"));
        }
        addWeightByCount();
        addAnicountIfNotBelowZero(tr("触发编号："));
        addLooks();
        addUses();
        DescribeFooter();
        break;
    }
    case 3:
        AddDescriptionLine(tr("分    类：卷轴"));
        addAnicountIfNotBelowZero(tr("打捆编号："));
        addWeight();
        addLooks();
        DescribeFooter();
        break;
    case 4:
        AddDescriptionLine(tr("分    类：技能书"));
        // For skill books DuraMax is the level needed to learn the skill, so it is shown undivided
        // and no durability line is added.
        addField(tr("学习等级："), field(u"DuraMax"));
        // A Shape that is not in the table leaves the profession line out.
        if (const char *profession = textFor(BookProfessions, integerField(field(u"Shape"))))
            AddDescriptionLine(tr(profession));
        addWeight();
        addLooks();
        DescribeFooter();
        break;
    case 7:
        AddDescriptionLine(tr("分    类：气血石/千里传音"));
        addWeight();
        // Anicount chooses between two kinds of item. Only 1 to 3 are passed on to addBloodStone,
        // which keeps its index in range; any other number except 0 gives no type line, and the
        // description goes on with the looks.
        switch (const int kind = integerField(field(u"Anicount")); kind) {
        case 0:
            AddDescriptionLine(tr("物品类型：千里传音"));
            // The scale of DuraMax depends on the kind: here 1000 make one use, so 5500 shows 5,
            // while addBloodStone divides the same field by 10.
            AddDescriptionLine(tr("使用次数：")
                + QString::number(integerField(field(u"DuraMax")) / 1000) + tr(" 次"));
            break;
        case 1:
        case 2:
        case 3:
            addBloodStone(tr("物品类型："), kind);
            break;
        default:
            break;
        }
        addLooks();
        addLevel();
        DescribeFooter();
        break;
    case 25:
        // The kind's text is also the "分    类" line of this class, so an unlisted Shape leaves the
        // description without one.
        if (const char *kind = textFor(PoisonKinds, integerField(field(u"Shape"))))
            AddDescriptionLine(tr(kind));
        addWeight();
        addLooks();
        addDurability();
        addLevel();
        DescribeFooter();
        break;
    case 31:
        AddDescriptionLine(tr("分    类：触发类"));
        // The same blocks as for class 2, without the item type and the use count taken from the
        // weight.
        addWeightByCount();
        addAnicountIfNotBelowZero(tr("触发编号："));
        addLooks();
        addUses();
        DescribeFooter();
        break;
    case 49: {
        AddDescriptionLine(tr("分    类：聚灵珠"));
        // Shape holds the multiplier in hundredths, and the integer division shows whole multiples
        // only: 250 gives 2.
        AddDescriptionLine(
            tr("经验倍数：") + QString::number(integerField(field(u"Shape")) / 100) + tr(" 倍"));
        // Looked up once and kept, because the same currency decides a second line further down.
        const char *currency = textFor(BeadCurrencies, integerField(field(u"Anicount")));
        if (currency)
            AddDescriptionLine(tr("提取货币：") + tr(currency));
        addWeight();
        // In this class Reserved is a time limit in days, with 0 for none. It has to be an
        // integer, so an empty text throws here, whereas DescribeAttachedAttribute only compares
        // the same field as text.
        if (integerField(field(u"Reserved")) == 0)
            AddDescriptionLine(tr("使用时限：无限制"));
        else
            addField(tr("使用时限："), field(u"Reserved"), tr(" 天"));
        addLooks();
        // Computed in 64 bits: a large DuraMax shows its true product instead of a wrapped one.
        AddDescriptionLine(tr("可储经验：")
            + QString::number(qint64(integerField(field(u"DuraMax"))) * 10000) + tr(" 点"));
        // Ac is a level limit here and not a defence value; as with the time limit, 0 means none.
        if (integerField(field(u"Ac")) == 0)
            AddDescriptionLine(tr("等级限制：无限制"));
        else
            addField(tr("等级限制："), field(u"Ac"), tr(" 级"));
        // The amount to pay comes from Need and makes sense only with a currency, so an Anicount
        // other than 0 or 1 drops this line as well as the one naming the currency.
        if (currency)
            addField(tr("提取要求：需 "), field(u"Need"), QStringLiteral(" ") + tr(currency));
        addLevel();
        DescribeFooter();
        break;
    }
    default:
        break;
    }
}

void ItemDescription::describeEquipment(int stdMode)
{
    // The table is asked before the switch, so a number listed in PlainClasses never reaches a
    // case below. To give such a class lines of its own, take it out of the table first.
    if (const char *plainClass = textFor(PlainClasses, stdMode)) {
        AddDescriptionLine(tr(plainClass));
        addAttribute(field(u"Shape"));
        addWeight();
        addLooks();
        addArmourStats();
        return;
    }

    // Each case ends with addCombatStats or addArmourStats, which bring the footer and the extra
    // values. Which of the two is right depends on whether the class uses Ac and Mac as defence
    // ranges.
    switch (stdMode) {
    case 5:
    case 6:
        AddDescriptionLine(stdMode == 5 ? tr("分    类：单手武器") : tr("分    类：双手武器"));
        // Weapons use Shape for the outer appearance, which is why their attribute number is read
        // from Anicount.
        addField(tr("外观编号："), field(u"Shape"));
        addWeight();
        addAttribute(field(u"Anicount"));
        addField(tr("神    圣："), field(u"Source"));
        addLooks();
        addDurability();
        // The four defence fields carry luck, accuracy, curse and attack speed for weapons, each
        // shown singly. addArmourStats would show the same numbers again as defence ranges.
        addField(tr("幸    运："), field(u"Ac"));
        addField(tr("准    确："), field(u"Ac2"));
        addField(tr("诅    咒："), field(u"Mac"));
        addField(tr("攻    速："), field(u"Mac2"));
        addCombatStats();
        break;
    case 10:
    case 11:
        AddDescriptionLine(stdMode == 10 ? tr("分    类：衣服(男)") : tr("分    类：衣服(女)"));
        // Clothes use Shape for the appearance and Anicount for the wings, so neither is an
        // attribute number and no attribute line is written.
        addField(tr("外观编号："), field(u"Shape"));
        addWeight();
        addField(tr("翅膀编号："), field(u"Anicount"));
        addLooks();
        addArmourStats();
        break;
    case 19:
    case 20:
    case 21:
        AddDescriptionLine(tr("分    类：项链"));
        addAttribute(field(u"Shape"));
        addWeight();
        addLooks();
        addDurability();
        // The three necklace classes differ only in what Ac2 and Mac2 mean. The last branch is
        // class 21, the only one left of the three case labels.
        if (stdMode == 19) {
            addField(tr("魔法躲避："), field(u"Ac2"), QStringLiteral("%"));
            addField(tr("幸    运："), field(u"Mac2"));
        } else if (stdMode == 20) {
            addField(tr("准    确："), field(u"Ac2"));
            addField(tr("敏    捷："), field(u"Mac2"));
        } else {
            addField(tr("体力恢复："), field(u"Ac2"), QStringLiteral("%"));
            addField(tr("魔法恢复："), field(u"Mac2"), QStringLiteral("%"));
        }
        addCombatStats();
        break;
    case 23:
        AddDescriptionLine(tr("分    类：戒指"));
        addAttribute(field(u"Shape"));
        addWeight();
        addLooks();
        addDurability();
        // The plus sign belongs to the label and is written without looking at the field. Ac, Mac
        // and Mac2 have meanings of their own for this ring class, while class 22 rings come from
        // PlainClasses and show defence ranges.
        addField(tr("攻击速度：+"), field(u"Ac"));
        addField(tr("中毒躲避：+"), field(u"Mac"), QStringLiteral("%"));
        addField(tr("中毒恢复：+"), field(u"Mac2"), QStringLiteral("%"));
        addCombatStats();
        break;
    case 24:
        AddDescriptionLine(tr("分    类：手镯"));
        addAttribute(field(u"Shape"));
        addWeight();
        // Anicount is the wing number here as it is for clothes, but unlike clothes this class
        // also has an attribute, taken from Shape.
        addField(tr("翅膀编号："), field(u"Anicount"));
        addLooks();
        addDurability();
        addField(tr("准    确："), field(u"Ac2"));
        addField(tr("敏    捷："), field(u"Mac2"));
        addCombatStats();
        break;
    case 28:
        AddDescriptionLine(tr("分    类：马牌"));
        addAttribute(field(u"Shape"));
        addWeight();
        // Only a number above zero allows riding; 0 and negative numbers give the other text, and
        // an empty field throws.
        AddDescriptionLine(integerField(field(u"Anicount")) > 0 ? tr("是否骑乘：可使用坐骑")
                                                                : tr("是否骑乘：不可使用坐骑"));
        addLooks();
        addArmourStats();
        break;
    case 29: {
        AddDescriptionLine(tr("分    类：翅膀"));
        const int shape = integerField(field(u"Shape"));
        // The type line is written for 1 to 10 only. Other numbers drop that line, and the rest of
        // the description stays the same.
        if (shape >= 1 && shape <= 10)
            addField(tr("翅膀类型："), field(u"Shape"));
        addWeight();
        addLooks();
        addArmourStats();
        break;
    }
    case 30:
        AddDescriptionLine(tr("分    类：勋章/照明物"));
        addAttribute(field(u"Shape"));
        addWeight();
        // A second attribute for the same item, looked up like the one from Shape, so two such
        // lines may appear. For 0 and 30 the two calls consult the same Reserved field.
        addAttribute(field(u"Anicount"));
        // Source is a switch here and not the holiness value it is for weapons: 0 means the
        // durability falls with time, any other integer that it does not.
        AddDescriptionLine(integerField(field(u"Source")) == 0 ? tr("持久减少：随时间掉持久")
                                                               : tr("持久减少：不掉持久"));
        addLooks();
        addArmourStats();
        break;
    case 53:
        AddDescriptionLine(tr("分    类：宝石"));
        addAttribute(field(u"Shape"));
        addWeight();
        // Reads the stone kind as class 7 does, with another label in front. Here 0 has no meaning
        // of its own and gives no stone lines, like any number outside 1 to 3.
        switch (const int kind = integerField(field(u"Anicount")); kind) {
        case 1:
        case 2:
        case 3:
            addBloodStone(tr("血石类型："), kind);
            break;
        default:
            break;
        }
        addLooks();
        addArmourStats();
        break;
    default:
        // Every other class, negative numbers included, has only the two header lines.
        break;
    }
}
