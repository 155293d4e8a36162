// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/itemrenumbering.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/storagemessages.h"
#include "presentation/liftedfilters.h"

#include <QScopeGuard>

// Writes each row's zero-based position into one field as a single bulk group. `run` checks the
// table, stores an open edit, lifts the filters and opens the group; `RenumberItems` then walks
// the rows, relying on that order.
ItemRenumbering::ItemRenumbering(Dataset &dataset, Progress progress)
    : m_dataset(dataset)
    , m_progress(std::move(progress))
{
}

qint64 ItemRenumbering::run(const QString &fieldName)
{
    m_dataset.ensureWritable();
    if (m_dataset.fieldIndex(fieldName) < 0)
        throw ToolkitError(StorageMessages::noField(m_dataset.tableName(), fieldName),
            ToolkitError::Kind::Missing);
    // An edit still open is the user's own change: stored before the walk, or refused.
    if (m_dataset.state() != Dataset::State::Browse)
        m_dataset.post();
    if (m_suspended)
        m_dataset.disableControls();
    const auto resume = qScopeGuard([this] {
        if (m_suspended)
            m_dataset.enableControls();
    });
    LiftedFilters lifted(m_dataset);
    m_dataset.beginBulk();
    try {
        RenumberItems(fieldName);
    } catch (...) {
        m_dataset.cancelBulk();
        throw;
    }
    // A failed end reads the table again, as stored before the group.
    m_dataset.endBulk();
    const qint64 rows = m_dataset.recordCount();
    lifted.restore();
    m_dataset.first();
    return rows;
}

void ItemRenumbering::RenumberItems(const QString &fieldName)
{
    const int field = m_dataset.fieldIndex(fieldName);
    if (field < 0)
        throw ToolkitError(StorageMessages::noField(m_dataset.tableName(), fieldName),
            ToolkitError::Kind::Missing);
    const int count = m_dataset.recordCount();
    for (int k = 0; k < count; ++k) {
        const QString number = QString::number(k);
        if (m_dataset.textAt(k, field) != number) {
            m_dataset.setRecNo(k + 1);
            m_dataset.setFieldText(field, number);
            m_dataset.post();
        }
        if (m_progress)
            m_progress(k + 1, count);
    }
    m_dataset.first();
}
