// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "health/rowcheck.h"
#include "presentation/stdmodecatalogue.h"

/// The items' `StdMode`: a class the item class catalogue does not know, or none.
class StdModeCheck final : public RowCheck
{
public:
    /// `catalogue` must outlive the check.
    StdModeCheck(
        const QString &table, const Field &field, int index, const StdModeCatalogue &catalogue);

    QList<int> fields() const override { return {m_index}; }
    void check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out) override;

private:
    QString m_table;
    Field m_field;
    int m_index;
    const StdModeCatalogue &m_catalogue;
};
