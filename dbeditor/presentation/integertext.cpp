// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/integertext.h"

#include "common/toolkiterror.h"

#include <limits>

int integerFromText(const QString &text, const QString &field)
{
    // Written out rather than QString::toInt, which would also take blanks around the number.
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        ++at;
    qint64 value = 0;
    // An empty text and a lone sign have no digit left here and are invalid.
    bool valid = at < text.size();
    for (; valid && at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') {
            valid = false;
            break;
        }
        value = value * 10 + (c - u'0');
        // Testing after each digit ends the loop long before qint64 could overflow. The extra 1
        // lets the magnitude 2147483648 through, which is valid with a minus sign.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            valid = false;
    }
    if (negative)
        value = -value;
    // The sign is applied by now, so "-2147483648" passes and "2147483648" is rejected.
    if (!valid || value > std::numeric_limits<int>::max()) {
        const QString message = field.isEmpty()
            ? QStringLiteral("'%1' is not a valid integer value").arg(text)
            : QStringLiteral("'%1' is not a valid integer value (field %2)").arg(text, field);
        throw ToolkitError(message, ToolkitError::Kind::InvalidValue);
    }
    return int(value);
}

int integerOrZero(const QString &text, const QString &field)
{
    // Only a truly empty text gives 0; a blank or a lone sign still throws.
    return text.isEmpty() ? 0 : integerFromText(text, field);
}
