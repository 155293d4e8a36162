// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/rowcommands.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/storagemessages.h"
#include "presentation/liftedfilters.h"

#include <QScopeGuard>

#include <optional>
#include <utility>

// Runs cut, delete and paste on a dataset as bulk groups, and starts blank rows outside any group.
// The storing commands hand their change to inGroup, which adds the renumbering when m_renumber is
// set and cancels the group if either throws. The dataset is held by reference and must outlive
// this object.
RowCommands::RowCommands(Dataset &dataset, bool renumber, ItemRenumbering::Progress progress)
    : m_dataset(dataset)
    , m_renumber(renumber)
    , m_progress(std::move(progress))
{
}

template<typename Change>
void RowCommands::inGroup(Change &&change)
{
    m_dataset.ensureWritable();
    if (m_renumber && m_dataset.fieldIndex(ItemRenumbering::IndexField) < 0)
        throw ToolkitError(
            StorageMessages::noField(m_dataset.tableName(), ItemRenumbering::IndexField),
            ToolkitError::Kind::Missing);
    m_dataset.disableControls();
    const auto resume = qScopeGuard([this] { m_dataset.enableControls(); });
    m_dataset.beginBulk();
    std::optional<LiftedFilters> lifted;
    try {
        change();
        if (m_renumber) {
            lifted.emplace(m_dataset);
            ItemRenumbering(m_dataset, m_progress).RenumberItems(ItemRenumbering::IndexField);
        }
    } catch (...) {
        m_dataset.cancelBulk();
        throw;
    }
    m_dataset.endBulk();
    if (lifted)
        lifted->restore();
}

RowBuffer RowCommands::cut()
{
    m_dataset.ensureWritable();
    RowBuffer buffer = RowBuffer::ofCurrentRow(m_dataset);
    if (buffer.isEmpty())
        return buffer;
    // Cutting a row never renumbers.
    const bool renumber = std::exchange(m_renumber, false);
    // Puts the flag back even when the removal throws, so later commands still renumber.
    const auto back = qScopeGuard([this, renumber] { m_renumber = renumber; });
    inGroup([this] { m_dataset.remove(); });
    return buffer;
}

void RowCommands::deleteRow()
{
    if (m_dataset.recordCount() == 0)
        return;
    // Taken before the removal. Deleting row 3 of 5 goes back to 3, now the row that followed;
    // deleting row 5 of 5 leaves four rows, so 5 is not set.
    const int recNo = m_dataset.recNo();
    inGroup([this] { m_dataset.remove(); });
    // A position that no longer exists leaves the cursor where it is.
    if (recNo > 1 && recNo <= m_dataset.recordCount())
        m_dataset.setRecNo(recNo);
}

void RowCommands::YJSJ_BDE(const RowBuffer &buffer, bool append, bool goToLast)
{
    if (buffer.isEmpty())
        return;
    m_dataset.ensureWritable();
    // Every value is converted before a row is started, so a bad one leaves nothing open.
    const QList<QVariant> values = buffer.valuesFor(m_dataset.fields(), m_dataset.tableName());
    // An open edit is stored before the group begins, so it does not become part of the paste.
    if (m_dataset.state() != Dataset::State::Browse)
        m_dataset.post();
    // Read after that post, so it is the position from which the new row is started.
    const int recNo = m_dataset.recNo();
    inGroup([&] {
        if (append)
            m_dataset.append();
        else
            m_dataset.insert();
        m_dataset.setValues(values);
        m_dataset.post();
    });
    if (goToLast)
        m_dataset.last();
    else if (recNo >= 1)
        m_dataset.setRecNo(recNo);
}

void RowCommands::insertBlank(bool append)
{
    m_dataset.ensureWritable();
    // The number counts every stored row, not only those the filters let through.
    const qint64 number = qint64(m_dataset.storedRowCount()) + 1;
    if (append)
        m_dataset.append();
    else
        m_dataset.insert();
    // The row is not posted here, so the number is only a starting value in the open edit: with
    // 120 stored rows it is 121.
    if (m_renumber && m_dataset.fieldCount() > 0)
        m_dataset.setFieldText(0, QString::number(number));
}
