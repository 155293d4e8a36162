// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/droplistline.h"

#include <QCoreApplication>
#include <QList>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DropListLine", text);
}

/// The parts of a line between blanks and tabs, as the server splits it (a full-width space is
/// part of a name).
QList<QStringView> partsOf(QStringView line)
{
    QList<QStringView> parts;
    qsizetype start = -1;
    // Runs one step past the end, which counts as a separator, so a last part with no blank after
    // it is still closed. The length is tested first because `line[i]` must not be read there. For
    // "1/5  木剑" the second blank finds no open part and adds nothing.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        const bool separator = i == line.size() || line[i] == u' ' || line[i] == u'\t';
        if (separator && start >= 0) {
            parts << line.sliced(start, i - start);
            start = -1;
        } else if (!separator && start < 0) {
            start = i;
        }
    }
    return parts;
}

// ASCII digits only; an empty text is not a number.
bool isDigits(QStringView text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/// True when `part` holds a chance such as "1/1" inside it: what a line becomes when the line
/// end between two entries was lost.
bool holdsChance(QStringView part)
{
    static const QRegularExpression chance(QStringLiteral("[0-9]/[0-9]"));
    return chance.match(part).hasMatch();
}

DropListLine malformed(const QString &problem)
{
    DropListLine line;
    line.shape = DropListLine::Shape::Malformed;
    line.problem = problem;
    return line;
}

} // namespace

QString DropListLine::goldName()
{
    return QStringLiteral("金币");
}

// Works on the digits without converting them, so a long N cannot overflow: "1/007" passes, while
// "1/", "1/000" and "2/5" fail.
bool DropListLine::isValidChance(QStringView chance)
{
    if (!chance.startsWith(QLatin1String("1/")))
        return false;
    const QStringView n = chance.sliced(2);
    return isDigits(n) && std::any_of(n.begin(), n.end(), [](QChar c) { return c != u'0'; });
}

DropListLine DropListLine::parse(QStringView text)
{
    const QList<QStringView> parts = partsOf(text);
    if (parts.isEmpty())
        return {};
    if (parts[0].startsWith(u';')) {
        DropListLine line;
        line.shape = Shape::Comment;
        return line;
    }
    // Only the slash is required here. "3/10 木剑" still becomes an entry, and its chance is left to
    // isValidChance.
    if (!parts[0].contains(u'/'))
        return malformed(tr("这一行没有以几率“1/N”开头"));
    if (parts.size() < 2)
        return malformed(tr("几率后没有物品名"));
    const bool gold = parts[1] == goldName();
    const qsizetype expected = gold ? 3 : 2;
    if (parts.size() > expected) {
        // The first part is skipped because it holds the line's own chance. In "1/10 木剑1/5 铁剑" the
        // second part gives the joined lines away.
        if (std::any_of(parts.begin() + 1, parts.end(), holdsChance))
            return malformed(tr("这一行像是两条爆率连在了一起，服务端读不出其中的物品"));
        const QString extra = parts.sliced(expected).first().toString();
        return malformed(gold ? tr("金币数量后多出了“%1”").arg(extra)
                              : tr("物品名后多出了“%1”，只有金币带数量").arg(extra));
    }
    if (gold && parts.size() < 3)
        return malformed(tr("金币后没有数量"));
    // toLongLong gives 0 for a number beyond 64 bits, so such an amount is refused together with
    // "0".
    if (gold && (!isDigits(parts[2]) || parts[2].toLongLong() <= 0))
        return malformed(tr("金币数量“%1”不是正整数").arg(parts[2]));
    DropListLine line;
    line.shape = Shape::Entry;
    // Copied out of the views, so the result does not depend on `text` staying alive.
    line.chance = parts[0].toString();
    line.item = parts[1].toString();
    if (gold)
        line.amount = parts[2].toString();
    return line;
}
