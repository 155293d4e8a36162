// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "presentation/gridcelltext.h"
#include "presentation/gridcellwriter.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>

#include <QTableView>
#include <optional>

class Dataset;
class DatasetModel;
class FrozenColumnView;
class QAction;
class QLabel;

/// The table grid of a main-window page: a dataset's rows through a DatasetModel it owns, with
/// the view's current row and the dataset's cursor kept in step both ways.
///
/// Cell cut, copy, paste, delete and select all work through the system clipboard and the
/// dataset; leading and trailing columns can be frozen. No exception from the dataset leaves a
/// handler of the grid: every error is emitted as `failed`. GUI thread only.
class DataGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataGrid)
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    /// Binds the grid to `dataset` (nullptr unbinds); the grid does not own it.
    void setDataset(Dataset *dataset);
    Dataset *dataset() const;
    DatasetModel *model() const { return m_model; }

    /// Enter moves to the next cell (the next row's first cell after the last column).
    void setEnterMovesToNextCell(bool on) { m_enterMovesNext = on; }
    /// The Down key on the last row appends a blank row to the dataset.
    bool appendAllowed() const { return m_appendAllowed; }
    void setAppendAllowed(bool allowed) { m_appendAllowed = allowed; }

    /// Keeps the first `left` and the last `right` visible columns (in display order) in view
    /// while the others scroll sideways; 0 frees a side. Counts beyond the columns are cut.
    void setFrozenColumns(int left, int right);
    void setLeftFrozenColumns(int left) { setFrozenColumns(left, m_frozenRight); }
    void setRightFrozenColumns(int right) { setFrozenColumns(m_frozenLeft, right); }
    int leftFrozenColumns() const { return m_frozenLeft; }
    int rightFrozenColumns() const { return m_frozenRight; }
    /// The views that draw the frozen columns over the grid (left, then right). A column's
    /// delegate is set on each of them as well, one delegate per view as Qt requires.
    QList<QTableView *> frozenViews() const;
    /// Where the cell of `index` is seen, in the viewport's coordinates: over a frozen column,
    /// where its overlay draws it.
    QRect shownCellRect(const QModelIndex &index) const;

    /// Widens the columns to their titles and the values of the rows in view (see
    /// ColumnWidthPolicy); `growOnly` keeps every column at least as wide as it is. Columns
    /// the user resized keep their width either way.
    void fitColumns(bool growOnly);

    using QTableView::edit;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

public Q_SLOTS:
    /// Puts the selected cells (the current one when none is selected) on the clipboard as lines
    /// of tab-separated texts, in display order.
    void copyCells();
    /// Copies, then blanks the cells. Returns false when the dataset refused the change.
    bool cutCells();
    /// Writes the clipboard's lines and tab-separated texts into the cells from the current cell
    /// on, right and down; what falls outside the grid is dropped. A row whose texts do not all
    /// fit is left as it was and the paste stops there. Returns false when something was refused.
    bool pasteCells();
    /// Blanks the selected cells (the current one when none is selected); false when refused.
    bool deleteCells();
    void selectAllCells();

Q_SIGNALS:
    /// A column title was clicked; `fieldName` is the field shown in that column.
    void titleClicked(int column, const QString &fieldName);
    /// A cell was clicked; the dataset is already on that row.
    void cellClicked(int row, int column);
    /// A key was released while the grid had the focus.
    void keyReleased(int key);
    /// The dataset refused a move or a change. Edits refused in a cell editor arrive without
    /// their kind and are reported as General.
    void failed(const QString &message, ToolkitError::Kind kind);
    /// The user tried to change a cell of a read-only table; `reason` says why it cannot be.
    void readOnlyEditTried(const QString &reason);
    /// The row menu was asked for, by a right click on any cell, frozen columns included, or by
    /// the menu key or Shift+F10; it opens at `globalPos`.
    void rowMenuRequested(const QPoint &globalPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void updateGeometries() override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

protected Q_SLOTS:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    /// The built-in cell edit actions, each with its standard shortcut, in the order of m_actions.
    enum class EditAction { Cut, Copy, Paste, Delete, SelectAll };

    struct RefusedEdit
    {
        QPersistentModelIndex cell;
        QString text;
    };

    void createActions();
    void reopenEditor(const RefusedEdit &refused);
    void connectHeader(QHeaderView *header);
    void report(const QString &message, ToolkitError::Kind kind);
    /// Asks for the row menu where `event` happened in `view` (this grid or a frozen view).
    void requestRowMenu(QContextMenuEvent *event, QTableView *view);

    void onDatasetCurrentChanged();
    void syncViewToDataset(bool keepSelection = false);
    void afterEditorClosed(QAbstractItemDelegate::EndEditHint hint);
    void moveToNextCell();
    void commitOpenEditor();
    void updatePositionPanel();
    /// Fits the columns to the rows in view once the events now pending are through.
    void scheduleGrow();
    void fitRowHeaderAndCounter();

    QList<int> visibleColumns() const;
    QList<GridCellText> selectedCells() const;
    bool isWritable(int column) const;
    /// Writes the texts into the cells the user may edit, as one bulk group (GridCellWriter).
    bool writeCells(QList<GridCellText> cells, GridCellWriter::LastRow lastRow);

    void refreshFrozenColumns();
    void placeFrozenViews();
    FrozenColumnView *frozenViewFor(int column) const;

    DatasetModel *m_model;
    QPointer<Dataset> m_dataset;
    FrozenColumnView *m_leftView = nullptr;
    FrozenColumnView *m_rightView = nullptr;
    QLabel *m_positionPanel = nullptr;
    QList<QAction *> m_actions;

    int m_frozenLeft = 0;
    int m_frozenRight = 0;
    bool m_enterMovesNext = false;
    bool m_appendAllowed = true;
    /// Above 0 while the grid itself moves the view or the dataset, so neither follows back.
    int m_syncing = 0;
    int m_lastColumn = 0;
    /// Above 0 while the grid sets column widths itself.
    int m_fitting = 0;
    bool m_growPending = false;
    /// The text the dataset just refused from the cell editor.
    std::optional<RefusedEdit> m_refused;
    /// Columns the user resized by hand (logical indices); fitting leaves them alone.
    QSet<int> m_userSized;
};
