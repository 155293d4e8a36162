// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "common/toolkiterror.h"
#include "data/dataset.h"

/// The current row of a dataset turned on its side: one row per field, the field names as row
/// titles and the values in one editable column, for the vertical record view.
class RecordModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordModel)
public:
    explicit RecordModel(QObject *parent = nullptr);

    /// Binds the model to `dataset` (null unbinds); the model does not own it.
    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    /// An edit was refused: the message and the ToolkitError kind.
    void editFailed(const QString &message, ToolkitError::Kind kind);

private:
    void reset();

    QPointer<Dataset> m_dataset;
};
