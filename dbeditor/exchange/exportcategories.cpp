// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exportcategories.h"

#include <QCoreApplication>
#include <QHash>

namespace ExportCategories {

namespace {

// Keeps a fixed list of item categories and a reverse index from `StdMode` text to list position.
// Both are function-local statics made on first use: the first `categoryOf` call builds the index,
// which in turn builds the list through `all()`. The order of the list carries meaning, because
// the last entry takes whatever the index does not hold and the entry before it gets its modes
// from a loop.
QList<Category> build()
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("ExportCategories", text); };
    QList<Category> categories = {
        {tr("武器"), {QStringLiteral("5"), QStringLiteral("6")}},
        {tr("头盔"), {QStringLiteral("15")}},
        {tr("斗笠"), {QStringLiteral("16")}},
        {tr("衣服男"), {QStringLiteral("10")}},
        {tr("衣服女"), {QStringLiteral("11")}},
        {tr("勋章"), {QStringLiteral("30")}},
        {tr("项链"), {QStringLiteral("19"), QStringLiteral("20"), QStringLiteral("21")}},
        {tr("手镯"), {QStringLiteral("24"), QStringLiteral("26")}},
        {tr("戒指"), {QStringLiteral("22"), QStringLiteral("23")}},
        {tr("靴子"), {QStringLiteral("52"), QStringLiteral("62")}},
        {tr("腰带"), {QStringLiteral("54"), QStringLiteral("64")}},
        {tr("宝石"),
            {QStringLiteral("63"), QStringLiteral("53"), QStringLiteral("7"),
                QStringLiteral("46")}},
        {tr("马牌"), {QStringLiteral("28")}},
        {tr("翅膀"), {QStringLiteral("29")}},
        {tr("盾牌"), {QStringLiteral("48"), QStringLiteral("12")}},
        {tr("军鼓"), {QStringLiteral("65")}},
        {tr("毒符"), {QStringLiteral("25"), QStringLiteral("51")}},
        {tr("时装武器"), {QStringLiteral("68"), QStringLiteral("69")}},
        {tr("时装衣服男"), {QStringLiteral("66")}},
        {tr("时装衣服女"), {QStringLiteral("67")}},
        {tr("生肖"), {}},
        {tr("其他"), {}},
    };
    // Adds the twelve modes "100" to "111" to the second-last entry, index 20 of 22. An entry
    // appended to the list would shift them to another category.
    for (int mode = 100; mode <= 111; ++mode)
        categories[categories.size() - 2].stdModes << QString::number(mode);
    return categories;
}

QHash<QString, qsizetype> buildIndex()
{
    QHash<QString, qsizetype> index;
    const QList<Category> &categories = all();
    for (qsizetype i = 0; i < categories.size(); ++i) {
        // A mode listed in two categories would end up in the later one, since `insert`
        // overwrites.
        for (const QString &mode : categories[i].stdModes)
            index.insert(mode.toLower(), i);
    }
    return index;
}

} // namespace

const QList<Category> &all()
{
    static const QList<Category> categories = build();
    return categories;
}

qsizetype categoryOf(const QString &stdMode)
{
    static const QHash<QString, qsizetype> index = buildIndex();
    // Apart from case the text must match exactly: "5" gives 0, but "05" gives the last position,
    // 21.
    return index.value(stdMode.toLower(), all().size() - 1);
}

} // namespace ExportCategories
