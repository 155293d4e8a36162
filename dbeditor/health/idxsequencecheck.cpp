// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/idxsequencecheck.h"

#include "health/healthkinds.h"

#include <QCoreApplication>

namespace {
// Follows Idx from row to row and appends at most one finding for each. The check parses the
// value, then looks it up among the values already met, and only a new value is compared with the
// row before. Rows must come in file order from position 1, since both memories carry over between
// calls.
QString tr(const char *text)
{
    return QCoreApplication::translate("IdxSequenceCheck", text);
}
} // namespace

IdxSequenceCheck::IdxSequenceCheck(
    const QString &table, const Field &field, int index, bool repeat, bool order)
    : m_table(table)
    , m_field(field)
    , m_index(index)
    , m_repeat(repeat)
    , m_order(order)
{
}

void IdxSequenceCheck::check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out)
{
    const QString text = valueText(row.at(m_index), m_field.type);
    bool ok = false;
    const qint64 idx = text.trimmed().toLongLong(&ok);
    const std::optional<qint64> previous = m_previous;
    const bool first = position == 1;
    // Updated before any return, so the next row is measured against this one even if this one is
    // reported: 0, 1, 5, 6 gives a single finding, at 5.
    m_previous = ok ? std::optional<qint64>(idx) : std::nullopt;
    const auto finding = [&](const char16_t *kind, const QString &message) {
        out.append({QString::fromUtf16(kind), m_table, position, m_field.name, text, message});
    };
    if (!ok) {
        if (m_order)
            finding(HealthKinds::idxOrder, text.isEmpty() ? tr("Idx 为空") : tr("Idx 不是整数"));
        return;
    }
    // A repeat ends here without an order finding, and the stored row is not replaced, so a third
    // copy also names the first.
    const auto seen = m_firstRow.constFind(idx);
    if (seen != m_firstRow.cend()) {
        if (m_repeat)
            finding(HealthKinds::idxRepeat, tr("与第 %1 行的 Idx 相同").arg(*seen));
        return;
    }
    m_firstRow.insert(idx, position);
    if (!m_order)
        return;
    if (first && idx != 0)
        finding(HealthKinds::idxOrder, tr("第一行的 Idx 应为 0"));
    else if (!first && previous && idx != *previous + 1)
        finding(HealthKinds::idxOrder,
            tr("上一行的 Idx 是 %1，这一行应为 %2").arg(*previous).arg(*previous + 1));
}
