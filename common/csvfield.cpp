// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/csvfield.h"

#include <algorithm>

// Text without special characters, empty text included, comes back unchanged; otherwise inner
// quotes are doubled before the outer pair is added, so a"b becomes "a""b".
QString csvField(const QString &text, QChar separator)
{
    const bool quote = std::any_of(text.cbegin(), text.cend(), [separator](QChar c) {
        return c == separator || c == u' ' || c == u'"' || c == u'\r' || c == u'\n';
    });
    if (!quote)
        return text;
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}
