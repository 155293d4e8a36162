// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class Dataset;
class QListWidget;
class QTableView;
class RecordModel;

/// The upper area of the item side panel: the item's description as text lines (`ListBox1`), or
/// the current item row as an editable vertical record view (`DBVertGridEh1`).
class ItemInfoPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemInfoPanel)
public:
    explicit ItemInfoPanel(QWidget *parent = nullptr);

    /// 0 shows the text lines, 1 the record view bound to `dataset`; other modes change nothing.
    void setMode(int mode, Dataset *dataset);
    /// The record view, when shown, follows the item table the page now shows.
    void followDataset(Dataset *dataset);
    void setLines(const QStringList &lines);
    QStringList lines() const;
    /// The size the description list needs to show `lines` lines of `characters` Chinese
    /// characters whole, measured in its own font and style.
    QSize sizeForLines(int lines, int characters) const;

private:
    QListWidget *m_text = nullptr;
    QTableView *m_record = nullptr;
    RecordModel *m_model = nullptr;
};
