// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "data/rowvalues.h"

#include <QByteArray>
#include <QList>

#include <vector>

/// The rows of an open table, packed (PackedRow) into one buffer with each row's storage key, so
/// that a big table costs a few bytes a field; values are made only when asked for.
///
/// A changed row is packed again at the end of the buffer; the space it leaves is reclaimed once
/// it adds up to half the buffer, so edits stay cheap and the buffer stays small.
class RowStore final
{
public:
    qsizetype size() const { return qsizetype(m_entries.size()); }
    void clear();
    /// Gives back the room kept for growth (after reading a whole table).
    void squeeze();

    /// Adds a row at the end.
    void append(const QList<QVariant> &values, qint64 key);
    /// Inserts `row` so that it stands at `pos`.
    void insert(qsizetype pos, const Row &row);
    /// Replaces the values and key of the row at `pos`.
    void replace(qsizetype pos, const Row &row);
    void remove(qsizetype pos);
    /// The storage key of the row at `pos`.
    qint64 key(qsizetype pos) const { return m_entries[std::size_t(pos)].key; }
    /// Adds `delta` to the keys of the rows from `pos` on (after the storage moved them).
    void shiftKeys(qsizetype pos, qint64 delta);

    /// The row at `pos`, unpacked.
    Row row(qsizetype pos) const;
    /// One value of the row at `pos`.
    QVariant value(qsizetype pos, int field) const { return PackedRow::value(packed(pos), field); }
    /// The texts of the row at `pos` for `fields` into `texts` (see PackedRow::texts).
    void texts(qsizetype pos, const QList<Field> &fields, QStringList &texts) const
    {
        PackedRow::texts(packed(pos), fields, texts);
    }
    /// The row at `pos` for reading values; valid until the store changes.
    RowValues values(qsizetype pos) const { return RowValues(packed(pos)); }

private:
    struct Entry
    {
        qint64 key = 0;
        qint64 offset = 0;
        qint64 length = 0;
    };

    QByteArrayView packed(qsizetype pos) const
    {
        const Entry &entry = m_entries[std::size_t(pos)];
        return QByteArrayView(m_bytes.constData() + entry.offset, entry.length);
    }
    Entry pack(const QList<QVariant> &values, qint64 key);
    void compactIfWasteful();

    QByteArray m_bytes;
    std::vector<Entry> m_entries;
    qint64 m_unused = 0; ///< bytes of rows replaced or removed
};
