// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/rowstore.h"

#include <algorithm>

namespace {
/// Below this much unused space, compacting costs more than it saves.
constexpr qint64 MinimumCompaction = 1 << 20;
} // namespace

// Keeps rows as runs of bytes in m_bytes, while m_entries alone gives their order, so inserting or
// removing a row moves entries and not row data. New bytes go at the end, and rows given up are
// counted in m_unused until compaction copies the live ones together.
void RowStore::clear()
{
    m_bytes.clear();
    m_entries.clear();
    m_unused = 0;
}

void RowStore::squeeze()
{
    m_bytes.squeeze();
    m_entries.shrink_to_fit();
}

RowStore::Entry RowStore::pack(const QList<QVariant> &values, qint64 key)
{
    // Room ahead for many rows, so that reading a big table moves the buffer a few times only.
    constexpr qsizetype Headroom = 1 << 14;
    // With 65536 bytes reserved and 50000 used, 15536 are spare, which is under 16384, so capacity
    // grows to 131072.
    if (m_bytes.capacity() - m_bytes.size() < Headroom)
        m_bytes.reserve(std::max<qsizetype>(2 * m_bytes.capacity(), 1 << 16));
    const qint64 offset = m_bytes.size();
    PackedRow::append(m_bytes, values);
    return {key, offset, m_bytes.size() - offset};
}

void RowStore::append(const QList<QVariant> &values, qint64 key)
{
    m_entries.push_back(pack(values, key));
}

void RowStore::insert(qsizetype pos, const Row &row)
{
    const Entry entry = pack(row.values, row.key);
    m_entries.insert(m_entries.begin() + pos, entry);
}

void RowStore::replace(qsizetype pos, const Row &row)
{
    // The old length must be counted before its entry is overwritten.
    m_unused += m_entries[std::size_t(pos)].length;
    m_entries[std::size_t(pos)] = pack(row.values, row.key);
    compactIfWasteful();
}

void RowStore::remove(qsizetype pos)
{
    m_unused += m_entries[std::size_t(pos)].length;
    m_entries.erase(m_entries.begin() + pos);
    compactIfWasteful();
}

void RowStore::shiftKeys(qsizetype pos, qint64 delta)
{
    for (auto it = m_entries.begin() + pos; it != m_entries.end(); ++it)
        it->key += delta;
}

Row RowStore::row(qsizetype pos) const
{
    return Row {PackedRow::values(packed(pos)), m_entries[std::size_t(pos)].key};
}

void RowStore::compactIfWasteful()
{
    // Both limits must be reached: 2 MiB unused stays in a 5 MiB buffer but is reclaimed from a 4
    // MiB one.
    if (m_unused < MinimumCompaction || m_unused * 2 < m_bytes.size())
        return;
    QByteArray bytes;
    bytes.reserve(m_bytes.size() - m_unused);
    for (Entry &entry : m_entries) {
        const qint64 offset = bytes.size();
        bytes.append(m_bytes.constData() + entry.offset, entry.length);
        // Changed only after the old offset has served to copy the row.
        entry.offset = offset;
    }
    m_bytes = std::move(bytes);
    m_unused = 0;
}
