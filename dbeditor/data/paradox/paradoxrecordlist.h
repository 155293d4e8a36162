// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

/// The raw records of a table in table order, with where each one sits in the file.
///
/// A gap buffer: inserting or removing next to the previous change costs nothing, so a bulk
/// group that deletes row after row at one place (or walks through the table) stays linear in
/// the number of rows instead of moving the whole tail on every change.
class ParadoxRecordList final
{
public:
    /// One record: its bytes and its file offset, or -1 while it exists only in memory.
    struct Record
    {
        QByteArray bytes;
        qint64 offset = -1;
    };

    /// The number of records.
    qsizetype size() const { return qsizetype(m_items.size()) - gapLength(); }
    /// The record at `pos` (0 <= pos < size()).
    const Record &at(qsizetype pos) const { return m_items[index(pos)]; }
    /// The record at `pos`, for changing it in place.
    Record &operator[](qsizetype pos) { return m_items[index(pos)]; }

    /// Appends `record` at the end.
    void append(Record record);
    /// Inserts `record` so that it stands at `pos` (0 <= pos <= size()).
    void insert(qsizetype pos, Record record);
    /// Removes the record at `pos`.
    void remove(qsizetype pos);
    /// Makes room for `count` records in all.
    void reserve(qsizetype count);

private:
    qsizetype gapLength() const { return m_gapEnd - m_gapStart; }
    std::size_t index(qsizetype pos) const
    {
        return std::size_t(pos < m_gapStart ? pos : pos + gapLength());
    }
    void moveGap(qsizetype pos);

    std::vector<Record> m_items;
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};
