// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"

#include <QDialog>

#include <array>

class DataGrid;
class QCheckBox;
class QSpinBox;
class SettingsStore;

/// The column-freezing dialog (`TForm6`, "锁定字段设置"): per grid and side a count of frozen
/// columns (`SpinEdit1` to `SpinEdit6`) and its lock (`CheckBox1` to `CheckBox6`), stored at once.
///
/// Each showing fills the boxes from the store with their signals blocked and limits the counts
/// to the grids' columns; activating the dialog again leaves what the user typed in place.
class FrozenColumnsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrozenColumnsDialog)
public:
    /// `grids` in the order of TableId (items, monsters, skills).
    FrozenColumnsDialog(
        SettingsStore &store, const std::array<DataGrid *, 3> &grids, QWidget *parent = nullptr);

    /// Fills the boxes (done by every showing). Throws ToolkitError when a setting cannot be read.
    void fill();

    /// `LockTable`: the lock of one side of one grid clicked; stores and applies it. Side 0 is
    /// left, 1 right.
    void LockTable(
        DataGrid *grid, QCheckBox *box, int side, const QString &prefix, QSpinBox *count);

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// One row of a group: a grid's side.
    struct Side
    {
        TableId table;
        bool left;
        QSpinBox *count = nullptr;
        QCheckBox *lock = nullptr;
    };

    const Side &sideOf(TableId table, bool left) const;
    void countLeft(const Side &side);

    SettingsStore &m_store;
    std::array<DataGrid *, 3> m_grids;
    std::array<Side, 6> m_sides;
};
