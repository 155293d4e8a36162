// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/healthfinding.h"

#include <QStringList>

namespace {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString HealthFinding::line() const
{
    return QStringList {escaped(kind), escaped(place),
        position > 0 ? QString::number(position) : QString(), escaped(field), escaped(value),
        escaped(message)}
        .join(u'\t');
}
