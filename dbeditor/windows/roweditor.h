// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"
#include "shell/rowbuffer.h"
#include "windows/roweditorhost.h"
#include "windows/rowmenu.h"

#include <QObject>

#include <array>
#include <functional>

class DataGrid;
class DataModule;
class EditHistory;
class QAction;
class QWidget;

/// The main window's row editing: the item sorting (`Button5`), the row menus of the three
/// grids with their row buffers, and undo and redo of the changes made since each table was
/// loaded. The rules live in ItemRenumbering, RowCommands and EditHistory; this wires them to
/// the window, reports through the Prompt seam and keeps the window still while rows are
/// walked: while busy, nothing else can load, switch or close the tables.
class RowEditor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowEditor)
public:
    /// `window` owns the row editing and is the parent of its boxes.
    RowEditor(RowEditorHost host, DataModule &data, const EditorState &state, QWidget *window);
    ~RowEditor() override;

    /// True while a renumbering walks the rows (events still get through).
    bool busy() const { return m_busy; }

    /// Every caption the sort button shows while work waits.
    static QStringList waitingCaptions();
    /// "物品排序": renumbers every item, filters and search lifted for the walk and put back.
    void sortItems();

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

    /// Enables undo and redo for the table of the page shown.
    void updateActions();

private:
    EditHistory *history(TableId table) const { return m_histories[int(table)]; }
    /// `PXA`: the sort button disabled with the caption of the work that waits ("正在排序请稍后..",
    /// "正在粘贴请稍后..", ...), the window held still.
    void PXA(const QString &what);
    /// "正在%1请稍后.." for the work `what` ("排序", "粘贴", ...).
    static QString waitingCaption(const QString &what);
    /// `PXB`: the window and the sort button back; with `notify` the notice "排序完成！".
    void PXB(bool notify);
    /// `RowToText`: the grid's current row as the row text: each column's value in the grid's
    /// column order, each followed by ",".
    QString RowToText(DataGrid *grid) const;
    /// Runs a row menu command of `table`'s page.
    void run(TableId table, RowMenu::Command command);
    /// Undoes or redoes the last change of the table of the page shown.
    void undo();
    void redo();
    void followDatasets();
    void setBusy(bool busy);
    void refuse(const QString &what, const QString &reason);
    /// Runs `work`; a refusal is told as `what` failed, with the table left as stored.
    bool attempt(const QString &what, const std::function<void()> &work);

    RowEditorHost m_host;
    DataModule &m_data;
    const EditorState &m_state;
    QWidget *m_window;
    std::array<RowMenu *, 3> m_menus {};
    std::array<EditHistory *, 3> m_histories {};
    std::array<RowBuffer, 3> m_buffers;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    bool m_busy = false;
};
