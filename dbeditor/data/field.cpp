// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/field.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QDate>

#include <cmath>
#include <limits>

// Converts field values to the text shown in the editor and typed text back to values, both by
// field type. valueFromText parses, checks whole numbers against integerRange and reports each
// refusal through invalid, which throws. Alpha text is measured in GBK bytes and shortened by
// cutGbk, while Text is measured in QString units.
bool isNumeric(FieldType type)
{
    switch (type) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Integer:
    case FieldType::Real:
        return true;
    default:
        return false;
    }
}

bool isInteger(FieldType type)
{
    return type == FieldType::Short || type == FieldType::Long || type == FieldType::AutoInc
        || type == FieldType::Integer;
}

std::pair<qint64, qint64> integerRange(FieldType type)
{
    // Paradox keeps the most negative value of a width for blank, so it is not a value.
    switch (type) {
    // The range is symmetric: -32767 is accepted, -32768 is not.
    case FieldType::Short:
        return {-32767, 32767};
    case FieldType::Long:
        return {-2147483647, 2147483647};
    case FieldType::AutoInc:
        return {1, 2147483647};
    // Integer uses the full 64 bits; a type that holds no whole numbers gets the same range.
    default:
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    }
}

QString valueText(const QVariant &value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A loosely typed store (SQLite) may hold text in a numeric column: show what is there.
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    switch (type) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Real: {
        const double v = value.toDouble();
        // A whole double is written as an integer, so 3.0 shows as "3". NaN fails the first test
        // and infinity the second, which also keeps the cast within qint64.
        if (v == std::trunc(v) && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as "0.3". From 1e15 on
        // the exponent form may appear, as in "1e+15".
        return QString::number(v, 'g', 15);
    }
    case FieldType::Logical:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

namespace {

// Being noreturn, it can end a switch case without a return or break after it.
[[noreturn]] void invalid(const Field &field, const QString &text, StorageMessages::Refusal why)
{
    throw StorageMessages::refusedValue(field.name, text, why);
}

/// Cuts GBK bytes to `width` without leaving half of a two-byte character behind.
QByteArray cutGbk(const QByteArray &bytes, int width)
{
    qsizetype end = 0;
    while (end < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[end]);
        // A lead byte counts as two only if another byte follows. With two two-byte characters and
        // width 3, the first brings end to 2, the second would reach 4, so 2 bytes are kept.
        const qsizetype len = (b >= 0x81 && b <= 0xFE && end + 1 < bytes.size()) ? 2 : 1;
        if (end + len > width)
            break;
        end += len;
    }
    return bytes.left(end);
}

} // namespace

QVariant valueFromText(const Field &field, const QString &text)
{
    // Tested before trimming: a single space is not null. It is refused as a number, but kept as
    // it is in a text field.
    if (text.isEmpty())
        return {};
    const QString trimmed = text.trimmed();
    switch (field.type) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Integer: {
        bool ok = false;
        const qint64 v = trimmed.toLongLong(&ok);
        // Decimals and exponents such as "12.5" or "1e3" fail here, and so does a number too large
        // for 64 bits.
        if (!ok)
            invalid(field, text, StorageMessages::Refusal::NotWhole);
        const auto [low, high] = integerRange(field.type);
        if (v < low || v > high)
            invalid(field, text, StorageMessages::Refusal::OutOfRange);
        return v;
    }
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Real: {
        bool ok = false;
        const double v = trimmed.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            invalid(field, text, StorageMessages::Refusal::NotNumber);
        return v;
    }
    case FieldType::Logical: {
        const QString lower = trimmed.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("1"))
            return true;
        if (lower == QLatin1String("false") || lower == QLatin1String("0"))
            return false;
        invalid(field, text, StorageMessages::Refusal::NotLogical);
    }
    case FieldType::Date: {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        if (!date.isValid())
            invalid(field, text, StorageMessages::Refusal::NotIsoDate);
        return date;
    }
    case FieldType::Alpha: {
        // Encoding comes first for two reasons: a character without a GBK form is refused, and the
        // size limit counts bytes. Text that is too long is then shortened, not refused.
        const auto bytes = Gbk::encode(text);
        if (!bytes)
            invalid(field, text, StorageMessages::Refusal::NoGbkForm);
        if (field.size > 0 && bytes->size() > field.size)
            return Gbk::decode(cutGbk(*bytes, field.size));
        return text;
    }
    case FieldType::Text:
        // Left untrimmed, so leading and trailing spaces count towards the size.
        return field.size > 0 ? text.left(field.size) : text;
    case FieldType::Blob:
        invalid(field, text, StorageMessages::Refusal::NotEditable);
    }
    // Each enumerator returns or throws above; this is reached only by a value outside the enum.
    return text;
}
