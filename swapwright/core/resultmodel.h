// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/resultrow.h"

#include <QAbstractTableModel>
#include <QList>

/// The result list: one row per `ResultRow`, its seven columns in order, read-only.
class ResultModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultModel)
public:
    explicit ResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Empties the list.
    void clear();
    /// Appends a row at the end.
    void append(const ResultRow &row);
    /// Sets the status and remark of row `index`; out-of-range indexes are ignored.
    void update(qsizetype index, const QString &status, const QString &remark);
    /// Row `index`.
    const ResultRow &row(qsizetype index) const { return m_rows.at(index); }
    /// All rows.
    const QList<ResultRow> &rows() const { return m_rows; }

private:
    QList<ResultRow> m_rows;
};
