// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/tabfield.h"

// Escapes in one pass over the original characters, so added backslashes are not escaped again: a
// tab becomes \t, while a literal backslash and t become \\t, and the two stay distinct.
QString tabField(const QString &text)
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
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}
