// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/packedrow.h"

#include <QDate>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Packs a row into a byte string, one tag and its payload per value, and reads it back whole, by
// field, as texts or step by step through Reader. No field count is stored: a row ends where its
// bytes end, so readers find a value only by walking over those before it. The tag fixes the
// payload's length, so put, append, get, skip, texts and values must agree on each tag's layout.
enum Tag : quint8 {
    NullTag,
    IntegerTag, ///< zig-zag varint, read as qint64
    DoubleTag, ///< the 8 bytes of the double
    WholeDoubleTag, ///< zig-zag varint, read as double
    TextTag, ///< varint count of UTF-16 units, then the units
    BytesTag, ///< varint count of bytes, then the bytes
    FalseTag,
    TrueTag,
    DateTag, ///< zig-zag varint Julian day
};

/// Doubles whole and small enough to come back exactly from a qint64; -0.0 keeps its sign.
constexpr double WholeLimit = 9007199254740992.0; // 2^53

// Writes seven bits a byte, lowest first, with the high bit set while more follow. 300 becomes
// 0xAC 0x02. Ten bytes hold the longest case, since 64 bits need ten groups of seven.
void putVarint(QByteArray &out, quint64 value)
{
    char bytes[10];
    int n = 0;
    while (value >= 0x80) {
        bytes[n++] = char(value | 0x80);
        value >>= 7;
    }
    bytes[n++] = char(value);
    out.append(bytes, n);
}

// Zig-zag puts the sign in the lowest bit, so small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. The shift by 63 gives all ones for a negative value and zero otherwise.
void putSigned(QByteArray &out, qint64 value)
{
    putVarint(out, (quint64(value) << 1) ^ quint64(value >> 63));
}

// Leaves `p` just behind the last byte it took, where the payload or the next value starts. It
// also stops at `end`, even if the last byte announces another.
quint64 getVarint(const uchar *&p, const uchar *end)
{
    quint64 value = 0;
    int shift = 0;
    while (p < end) {
        const uchar byte = *p++;
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
        shift += 7;
    }
    return value;
}

qint64 getSigned(const uchar *&p, const uchar *end)
{
    const quint64 raw = getVarint(p, end);
    // Undoes putSigned: raw 3 gives 1 ^ -1, which is -2.
    return qint64(raw >> 1) ^ -qint64(raw & 1);
}

void putText(QByteArray &out, const QString &text)
{
    out.append(char(TextTag));
    putVarint(out, quint64(text.size()));
    // The units are copied in the machine's own byte order, as get and setText copy them back.
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

void put(QByteArray &out, const QVariant &value)
{
    // Only an invalid variant counts as null here; a typed null goes on to the case of its type.
    if (!value.isValid()) {
        out.append(char(NullTag));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out.append(char(IntegerTag));
        putSigned(out, value.toLongLong());
        return;
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        // Integers come back as qint64, so a larger unsigned number is kept as its decimal text
        // instead of turning negative.
        if (number <= quint64(std::numeric_limits<qint64>::max())) {
            out.append(char(IntegerTag));
            putSigned(out, qint64(number));
        } else {
            putText(out, value.toString());
        }
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN fails the equality and infinity the limit, so both keep their 8 bytes. -0.0 does
        // too, because an integer zero would lose the sign. append repeats this test and must
        // choose the same tag.
        if (number == std::trunc(number) && std::fabs(number) < WholeLimit
            && !(number == 0 && std::signbit(number))) {
            out.append(char(WholeDoubleTag));
            putSigned(out, qint64(number));
        } else {
            out.append(char(DoubleTag));
            out.append(reinterpret_cast<const char *>(&number), sizeof number);
        }
        return;
    }
    case QMetaType::Bool:
        out.append(char(value.toBool() ? TrueTag : FalseTag));
        return;
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // An invalid date has no Julian day to store, so it comes back as null.
        if (!date.isValid()) {
            out.append(char(NullTag));
            return;
        }
        out.append(char(DateTag));
        putSigned(out, date.toJulianDay());
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out.append(char(BytesTag));
        putVarint(out, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    case QMetaType::QString:
        putText(out, *static_cast<const QString *>(value.constData()));
        return;
    default:
        putText(out, value.toString());
        return;
    }
}

/// Moves `p` past one packed value.
void skip(const uchar *&p, const uchar *end)
{
    // Reads the tag unchecked, so callers must make sure that `p` is before `end`. Each case must
    // move exactly as far as get does, or the following values are read from the wrong place.
    switch (*p++) {
    case IntegerTag:
    case WholeDoubleTag:
    case DateTag:
        getVarint(p, end);
        return;
    case DoubleTag:
        p += sizeof(double);
        return;
    case TextTag:
        p += 2 * getVarint(p, end);
        return;
    case BytesTag:
        p += getVarint(p, end);
        return;
    // Null, false and true are the tag alone, already passed.
    default:
        return;
    }
}

// Reads one value and leaves `p` at the next one; as in skip, there must be a byte left for the
// tag.
QVariant get(const uchar *&p, const uchar *end)
{
    switch (*p++) {
    case IntegerTag:
        return QVariant(getSigned(p, end));
    case WholeDoubleTag:
        return QVariant(double(getSigned(p, end)));
    case DoubleTag: {
        double number = 0;
        // Copied rather than read through a pointer, because a payload can start at any address
        // and a double needs alignment.
        std::memcpy(&number, p, sizeof number);
        p += sizeof number;
        return QVariant(number);
    }
    case TextTag: {
        const auto count = qsizetype(getVarint(p, end));
        QString text(count, Qt::Uninitialized);
        std::memcpy(text.data(), p, size_t(count) * 2);
        p += 2 * count;
        return QVariant(text);
    }
    case BytesTag: {
        const auto count = qsizetype(getVarint(p, end));
        QByteArray bytes(reinterpret_cast<const char *>(p), count);
        p += count;
        return QVariant(bytes);
    }
    case FalseTag:
        return QVariant(false);
    case TrueTag:
        return QVariant(true);
    case DateTag:
        return QVariant(QDate::fromJulianDay(getSigned(p, end)));
    default:
        return {};
    }
}

/// Whole numbers valueText writes with all their digits and nothing else.
constexpr double DigitsLimit = 1e15;

bool isFloating(FieldType type)
{
    return type == FieldType::Number || type == FieldType::Money || type == FieldType::Real;
}

/// Text kept in a string that keeps its room.
void setText(QString &text, const void *units, qsizetype count)
{
    // Resizing to zero keeps the string's room, where assigning a new empty string would give it
    // up.
    if (count == 0) {
        if (!text.isEmpty())
            text.resize(0);
        return;
    }
    // resize is a call even when the size stays; a column's values are often as long.
    if (text.size() != count)
        text.resize(count);
    std::memcpy(text.data(), units, size_t(count) * 2);
}

// Writes the digits straight into the string, without a temporary. A qint64 takes at most 20
// characters with its sign, so the buffer always suffices.
void setNumber(QString &text, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const qsizetype count = end - digits;
    if (text.size() != count)
        text.resize(count);
    QChar *out = text.data();
    for (qsizetype i = 0; i < count; ++i)
        out[i] = QLatin1Char(digits[i]);
}

} // namespace

