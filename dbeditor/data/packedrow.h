// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QVariant>

/// A row of values packed into a few bytes: a one-byte tag per value, then small whole numbers
/// (also whole doubles and dates) as variable-length integers, other doubles as their 8 bytes,
/// text as UTF-16 with its length. A table row of small numbers takes about two bytes a field
/// instead of a QVariant's sixteen-plus.
///
/// Unpacking gives the values back with their types: whole numbers as qint64, floating values as
/// double (bit for bit), text as QString, bytes as QByteArray, bool, QDate, and null as an invalid
/// QVariant. Other types are packed as their text.
namespace PackedRow {

/// Appends `values` packed to `out`.
void append(QByteArray &out, const QList<QVariant> &values);

/// The value of field `field` (0-based) of a packed row; null past its last value.
QVariant value(QByteArrayView packed, int field);

/// Every value of a packed row.
QList<QVariant> values(QByteArrayView packed);

/// The text of each of `fields` in a packed row, as valueText gives it, put into `texts` (one per
/// field; a field past the row's last value is empty). The strings of `texts` keep their room,
/// so reading row after row into one list makes no string for a number, null or short text.
void texts(QByteArrayView packed, const QList<Field> &fields, QStringList &texts);

/// Reads the values of a packed row one after the other.
class Reader final
{
public:
    /// Reads from byte `offset` of `packed`, which must be where a value starts.
    explicit Reader(QByteArrayView packed, qsizetype offset = 0)
        : m_begin(reinterpret_cast<const uchar *>(packed.data()))
        , m_at(m_begin + offset)
        , m_end(m_begin + packed.size())
    {
    }
    bool atEnd() const { return m_at >= m_end; }
    /// The next value (call only before atEnd()).
    QVariant next();
    /// True when the next value is a number (whole or not), a bool or a date.
    bool nextIsNumber() const;
    /// Passes over the next value without making it.
    void skip();
    /// Where the next value starts, in bytes from the start of the row.
    qsizetype offset() const { return m_at - m_begin; }

private:
    const uchar *m_begin;
    const uchar *m_at;
    const uchar *m_end;
};

} // namespace PackedRow
