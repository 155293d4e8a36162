// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/datasetitemrow.h"

#include "data/dataset.h"

DatasetItemRow::DatasetItemRow(const Dataset &active, QList<const Dataset *> others)
    : m_active(active)
    , m_others(std::move(others))
{
}

QString DatasetItemRow::text(const QString &name) const
{
    return m_active.fieldText(name);
}

bool DatasetItemRow::holdsGroupField(const QString &name) const
{
    // Position 0 does not count: a table whose first field had the name would not show the group.
    if (m_active.fieldIndex(name) > 0)
        return true;
    for (const Dataset *other : m_others) {
        if (other && other->fieldIndex(name) > 0)
            return true;
    }
    return false;
}