namespace PackedRow {

// Gives what valueText gives for each value, but handles nulls, text and most whole numbers
// without a QVariant. The shortcuts must stay in step with valueText, or the same value would show
// differently depending on the path taken.
void texts(QByteArrayView packed, const QList<Field> &fields, QStringList &texts)
{
    texts.resize(fields.size());
    const auto *p = reinterpret_cast<const uchar *>(packed.data());
    const auto *end = p + packed.size();
    for (qsizetype f = 0; f < fields.size(); ++f) {
        QString &text = texts[f];
        const FieldType type = fields[f].type;
        // A short row still clears the remaining strings, which may hold the texts of the row read
        // before.
        if (p >= end) {
            setText(text, nullptr, 0);
            continue;
        }
        // The tag is only looked at: `p` must still point to it when a branch falls back to get,
        // which reads the tag itself. The shortcuts therefore advance a copy, `at`, and store it
        // once they have succeeded.
        const uchar tag = *p;
        if (tag == NullTag) {
            ++p;
            setText(text, nullptr, 0);
        } else if (tag == TextTag) {
            // Text shows as it is stored, whatever the field's type.
            const uchar *at = p + 1;
            const auto count = qsizetype(getVarint(at, end));
            setText(text, at, count);
            p = at + 2 * count;
        } else if (tag == IntegerTag && type != FieldType::Logical && type != FieldType::Date) {
            // A floating field shows a whole number through a double: exact below the limit.
            const uchar *at = p + 1;
            const qint64 number = getSigned(at, end);
            // In a Real field 1000000000000000 reaches the limit and goes through valueText, which
            // shows "1e+15"; 999999999999999 is written digit by digit. An Integer field shows all
            // digits at either size.
            if (isFloating(type) && std::fabs(double(number)) >= DigitsLimit) {
                text = valueText(get(p, end), type);
            } else {
                setNumber(text, number);
                p = at;
            }
        } else if (tag == WholeDoubleTag && isFloating(type)) {
            const uchar *at = p + 1;
            const qint64 number = getSigned(at, end);
            if (std::fabs(double(number)) >= DigitsLimit) {
                text = valueText(get(p, end), type);
            } else {
                setNumber(text, number);
                p = at;
            }
        } else {
            // Left for the general way: fractions, bools, dates, bytes, and numbers whose field
            // type shows them in another form, such as an integer in a Logical field.
            text = valueText(get(p, end), type);
        }
    }
}

// The direct path must produce the same bytes as put, since the readers cannot tell which one
// wrote a row.
void append(QByteArray &out, const QList<QVariant> &values)
{
    // Big tables are packed row by row: the common types are written straight into room made
    // once per row; a row holding anything else takes the general way.
    qsizetype room = 0;
    for (const QVariant &value : values) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Bool:
            // One tag and at most ten varint bytes. A double stored in full needs only nine, a
            // bool or null one.
            room += 11;
            break;
        case QMetaType::QString:
            room += 11 + 2 * static_cast<const QString *>(value.constData())->size();
            break;
        default:
            // Nothing has been written to `out` yet, so the whole row can start over through put,
            // including the values already measured.
            for (const QVariant &each : values)
                put(out, each);
            return;
        }
    }
    const qsizetype start = out.size();
    out.resize(start + room);
    // Taken after the resize, which may move the buffer.
    char *const base = out.data();
    char *p = base + start;
    const auto varint = [&p](quint64 number) {
        while (number >= 0x80) {
            *p++ = char(number | 0x80);
            number >>= 7;
        }
        *p++ = char(number);
    };
    const auto signedVarint
        = [&varint](qint64 number) { varint((quint64(number) << 1) ^ quint64(number >> 63)); };
    for (const QVariant &value : values) {
        switch (value.typeId()) {
        case QMetaType::LongLong:
            *p++ = char(IntegerTag);
            // The type was checked by the switch, so the stored number can be read in place
            // without a conversion.
            signedVarint(*static_cast<const qint64 *>(value.constData()));
            break;
        case QMetaType::Double: {
            const double number = *static_cast<const double *>(value.constData());
            if (number == std::trunc(number) && std::fabs(number) < WholeLimit
                && !(number == 0 && std::signbit(number))) {
                *p++ = char(WholeDoubleTag);
                signedVarint(qint64(number));
            } else {
                *p++ = char(DoubleTag);
                std::memcpy(p, &number, sizeof number);
                p += sizeof number;
            }
            break;
        }
        case QMetaType::Bool:
            *p++ = char(*static_cast<const bool *>(value.constData()) ? TrueTag : FalseTag);
            break;
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            *p++ = char(TextTag);
            varint(quint64(text.size()));
            std::memcpy(p, text.utf16(), size_t(text.size()) * 2);
            p += text.size() * 2;
            break;
        }
        // Only null arrives here; any other type has already left through put in the first loop.
        default:
            *p++ = char(NullTag);
            break;
        }
    }
    // Gives back the unused room. For the values 5 and null, 22 bytes were reserved and 3 are
    // kept: tag, varint 10, null tag.
    out.truncate(p - base);
}

