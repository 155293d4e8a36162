// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/frozencolumnview.h"

#include "widgets/rowhighlight.h"

#include <QHeaderView>
#include <QScrollBar>

// Keeps a second table view in step with the grid beneath it. Model and selection model are
// shared, the vertical scroll bars drive each other, and a column resized here passes its width to
// the grid. `showColumns()` chooses and orders the columns, with `m_arranging` set so that its own
// resizing is not passed back. When an editor closes, the next move is left to the grid through
// `editorClosed`. Looks and row heights are copied once, at construction, so later changes to the
// grid's settings do not arrive by themselves.
FrozenColumnView::FrozenColumnView(QTableView *grid)
    : QTableView(grid)
    , m_grid(grid)
{
    setModel(grid->model());
    // Has to follow `setModel()`, which installs a fresh selection model of its own.
    setSelectionModel(grid->selectionModel());
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(grid);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(grid->verticalScrollMode());
    setSelectionBehavior(grid->selectionBehavior());
    setSelectionMode(grid->selectionMode());
    setEditTriggers(grid->editTriggers());
    setMouseTracking(grid->hasMouseTracking());
    setWordWrap(grid->wordWrap());
    setFont(grid->font());

    verticalHeader()->hide();
    // Rows line up with the grid only while both use the same height, so it is fixed here and
    // taken from the grid.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(grid->verticalHeader()->defaultSectionSize());
    QHeaderView *header = horizontalHeader();
    QHeaderView *gridHeader = grid->horizontalHeader();
    header->setFont(gridHeader->font());
    header->setMinimumHeight(gridHeader->minimumHeight());
    header->setMaximumHeight(gridHeader->maximumHeight());
    header->setHighlightSections(false);
    header->setDefaultAlignment(gridHeader->defaultAlignment());
    // A title click picks a search field; it must not select the column and move the cursor.
    disconnect(header, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(header, &QHeaderView::sectionEntered, this, nullptr);

    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_arranging && m_columns.contains(column))
            m_grid->setColumnWidth(column, size);
    });
    // The two links do not loop: `valueChanged` fires only when the value really changes, so the
    // echo ends at once.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, grid->verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(grid->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue);
    hide();
}

void FrozenColumnView::showColumns(const QList<int> &columns)
{
    m_columns = columns;
    // Showing a hidden column brings back its old width; that is not the user resizing it.
    m_arranging = true;
    QHeaderView *header = horizontalHeader();
    const int count = model() ? model()->columnCount() : 0;
    for (int column = 0; column < count; ++column)
        setColumnHidden(column, !columns.contains(column));
    for (int i = 0; i < columns.size(); ++i) {
        // Each column moves from its present place to place `i`. With five columns and {4, 2}, the
        // order becomes 4,0,1,2,3 and then 4,2,0,1,3; columns already placed stay put because
        // later ones come from further right.
        header->moveSection(header->visualIndex(columns[i]), i);
        setColumnWidth(columns[i], m_grid->columnWidth(columns[i]));
    }
    m_arranging = false;
}

int FrozenColumnView::columnsWidth() const
{
    int width = 0;
    for (int column : m_columns)
        width += columnWidth(column);
    return width;
}

// Qt's three-argument `edit()` is protected; this lets the grid call it and passes its result
// back.
bool FrozenColumnView::editCell(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    return edit(index, trigger, event);
}

void FrozenColumnView::paintEvent(QPaintEvent *event)
{
    paintCurrentRowHighlight(*this);
    QTableView::paintEvent(event);
}

// The linked scroll bars are not enough alone: `setValue()` clamps to the current range, so a
// position sent before layout would be lost.
void FrozenColumnView::updateGeometries()
{
    QTableView::updateGeometries();
    // The scroll range is only known once laid out; catch up with the grid then.
    verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
}

void FrozenColumnView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The tint spans the whole row, more than the cells the base class repaints. A move within the
    // row leaves the tint as it is.
    if (current.row() != previous.row())
        viewport()->update();
}

void FrozenColumnView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Moving on from here would follow this overlay's few columns; the grid moves instead.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // The editor is already closed here, so the grid can open the next one straight away, for
    // instance after Tab.
    Q_EMIT editorClosed(hint);
}
