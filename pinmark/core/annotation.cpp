// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/annotation.h"

namespace Annotation {

namespace {
// Formats a colour value and joins the typed fields into annotation lines, every line ended by
// this constant.
const QString lineEnd = QStringLiteral("\r\n");
}

QString colourText(quint32 windowsColour)
{
    const QString text = QLatin1Char('$') + QString::number(windowsColour, 16).toUpper();
    // The size counts the "$": 0x80FF gives "$80FF", five characters, and becomes "$0080FF".
    if (text.size() == 5)
        return QStringLiteral("$00") + text.right(4);
    if (text.size() == 3)
        return QStringLiteral("$0000") + text.right(2);
    return text;
}

QString block(const Fields &fields, Modes modes)
{
    // The lines of both modes share all but the closing digit.
    const QString prefix = fields.mapName + u',' + fields.x + u',' + fields.y + u','
        + fields.radarName + u',' + fields.colourText + u',';
    QString out = QString::fromUtf16(commentLine) + lineEnd;
    if (modes == Modes::Dual || modes == Modes::FullMap)
        out += prefix + u'0' + lineEnd;
    if (modes == Modes::Dual || modes == Modes::Local)
        out += prefix + u'1' + lineEnd;
    return out;
}

} // namespace Annotation
