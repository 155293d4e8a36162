// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessfiletext.h"

#include "common/gbkcodec.h"

#include <QDateTime>

#include <cmath>

namespace AccessFileText {

// Turns the raw bytes or the number of one column value into text, each function on its own and
// without shared state. jet4() and date() answer malformed input with shorter or empty text
// instead of an exception.
QString jet4(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    QString text;
    text.reserve(size);
    if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        bool compressed = true;
        // FF FE 41 42 00 2D 4E gives A and B, then the zero switches and 2D 4E is read as U+4E2D.
        // A zero counts as a switch only where a character would start.
        for (qsizetype i = 2; i < size;) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.append(QChar(char16_t(p[i])));
                ++i;
            } else if (i + 1 < size) {
                text.append(QChar(char16_t(p[i] | (p[i + 1] << 8))));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    for (qsizetype i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(p[i] | (p[i + 1] << 8))));
    return text;
}

QString jet3(QByteArrayView bytes)
{
    return Gbk::decode(bytes);
}

QString date(double days)
{
    // Beyond a few thousand years it is no date Access could have written.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    const double whole = std::trunc(days);
    // The fraction counts forward from midnight even for negative days: -1.25 is 1899-12-29
    // 06:00:00. Rounding may reach 86400 seconds, which gives the next day.
    const qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    const QDateTime midnight(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0));
    const QDateTime when = midnight.addSecs(seconds);
    if (when.time() == QTime(0, 0))
        return when.date().toString(Qt::ISODate);
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace AccessFileText
