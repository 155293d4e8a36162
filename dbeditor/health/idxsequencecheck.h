// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "health/rowcheck.h"

#include <QHash>

#include <optional>

/// The items' `Idx`, which the editor numbers 0, 1, 2, ... in file order: a value an earlier
/// row holds (idx-repeat), and a value that does not follow the row before it (idx-order; the
/// first row holds 0). A break in the sequence is reported once, at the row where it starts.
class IdxSequenceCheck final : public RowCheck
{
public:
    IdxSequenceCheck(const QString &table, const Field &field, int index, bool repeat, bool order);

    QList<int> fields() const override { return {m_index}; }
    void check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out) override;

private:
    QString m_table;
    Field m_field;
    int m_index;
    bool m_repeat;
    bool m_order;
    /// The Idx of the row before; none before the first row or after a row without a number.
    std::optional<qint64> m_previous;
    QHash<qint64, qint64> m_firstRow;
};