// Walks from the start of the row, so the cost grows with `field`. To read several fields of one
// row, Reader or values passes over the bytes once.
QVariant value(QByteArrayView packed, int field)
{
    const auto *p = reinterpret_cast<const uchar *>(packed.data());
    const auto *end = p + packed.size();
    for (int i = 0; i < field && p < end; ++i)
        skip(p, end);
    return p < end ? get(p, end) : QVariant();
}

QList<QVariant> values(QByteArrayView packed)
{
    // Counted first, so that the list is made once and not grown value by value; the common
    // values are made in place, without a temporary to move and destroy.
    qsizetype count = 0;
    for (Reader reader(packed); !reader.atEnd(); ++count)
        reader.skip();
    QList<QVariant> result;
    result.reserve(count);
    const auto *p = reinterpret_cast<const uchar *>(packed.data());
    const auto *end = p + packed.size();
    while (p < end) {
        // The cases here step over the tag themselves; the default must not, because get expects
        // to find it.
        switch (*p) {
        case IntegerTag:
            ++p;
            result.emplaceBack(getSigned(p, end));
            break;
        case WholeDoubleTag:
            ++p;
            result.emplaceBack(double(getSigned(p, end)));
            break;
        case NullTag:
            ++p;
            result.emplaceBack();
            break;
        default:
            result.emplaceBack(get(p, end));
            break;
        }
    }
    return result;
}

// Reads the tag without a check, hence the need for atEnd() first; the same holds for nextIsNumber
// and skip.
QVariant Reader::next()
{
    return get(m_at, m_end);
}

// Looks at the tag without moving, so next or skip can still follow. It judges the stored value,
// not the field: digits stored as text give false.
bool Reader::nextIsNumber() const
{
    switch (*m_at) {
    case IntegerTag:
    case DoubleTag:
    case WholeDoubleTag:
    case FalseTag:
    case TrueTag:
    case DateTag:
        return true;
    default:
        return false;
    }
}

// The leading :: is needed to reach the free function; the plain name would find this method.
void Reader::skip()
{
    ::skip(m_at, m_end);
}

} // namespace PackedRow
