// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxencoder.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QDate>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Turns QVariant values into the fixed-width bytes of a Paradox record field, and tells whether
// two values count as the same in a field. encode() clears the field, converts by field type with
// toWholeNumber() or toReal(), and hands the number to putInteger() or putReal(); a value that
// does not fit ends in invalid(), which throws. sameValue() uses the same conversions, so the text
// "12" equals the number 12 in a Long field. Dates are stored as a day count from this epoch: 1
// January 2000 is Julian day 2451545, hence day 730120.
constexpr qint64 ParadoxDateEpoch = 1721425;

bool isNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

[[noreturn]] void invalid(
    const ParadoxStructure::Column &column, const QVariant &value, StorageMessages::Refusal why)
{
    throw StorageMessages::refusedValue(column.field.name, value.toString(), why);
}

/// A whole number from an integer, a whole double or digits; false for anything else.
bool toWholeNumber(const QVariant &value, qint64 *result)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The limit of 9e18 is below 2^63 (about 9.22e18), so the cast that follows cannot
        // overflow. 12.0 passes; 12.5, NaN and infinity do not.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9e18)
            return false;
        *result = qint64(d);
        return true;
    }
    case QMetaType::QString: {
        // Spaces around the digits are allowed, but "12.0" is refused although the double 12.0 is
        // accepted.
        bool ok = false;
        *result = value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    case QMetaType::Bool:
        *result = value.toBool() ? 1 : 0;
        return true;
    default: {
        bool ok = false;
        *result = value.toLongLong(&ok);
        return ok;
    }
    }
}

bool toReal(const QVariant &value, double *result)
{
    bool ok = false;
    *result = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                   : value.toDouble(&ok);
    return ok && std::isfinite(*result);
}

// In two bytes, 1 becomes 0x8001 and -1 becomes 0x7FFF. The casts keep only the low bits, so the
// range must be checked before the call. Any width other than 2 writes four bytes.
void putInteger(qint64 value, int width, char *dest)
{
    // Two's complement with the top bit flipped: big-endian bytes then sort as unsigned.
    if (width == 2)
        qToBigEndian<quint16>(quint16(value) ^ 0x8000u, dest);
    else
        qToBigEndian<quint32>(quint32(value) ^ 0x80000000u, dest);
}

// 1.0 (0x3FF0...) becomes 0xBFF0..., and -1.0 becomes 0x400FFFFFFFFFFFFF, which sorts below it.
// 0.0 becomes 0x8000..., so it stays distinct from a blank. Eight bytes are written whatever the
// column width.
void putReal(double value, char *dest)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Positive numbers get the sign bit set, negative ones have every bit inverted.
    bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
    qToBigEndian<quint64>(bits, dest);
}

} // namespace

namespace ParadoxEncoder {

// Walks from the start because the second byte of a GBK pair can look like ASCII or like a lead
// byte. With width 3, the four bytes of two Chinese characters are cut to 2.
QByteArray cutToWidth(const QByteArray &text, int width)
{
    qsizetype end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<uchar>(text.at(end));
        const qsizetype length = (lead >= 0x81 && lead <= 0xFE && end + 1 < text.size()) ? 2 : 1;
        if (end + length > width)
            break;
        end += length;
    }
    return text.left(end);
}

void encode(const ParadoxStructure::Column &column, const QVariant &value, char *dest)
{
    // Clearing first gives Alpha its zero padding and null its blank. It also means that a refused
    // value leaves the field blank in `dest`.
    std::memset(dest, 0, column.width);
    if (isNullValue(value))
        return;
    switch (column.field.type) {
    case FieldType::Alpha: {
        const QString text = value.toString();
        const auto bytes = Gbk::encode(text);
        if (!bytes)
            invalid(column, value, StorageMessages::Refusal::NoGbkForm);
        const QByteArray cut = cutToWidth(*bytes, column.width);
        std::memcpy(dest, cut.constData(), cut.size());
        return;
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: {
        qint64 number = 0;
        if (!toWholeNumber(value, &number))
            invalid(column, value, StorageMessages::Refusal::NotWhole);
        const auto [low, high] = integerRange(column.field.type);
        // Without this check the cast in putInteger would wrap: 40000 in a Short would be stored
        // as -25536.
        if (number < low || number > high)
            invalid(column, value, StorageMessages::Refusal::OutOfRange);
        putInteger(number, column.width, dest);
        return;
    }
    case FieldType::Number:
    case FieldType::Money: {
        double number = 0;
        if (!toReal(value, &number))
            invalid(column, value, StorageMessages::Refusal::NotNumber);
        putReal(number, dest);
        return;
    }
    case FieldType::Logical:
        // False is 0x80 rather than 0, because a zero byte would read back as blank.
        dest[0] = char(value.toBool() ? 0x81 : 0x80);
        return;
    case FieldType::Date: {
        const QDate date = value.toDate();
        // An invalid date gives 0, which the range check below refuses along with dates before
        // year 1.
        const qint64 days = date.isValid() ? date.toJulianDay() - ParadoxDateEpoch : 0;
        if (days < 1 || days > 0x7FFFFFFF)
            invalid(column, value, StorageMessages::Refusal::NotValidDate);
        putInteger(days, column.width, dest);
        return;
    }
    default:
        // Only values that are not null get here; null has already been written as a blank for any
        // type.
        invalid(column, value, StorageMessages::Refusal::NotEditable);
    }
}

bool sameValue(const ParadoxStructure::Column &column, const QVariant &a, const QVariant &b)
{
    const auto blank = [&column](const QVariant &v) {
        return isNullValue(v) || (column.field.type == FieldType::Alpha && v.toString().isEmpty());
    };
    // Past this point neither value is blank, so the conversions below never mistake a blank for
    // zero or false.
    if (blank(a) || blank(b))
        return blank(a) == blank(b);
    switch (column.field.type) {
    case FieldType::Alpha:
        // The full texts are compared, so two texts that differ only beyond the field width count
        // as different.
        return a.toString() == b.toString();
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc: {
        qint64 x = 0;
        qint64 y = 0;
        return toWholeNumber(a, &x) && toWholeNumber(b, &y) && x == y;
    }
    case FieldType::Number:
    case FieldType::Money: {
        double x = 0;
        double y = 0;
        return toReal(a, &x) && toReal(b, &y) && x == y;
    }
    case FieldType::Logical:
        return a.toBool() == b.toBool();
    case FieldType::Date:
        return a.toDate() == b.toDate();
    default:
        // Fields kept as raw bytes are never written from a value.
        return true;
    }
}

} // namespace ParadoxEncoder
