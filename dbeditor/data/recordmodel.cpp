// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/recordmodel.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"

// Shows the dataset's current record as a one-column table and asks the dataset for each value on
// demand, so no copy of the record is kept here. Dataset signals come in as model resets or
// dataChanged, and edits go out through setData to Dataset::setFieldText. A model row number is
// also the field's index in the dataset.
RecordModel::RecordModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecordModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    // Without this a dataset no longer shown would go on resetting the model, and binding the same
    // one twice would double its signals.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::rowsReset, this, &RecordModel::reset);
        connect(dataset, &Dataset::currentChanged, this, &RecordModel::reset);
        connect(dataset, &Dataset::rowChanged, this, [this](int row) {
            // recNo counts from 1 and `row` from 0, so row 4 matches recNo 5. The rowCount test
            // avoids building an index for row -1 when there are no fields.
            if (m_dataset && row == m_dataset->recNo() - 1 && rowCount() > 0)
                Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
        });
    }
    endResetModel();
}

void RecordModel::reset()
{
    beginResetModel();
    endResetModel();
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset ? 0 : m_dataset->fieldCount();
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataset || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // Without records there is no current one to read, so the field titles stand beside empty
    // values.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && m_dataset->recordCount() > 0)
        return m_dataset->fieldText(index.row());
    return {};
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical && section >= 0 && section < m_dataset->fieldCount())
        return m_dataset->fields().at(section).name;
    return orientation == Qt::Horizontal ? QVariant(QString()) : QVariant();
}

Qt::ItemFlags RecordModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_dataset && index.isValid() && !m_dataset->isReadOnly() && m_dataset->recordCount() > 0) {
        const FieldType type = m_dataset->fields().at(index.row()).type;
        if (type != FieldType::Blob && type != FieldType::AutoInc)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool RecordModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_dataset || role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    try {
        m_dataset->setFieldText(index.row(), value.toString());
        return true;
    } catch (const ToolkitError &error) {
        // The exception ends here instead of passing through the calling view; the view gets false
        // and listeners get the reason.
        Q_EMIT editFailed(error.message(), error.kind());
        return false;
    }
}
