// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resultmodel.h"

// Serves a list of `ResultRow` values to Qt views as a flat, read-only table. Changes to m_rows go
// together with the matching model signals, which is how views learn of them. Rows are appended,
// updated in place or cleared all together, so a row's index stays valid until clear().
ResultModel::ResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ResultRow::ColumnCount);
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    // An index outside the table gives an empty value instead of reaching at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows.at(index.row()).column(index.column());
    return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ResultRow::Number:
        return tr("序号");
    case ResultRow::Status:
        return tr("状态");
    case ResultRow::FileName:
        return tr("文件名");
    case ResultRow::Extension:
        return tr("扩展名");
    case ResultRow::Folder:
        return tr("路径");
    case ResultRow::Date:
        return tr("日期");
    case ResultRow::Remark:
        return tr("备注");
    default:
        return {};
    }
}

void ResultModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ResultModel::append(const ResultRow &row)
{
    // The new row's index is the old size: with 3 rows present it goes in at 3.
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    m_rows.append(row);
    endInsertRows();
}

void ResultModel::update(qsizetype index, const QString &status, const QString &remark)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].status = status;
    m_rows[index].remark = remark;
    // One signal spans columns 1 to 6, although only the two outer ones changed.
    Q_EMIT dataChanged(
        this->index(int(index), ResultRow::Status), this->index(int(index), ResultRow::Remark));
}
