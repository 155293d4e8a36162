// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTableView>

/// A view laid over the left or right edge of a grid that shows the grid's frozen columns, as in
/// Qt's frozen-column example: it shares the grid's model and selection and scrolls with it
/// vertically, never sideways. It takes no keyboard focus of its own (the grid is its focus proxy),
/// so keys always reach the grid, which hands it the edits of the cells it covers.
class FrozenColumnView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrozenColumnView)
public:
    /// Creates the overlay as a hidden child of `grid`, looking like it; call after the grid has
    /// its model, fonts and header settings.
    explicit FrozenColumnView(QTableView *grid);

    /// Shows `columns` (logical indices, in this order) at the grid's widths and hides the rest.
    void showColumns(const QList<int> &columns);
    const QList<int> &shownColumns() const { return m_columns; }
    bool showsColumn(int column) const { return m_columns.contains(column); }
    /// The width the shown columns take together.
    int columnsWidth() const;

    /// Opens an editor on `index` for the grid, whose own editor would lie under this overlay.
    bool editCell(const QModelIndex &index, EditTrigger trigger, QEvent *event);

Q_SIGNALS:
    /// An editor of this overlay closed; the grid decides where to go next from `hint`.
    void editorClosed(QAbstractItemDelegate::EndEditHint hint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QTableView *m_grid;
    QList<int> m_columns;
    bool m_arranging = false;
};
