// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxrecordlist.h"

#include <algorithm>
#include <iterator>

// Shifts only the records between the gap and `pos`, so the cost is the distance moved. With A, B,
// a gap of two, then C, moving to 1 puts B next to C. insert then fills the slot at m_gapStart,
// and remove takes the record at m_gapEnd.
void ParadoxRecordList::moveGap(qsizetype pos)
{
    auto begin = m_items.begin();
    if (gapLength() == 0) {
        // An empty gap can be placed anywhere without moving records.
        m_gapStart = m_gapEnd = pos;
    } else if (pos < m_gapStart) {
        // The records between pos and the gap move behind it.
        std::move_backward(begin + pos, begin + m_gapStart, begin + m_gapEnd);
        m_gapEnd -= m_gapStart - pos;
        m_gapStart = pos;
    } else if (pos > m_gapStart) {
        const qsizetype count = pos - m_gapStart;
        std::move(begin + m_gapEnd, begin + m_gapEnd + count, begin + m_gapStart);
        m_gapStart += count;
        m_gapEnd += count;
    }
}

void ParadoxRecordList::reserve(qsizetype count)
{
    const qsizetype wanted = count - size();
    if (wanted <= gapLength())
        return;
    // With the gap at the end, the slots added by resize simply extend it.
    moveGap(size());
    m_items.resize(std::size_t(count));
    m_gapEnd = count;
}

void ParadoxRecordList::append(Record record)
{
    insert(size(), std::move(record));
}

void ParadoxRecordList::insert(qsizetype pos, Record record)
{
    if (gapLength() == 0) {
        // Grow by half again (at least 16), which keeps appends amortised constant.
        const qsizetype count = size();
        moveGap(count);
        m_items.resize(std::size_t(count + std::max<qsizetype>(16, count / 2)));
        m_gapEnd = qsizetype(m_items.size());
    }
    moveGap(pos);
    m_items[std::size_t(m_gapStart)] = std::move(record);
    ++m_gapStart;
}

void ParadoxRecordList::remove(qsizetype pos)
{
    moveGap(pos);
    // Overwriting the slot frees the removed record's bytes now rather than when the slot is
    // reused.
    m_items[std::size_t(m_gapEnd)] = Record();
    ++m_gapEnd;
}
