// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/datasetmodel.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"

// Serves a dataset to Qt views by asking it for texts, headers and edit flags at each call; only
// the column count and the captions are kept here. Dataset signals drive the view: rowsReset
// rebuilds it, rowChanged repaints one row and its header. Edits go the other way through setData,
// which places the dataset's cursor first and turns a thrown ToolkitError into editFailed.
DatasetModel::DatasetModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void DatasetModel::setDataset(Dataset *dataset)
{
    beginResetModel();
    // Cuts every connection to the old dataset, lambdas included, since they use this model as
    // context. Otherwise its signals would go on resetting a model that shows another dataset.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_columns = dataset ? dataset->fieldCount() : 0;
    if (dataset) {
        connect(dataset, &Dataset::rowsReset, this, &DatasetModel::reset);
        connect(dataset, &Dataset::rowChanged, this, [this](int row) {
            // A signalled row outside the current count is dropped, as index() would give invalid
            // indexes for it.
            if (row >= 0 && row < rowCount()) {
                Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
                // The row's header marks a change not stored yet.
                Q_EMIT headerDataChanged(Qt::Vertical, row, row);
            }
        });
        // The QPointer is already null when destroyed arrives, so the disconnect above is skipped;
        // the call is still needed to zero the column count and reset the views.
        connect(dataset, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    endResetModel();
}

void DatasetModel::reset()
{
    beginResetModel();
    m_columns = m_dataset ? m_dataset->fieldCount() : 0;
    endResetModel();
}

void DatasetModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    if (m_columns > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() || !m_dataset ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataset || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_dataset->textAt(index.row(), index.column());
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_dataset && orientation == Qt::Vertical && role == Qt::ToolTipRole) {
        if (m_dataset->isPendingRow(section))
            return tr("新行，还没有保存");
        if (isUnstoredEdit(section))
            return tr("这一行的修改还没有保存（Esc 取消修改）");
        return {};
    }
    if (role != Qt::DisplayRole || !m_dataset)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) {
        if (m_dataset->isPendingRow(section))
            return QStringLiteral("*");
        return isUnstoredEdit(section) ? unstoredMark() + QString::number(section + 1)
                                       : QString::number(section + 1);
    }
    if (section < 0 || section >= m_columns)
        return {};
    if (section < m_captions.size() && !m_captions[section].isEmpty())
        return m_captions[section];
    return m_dataset->fields().at(section).name;
}

// The cursor counts from 1 and rows from 0: with recNo 5, only row 4 can match. The pending row is
// tested before this in headerData, so its own mark wins.
bool DatasetModel::isUnstoredEdit(int row) const
{
    return m_dataset->state() == Dataset::State::Edit && m_dataset->isModified()
        && row == m_dataset->recNo() - 1;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!m_dataset || !index.isValid() || m_dataset->isReadOnly())
        return f;
    const FieldType type = m_dataset->fields().at(index.column()).type;
    if (type != FieldType::Blob && type != FieldType::AutoInc)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_dataset || role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    try {
        // The move stays inside the try because leaving the old row may post it, and that can be
        // refused. It is skipped on the current row, so several cells of one row can be edited in
        // turn.
        if (m_dataset->recNo() != index.row() + 1)
            m_dataset->setRecNo(index.row() + 1);
        m_dataset->setFieldText(index.column(), value.toString());
        return true;
    } catch (const ToolkitError &error) {
        Q_EMIT editFailed(error.message(), error.kind());
        return false;
    }
}
