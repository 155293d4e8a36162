// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resultmodel.h"

// Presents the result rows to Qt views as a flat table and remembers which ticks the user took
// away. `m_rows` and `m_unticked` run in parallel, so whatever adds or removes rows must change
// both. Whether a row has a tick at all is not stored: `hasTick` works it out from the row at each
// query, and `data`, `flags`, `setData` and `tickedFiles` all depend on that answer.
ResultModel::ResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children; the parent of the rows
    // themselves is the invalid index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ResultRow::AllColumnCount);
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    // Also turns away indexes of another model or out of range, so the unguarded lookups below
    // stay within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows.at(index.row()).column(index.column());
    // A cell without a tick falls through to an empty value, for which views draw no check box.
    if (role == Qt::CheckStateRole && index.column() == ResultRow::Number && hasTick(index.row()))
        return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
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
    case ResultRow::Matches:
        return tr("匹配数");
    case ResultRow::Encoding:
        return tr("编码");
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
    m_unticked.clear();
    endResetModel();
}

void ResultModel::append(const ResultRow &row)
{
    const int at = int(m_rows.size());
    // Views must hear of the new row before the list grows. With 3 rows present, `at` is 3, both
    // first and last of the inserted range.
    beginInsertRows({}, at, at);
    m_rows.append(row);
    // False means ticked, so a new row starts out ticked as soon as it has a tick.
    m_unticked.append(false);
    endInsertRows();
}

void ResultModel::update(qsizetype index, const QString &status, const QString &remark)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].status = status;
    m_rows[index].remark = remark;
    // One range from Status to Remark covers both changed cells. `this->index` is needed because
    // the parameter hides the method.
    Q_EMIT dataChanged(
        this->index(int(index), ResultRow::Status), this->index(int(index), ResultRow::Remark));
}

Qt::ItemFlags ResultModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags out = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ResultRow::Number && hasTick(index.row()))
        out |= Qt::ItemIsUserCheckable;
    return out;
}

bool ResultModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != ResultRow::Number
        || !hasTick(index.row()))
        return false;
    // Stored the other way round: only Checked gives false, so a partly checked value counts as
    // unticked.
    m_unticked[index.row()] = value.value<Qt::CheckState>() != Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void ResultModel::setTickable(bool tickable)
{
    // Offering ticks a second time must not reset those the user took away.
    if (tickable == m_tickable)
        return;
    m_tickable = tickable;
    m_unticked.fill(false);
    // In an empty list the last row would be -1, which gives no valid index.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, ResultRow::Number), index(rowCount() - 1, ResultRow::Number));
}

bool ResultModel::hasTick(qsizetype index) const
{
    if (!m_tickable || index < 0 || index >= m_rows.size())
        return false;
    const ResultRow &row = m_rows.at(index);
    // Rows made by `ResultRow::note` have no path, so they get no tick whatever their status.
    return !row.path.isEmpty() && row.status == m_doneText;
}

bool ResultModel::isTicked(qsizetype index) const
{
    // `hasTick` comes first because it checks the range that `at` relies on.
    return hasTick(index) && !m_unticked.at(index);
}

QList<NativePath> ResultModel::tickedFiles() const
{
    QList<NativePath> out;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (isTicked(i))
            out.append(m_rows.at(i).path);
    }
    return out;
}
