// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/resultrow.h"

#include <QAbstractTableModel>
#include <QList>

/// The result list: one row per `ResultRow`, its seven columns in order, then the number of
/// occurrences and the encoding; read-only but for the ticks. Once ticks are offered, each row of
/// a file found ("完成") has a tick in its first column, ticked at first: the files a replace
/// started from the list rewrites.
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
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// Offers ticks for the rows of files found, all ticked (or takes them away).
    void setTickable(bool tickable);
    bool isTickable() const { return m_tickable; }
    /// Whether row `index` has a tick.
    bool hasTick(qsizetype index) const;
    /// Whether row `index` is ticked.
    bool isTicked(qsizetype index) const;
    /// The files of the ticked rows, in list order.
    QList<NativePath> tickedFiles() const;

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
    QList<bool> m_unticked; // per row: the user took its tick away
    const QString m_doneText = ResultRow::done();
    bool m_tickable = false;
};
