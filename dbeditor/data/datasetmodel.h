// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class Dataset;

/// Shows a dataset's visible rows in a grid: the fields' texts, editing through the dataset.
/// The dataset stays the one place of truth; this model holds no values of its own.
class DatasetModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatasetModel)
public:
    explicit DatasetModel(QObject *parent = nullptr);

    /// Binds the model to `dataset` (nullptr unbinds); the model does not own it.
    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }

    /// The row header's mark of an edited row whose change is not stored yet.
    static QString unstoredMark() { return QStringLiteral("✎"); }

    /// Column titles by position; columns without one show their field name.
    void setCaptions(const QStringList &captions);
    QStringList captions() const { return m_captions; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// Moves the dataset to the row and sets the field; the row is posted when the cursor
    /// leaves it. A value that does not fit raises `editFailed` and changes nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    /// An edit was refused by the dataset or its storage; `kind` is a ToolkitError::Kind.
    void editFailed(const QString &message, ToolkitError::Kind kind);

private:
    void reset();
    bool isUnstoredEdit(int row) const;

    QPointer<Dataset> m_dataset;
    QStringList m_captions;
    int m_columns = 0;
};
