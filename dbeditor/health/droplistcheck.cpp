// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/droplistcheck.h"

#include "common/gbkcodec.h"
#include "health/droplistline.h"
#include "health/healthkinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DropListCheck", text);
}

const QString TxtSuffix = QStringLiteral(".txt");

/// The lines of `text` with CR LF, LF or CR as line ends; a final line end adds no line.
QList<QStringView> linesOf(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.sliced(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.sliced(start);
    return lines;
}

/// The 1-based line of `text` that holds position `at`.
qint64 lineAt(QStringView text, qsizetype at)
{
    const QList<QStringView> lines = linesOf(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].data() + lines[i].size() >= text.data() + at)
            return i + 1;
    }
    return std::max<qint64>(1, lines.size());
}

/// The text of `bytes` when they are UTF-8 with characters beyond ASCII: a list saved by an
/// editor that does not write GBK. GBK text of more than a few characters is never valid UTF-8.
std::optional<QString> asUtf8(QByteArrayView bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(u'\uFEFF'))
        text.remove(0, 1);
    return text;
}

QString finding(const char16_t *kind)
{
    return QString::fromUtf16(kind);
}

} // namespace

DropListCheck::DropListCheck(Names names, const QSet<QString> &kinds)
    : m_names(std::move(names))
    , m_kinds(kinds)
{
}

bool DropListCheck::wants(const char16_t *kind) const
{
    return m_kinds.contains(QString::fromUtf16(kind));
}

QStringList DropListCheck::files(const QString &folder)
{
    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.size() > TxtSuffix.size() && entry.endsWith(TxtSuffix, Qt::CaseInsensitive))
            names << entry;
    }
    // Plain code-point order, the same on every system and in every locale.
    std::sort(names.begin(), names.end());
    return names;
}

void DropListCheck::checkFile(
    const QString &fileName, QByteArrayView bytes, QList<HealthFinding> &out)
{
    const QString monster = fileName.chopped(TxtSuffix.size());
    if (wants(HealthKinds::dropUnknownMonster) && m_names.foldedMonsters
        && !m_names.foldedMonsters->contains(monster.toCaseFolded())) {
        out.append({finding(HealthKinds::dropUnknownMonster), fileName, 0, QString(), monster,
            tr("怪物表中没有名为“%1”的怪物，这个爆率文件不会被用到").arg(monster)});
    }

    if (const auto utf8 = asUtf8(bytes)) {
        if (wants(HealthKinds::dropNotGbk)) {
            const qsizetype at = std::find_if(utf8->cbegin(), utf8->cend(), [](QChar c) {
                return c.unicode() >= 0x80;
            }) - utf8->cbegin();
            const qint64 line = lineAt(*utf8, at);
            out.append({finding(HealthKinds::dropNotGbk), fileName, line, QString(),
                linesOf(*utf8).value(line - 1).toString(),
                tr("文件是UTF-8编码，服务端按GBK读取，读到的物品名都不对")});
        }
        return;
    }
    const QString text = Gbk::decode(bytes);
    // The decoder shows every byte that is not GBK as U+FFFD, which GBK itself cannot hold.
    if (const qsizetype bad = text.indexOf(QChar(0xFFFD)); bad >= 0) {
        if (wants(HealthKinds::dropNotGbk)) {
            const qint64 line = lineAt(text, bad);
            out.append({finding(HealthKinds::dropNotGbk), fileName, line, QString(),
                linesOf(text).value(line - 1).toString(),
                tr("文件中有不是GBK的字节，服务端读到的与所写的不同")});
        }
        return;
    }
    const QList<QStringView> lines = linesOf(text);
    for (qsizetype i = 0; i < lines.size(); ++i)
        checkLine(fileName, i + 1, lines[i].toString(), out);
}

void DropListCheck::checkLine(
    const QString &fileName, qint64 number, const QString &text, QList<HealthFinding> &out)
{
    const DropListLine line = DropListLine::parse(text);
    switch (line.shape) {
    case DropListLine::Shape::Blank:
    case DropListLine::Shape::Comment:
        return;
    case DropListLine::Shape::Malformed:
        if (wants(HealthKinds::dropLine))
            out.append(
                {finding(HealthKinds::dropLine), fileName, number, QString(), text, line.problem});
        return;
    case DropListLine::Shape::Entry:
        break;
    }
    if (wants(HealthKinds::dropChance) && !DropListLine::isValidChance(line.chance)) {
        out.append({finding(HealthKinds::dropChance), fileName, number, QStringLiteral("chance"),
            line.chance, tr("几率“%1”不是“1/N”的形式（N 为不小于 1 的整数）").arg(line.chance)});
    }
    if (wants(HealthKinds::dropUnknownItem) && m_names.items
        && line.item != DropListLine::goldName() && !m_names.items->contains(line.item)) {
        QString message = tr("物品表中没有“%1”，这条爆率不会掉落").arg(line.item);
        const QString hint = unknownItemHint(line.item);
        if (!hint.isEmpty())
            message += tr("；") + hint;
        out.append({finding(HealthKinds::dropUnknownItem), fileName, number, QStringLiteral("item"),
            line.item, message});
    }
}

QString DropListCheck::unknownItemHint(const QString &name)
{
    // "圣战戒指/1", "至尊靴1/1": the start of the next entry, or a stray key, after a real name.
    static const QRegularExpression trailingChance(QStringLiteral("^(.+?)([0-9]*/[0-9]*)$"));
    const QRegularExpressionMatch match = trailingChance.match(name);
    if (match.hasMatch() && m_names.items->contains(match.captured(1)))
        return tr("去掉末尾的“%1”就是物品“%2”").arg(match.captured(2), match.captured(1));
    if (m_names.skills.contains(name))
        return tr("“%1”是技能的名称，不是物品").arg(name);
    if (!m_foldedItems) {
        m_foldedItems.emplace();
        // Of names that differ only in case the smallest is named, whatever the set's order.
        for (const QString &item : std::as_const(*m_names.items)) {
            QString &kept = (*m_foldedItems)[item.toCaseFolded()];
            if (kept.isEmpty() || item < kept)
                kept = item;
        }
    }
    if (const auto found = m_foldedItems->constFind(name.toCaseFolded());
        found != m_foldedItems->cend())
        return tr("物品表中有“%1”，只是大小写不同").arg(*found);
    return {};
}
