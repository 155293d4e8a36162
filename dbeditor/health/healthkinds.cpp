// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/healthkinds.h"

#include <QCoreApplication>

namespace HealthKinds {

namespace {

// Keeps one table that pairs each kind's stable word with its untranslated heading. The list of
// kinds is built from it once, a kind's order is its index in that list, and its title is found by
// the same index. The row order of the table therefore decides the order of the kinds, and list
// and table must stay parallel.
struct KindTitle
{
    const char16_t *kind;
    const char *title;
};

// The macro only marks a heading for translation; the lookup happens in title, under the same
// context string.
constexpr KindTitle Kinds[] = {
    {dropLine, QT_TRANSLATE_NOOP("HealthKinds", "爆率行格式不对")},
    {dropChance, QT_TRANSLATE_NOOP("HealthKinds", "爆率几率不对")},
    {dropUnknownItem, QT_TRANSLATE_NOOP("HealthKinds", "爆率中的物品不存在")},
    {dropUnknownMonster, QT_TRANSLATE_NOOP("HealthKinds", "爆率文件没有对应的怪物")},
    {dropNotGbk, QT_TRANSLATE_NOOP("HealthKinds", "爆率文件不是GBK编码")},
    {dropUnreadable, QT_TRANSLATE_NOOP("HealthKinds", "爆率文件无法读取")},
    {duplicateName, QT_TRANSLATE_NOOP("HealthKinds", "名称重复")},
    {duplicateMagId, QT_TRANSLATE_NOOP("HealthKinds", "技能编号 MagID 重复")},
    {idxRepeat, QT_TRANSLATE_NOOP("HealthKinds", "物品 Idx 重复")},
    {idxOrder, QT_TRANSLATE_NOOP("HealthKinds", "物品 Idx 不接行的顺序")},
    {unknownStdMode, QT_TRANSLATE_NOOP("HealthKinds", "未知的物品分类 StdMode")},
    {textTooLong, QT_TRANSLATE_NOOP("HealthKinds", "文字超出字段长度")},
    {textNotGbk, QT_TRANSLATE_NOOP("HealthKinds", "文字不能以GBK表示")},
};

} // namespace

const QStringList &all()
{
    static const QStringList kinds = [] {
        QStringList list;
        for (const KindTitle &entry : Kinds)
            list << QString::fromUtf16(entry.kind);
        return list;
    }();
    return kinds;
}

qsizetype order(const QString &kind)
{
    return all().indexOf(kind);
}

QString title(const QString &kind)
{
    const qsizetype at = order(kind);
    // The index is -1 for an unlisted word, which must not reach Kinds; the word then serves as
    // its own heading.
    if (at < 0)
        return kind;
    return QCoreApplication::translate("HealthKinds", Kinds[at].title);
}

} // namespace HealthKinds
