// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/importerrorlist.h"

#include "common/gbkcodec.h"
#include "exchange/gbktextfile.h"

#include <QCoreApplication>

#include <utility>

namespace ImportErrorList {

namespace {

// Composes the report of values that an import could not store and writes it as a GBK file. `line`
// makes one entry and `fileName` the name for the table; `save` joins the entries and writes them
// through GbkTextFile, passing the text through `encodable` only when a character has no GBK form.
QString tr(const char *text)
{
    return QCoreApplication::translate("ImportErrorList", text);
}

/// `text` with every character that has no GBK form written as its code point.
QString encodable(const QString &text)
{
    QString out;
    QStringView rest(text);
    qsizetype at;
    while ((at = Gbk::firstUnencodable(rest)) >= 0) {
        out += rest.first(at);
        // A surrogate pair is one character: D83D DE00 gives 0x1F600, and both units are then
        // skipped.
        const char32_t code = QChar::isHighSurrogate(rest[at].unicode()) && at + 1 < rest.size()
            ? QChar::surrogateToUcs4(rest[at], rest[at + 1])
            : rest[at].unicode();
        // At least four digits, padded with zeros: code 0xA9 becomes "[U+00A9]".
        out += QStringLiteral("[U+%1]").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
        rest = rest.sliced(at + (code > 0xFFFF ? 2 : 1));
    }
    return out + rest.toString();
}

} // namespace

namespace {

/// `text` with each NUL written as its code, so the list stays a text file.
QString shown(QString text)
{
    return text.replace(QChar(0), QStringLiteral("[U+0000]"));
}

/// The label with the row's name, and the label before the rejected text.
std::pair<QString, QString> labels(TableId table, const QStringList &values, int fieldCount)
{
    QString label;
    QString name;
    QString second = tr("  失败内容：");
    switch (table) {
    case TableId::Items:
        label = tr("物品名称：");
        name = values.value(1);
        break;
    case TableId::Monsters:
        label = tr("怪物名称：");
        name = values.value(0);
        break;
    case TableId::Skills:
        label = tr("技能名称：");
        name = values.value(1);
        if (values.size() <= fieldCount)
            second = tr("  技能内容：");
        break;
    }
    return {label + shown(name), second};
}

} // namespace

QString line(TableId table, const QStringList &values, int fieldCount, const QString &fieldName,
    const QString &value)
{
    const auto [named, second] = labels(table, values, fieldCount);
    return named + tr("  字段名称:") + fieldName + second + shown(value);
}

QString countLine(TableId table, const QStringList &values, int fieldCount, const QString &text)
{
    const auto [named, second] = labels(table, values, fieldCount);
    return named
        + tr("  字段数量:%1（数据表有 %2 个字段，引号未在本行闭合）")
              .arg(values.size())
              .arg(fieldCount)
        + second + shown(text);
}

QString fileName(TableId table)
{
    return describe(table).label + tr("导入错误信息.txt");
}

void save(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    GbkTextFile file(path);
    // A failed `append` has added nothing, so the second attempt does not repeat any text.
    if (!file.append(text))
        file.append(encodable(text));
    file.commit();
}

} // namespace ImportErrorList
