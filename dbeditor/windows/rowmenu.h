// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"

#include <QMenu>

#include <array>

class DataGrid;

/// The row commands' pop-up menu of one table grid (`PopupMenu1` to `PopupMenu3`, items `ST1`..,
/// `MON1`.., `Mag1`..). It only tells which command was chosen; copy, cut and delete are enabled
/// when the grid's dataset has rows, paste and append data from the page's first copy or cut on.
class RowMenu final : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowMenu)
public:
    enum class Command { Copy, Cut, Paste, AppendData, Delete, InsertBlank, AppendBlank };

    /// Opens where `grid` asks for its row menu (a right click, the menu key, Shift+F10).
    RowMenu(TableId table, DataGrid *grid);

    /// Paste and append data become usable (a row was copied or cut on this page).
    void enablePaste();

Q_SIGNALS:
    void chosen(RowMenu::Command command);

private:
    QAction *action(Command command) const { return m_actions[std::size_t(command)]; }
    void updateEnabled();

    DataGrid *m_grid;
    std::array<QAction *, 7> m_actions {};
};
