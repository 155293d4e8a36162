// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/datagrid.h"

#include "common/errorguard.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "presentation/columnwidthpolicy.h"
#include "presentation/gridclipboard.h"
#include "widgets/frozencolumnview.h"
#include "widgets/rowhighlight.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Qt tries the families in order. SimSun is listed under its Latin and its Chinese name, since a
// system may know the font by only one of them. The size is in pixels, so the row height derived
// from it does not follow the point-size scaling of the screen.
QFont cellFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral(u"宋体"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(13);
    return font;
}

// The style hint steers Qt to another sans-serif font when neither family is installed.
QFont titleFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

constexpr int titleHeight = 30;
constexpr int scrollBarHeight = 25;
/// Record counts the row numbers and the counter make room for.
const QString widestRowNumber = QStringLiteral("999999");

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DatasetModel(this))
{
    setModel(m_model);
    setFont(cellFont());
    setSelectionBehavior(SelectItems);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    // Frozen columns line up with the columns under them only when scrolling by pixels.
    setHorizontalScrollMode(ScrollPerPixel);
    setMouseTracking(true);
    setWordWrap(false);

    QHeaderView *header = horizontalHeader();
    header->setFont(titleFont());
    header->setFixedHeight(titleHeight);
    header->setSectionsMovable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 8);

    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal { height: %1px; }").arg(scrollBarHeight));
    m_positionPanel = new QLabel(this);
    m_positionPanel->setObjectName(QStringLiteral("positionPanel"));
    m_positionPanel->setAlignment(Qt::AlignCenter);
    m_positionPanel->setMinimumWidth(90);
    m_positionPanel->setFrameShape(QFrame::StyledPanel);
    addScrollBarWidget(m_positionPanel, Qt::AlignLeft);

    m_leftView = new FrozenColumnView(this);
    m_leftView->setObjectName(QStringLiteral("frozenLeft"));
    m_rightView = new FrozenColumnView(this);
    m_rightView->setObjectName(QStringLiteral("frozenRight"));
    // Above the viewport, so they cover the cells they freeze.
    m_leftView->raise();
    m_rightView->raise();

    // A title click picks the search field; selecting the column would move the cursor too.
    disconnect(header, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(header, &QHeaderView::sectionEntered, this, nullptr);
    connectHeader(header);
    for (FrozenColumnView *view : {m_leftView, m_rightView}) {
        // Administrators right-click exactly there (Idx, Name): the row menu opens as on any cell.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connectHeader(view->horizontalHeader());
        connect(view, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT cellClicked(index.row(), index.column()); });
        connect(view, &FrozenColumnView::editorClosed, this, &DataGrid::afterEditorClosed);
    }
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex &index) { Q_EMIT cellClicked(index.row(), index.column()); });
    connect(header, &QHeaderView::sectionResized, this, &DataGrid::refreshFrozenColumns);
    connect(header, &QHeaderView::sectionMoved, this, &DataGrid::refreshFrozenColumns);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        refreshFrozenColumns();
        updatePositionPanel();
    });
    connect(m_model, &DatasetModel::editFailed, this,
        [this](const QString &message, ToolkitError::Kind kind) {
            // A text typed into the cell editor and refused is kept for the editor to open again.
            auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            if (state() == EditingState && line && viewport()->isAncestorOf(line))
                m_refused = RefusedEdit {QPersistentModelIndex(currentIndex()), line->text()};
            report(message, kind);
        });
    // Titles change with the captions and the rows in view with scrolling: the columns follow.
    connect(
        m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
            if (orientation == Qt::Horizontal)
                scheduleGrow();
        });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::scheduleGrow);
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { scheduleGrow(); });
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (m_fitting == 0)
            m_userSized.insert(column);
    });

    createActions();
    updatePositionPanel();
    fitRowHeaderAndCounter();
}

void DataGrid::fitRowHeaderAndCounter()
{
    // Six-digit counts, with the mark of an unstored row, fit without cutting.
    const QFontMetrics rows(verticalHeader()->font());
    // The 12 pixels, like the 16 for the counter below, are room around the text.
    verticalHeader()->setMinimumWidth(
        rows.horizontalAdvance(DatasetModel::unstoredMark() + widestRowNumber) + 12);
    const QFontMetrics counter(m_positionPanel->font());
    m_positionPanel->setMinimumWidth(
        counter.horizontalAdvance(widestRowNumber + QLatin1Char('/') + widestRowNumber) + 16);
}

// Works out a width per column from its title and the cells in view, and lets the policy combine
// them. Hidden columns and those the user resized are passed over.
void DataGrid::fitColumns(bool growOnly)
{
    // Cleared before the dataset check: if it stayed set, `scheduleGrow` would never queue another
    // pass. It also turns a pass already queued into a no-op, since this call does its work.
    m_growPending = false;
    if (!m_dataset)
        return;
    const ColumnWidthPolicy policy;
    QHeaderView *header = horizontalHeader();
    // `setColumnWidth` makes the header emit `sectionResized`; the raised counter keeps that from
    // marking the column as sized by the user.
    ++m_fitting;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isColumnHidden(column) || m_userSized.contains(column))
            continue;
        // The header's hint measures the title as drawn; the view's, the cells in view
        // through their delegate (an edit button included).
        const int title = header->sectionSizeHint(column);
        const int values = sizeHintForColumn(column);
        const int width = growOnly ? policy.grown(columnWidth(column), title, values)
                                   : policy.fitted(title, values);
        if (width != columnWidth(column))
            setColumnWidth(column, width);
    }
    --m_fitting;
}

// Gathers many requests into one pass: a hundred changed cells within one event start a single
// timer. The zero delay lets pending layout and scrolling finish first, and with the grid as
// context the call is dropped if the grid is destroyed.
void DataGrid::scheduleGrow()
{
    if (m_growPending)
        return;
    m_growPending = true;
    QTimer::singleShot(0, this, [this] {
        // A direct `fitColumns` may have run since the timer was started and cleared the flag. If
        // a new request then started a second timer, the first to fire does the work and the other
        // finds the flag cleared.
        if (m_growPending)
            fitColumns(true);
    });
}

void DataGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Only now are the rows in view known.
    scheduleGrow();
}

DataGrid::~DataGrid()
{
    // The overlays reach into the grid (its scroll bar, its column widths) as they hide; gone
    // with the grid's children, they would meet a grid that is a DataGrid no longer.
    delete std::exchange(m_leftView, nullptr);
    delete std::exchange(m_rightView, nullptr);
}

// The column is a logical index, so it still names the right field after columns were moved. With
// no dataset, or an index beyond its fields, the signal goes out with an empty name.
void DataGrid::connectHeader(QHeaderView *header)
{
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const QString name = m_dataset && column >= 0 && column < m_dataset->fieldCount()
            ? m_dataset->fields().at(column).name
            : QString();
        Q_EMIT titleClicked(column, name);
    });
}

// Builds one action per `EditAction`. The entries must stay in the order of that enum, because
// `editAction` and the connections below use its values as indices into `m_actions`.
void DataGrid::createActions()
{
    struct Entry
    {
        QString text;
        QKeySequence::StandardKey key;
        // Only slots returning void fit this pointer type. Cut, paste and delete return bool, so
        // their entries hold nullptr and they are connected one by one after the loop.
        void (DataGrid::*run)();
    };
    const Entry entries[] = {
        {tr("剪切"), QKeySequence::Cut, nullptr},
        {tr("复制"), QKeySequence::Copy, &DataGrid::copyCells},
        {tr("粘贴"), QKeySequence::Paste, nullptr},
        {tr("删除"), QKeySequence::Delete, nullptr},
        {tr("全选"), QKeySequence::SelectAll, &DataGrid::selectAllCells},
    };
    for (const Entry &entry : entries) {
        auto *action = new QAction(entry.text, this);
        action->setShortcut(entry.key);
        // Only while the grid has the focus; an open cell editor keeps its own shortcuts.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut works only once its action belongs to a widget; being a child object is not
        // enough.
        addAction(action);
        m_actions << action;
        if (entry.run)
            connect(action, &QAction::triggered, this, entry.run);
    }
    connect(m_actions[int(EditAction::Cut)], &QAction::triggered, this, &DataGrid::cutCells);
    connect(m_actions[int(EditAction::Paste)], &QAction::triggered, this, &DataGrid::pasteCells);
    connect(m_actions[int(EditAction::Delete)], &QAction::triggered, this, &DataGrid::deleteCells);
}

void DataGrid::report(const QString &message, ToolkitError::Kind kind)
{
    Q_EMIT failed(message, kind);
}

// Also null after the dataset was destroyed elsewhere, since `m_dataset` is a QPointer.
Dataset *DataGrid::dataset() const
{
    return m_dataset;
}

// The order matters: the old dataset is cut off first, the model is switched next so that column
// counts are right, then widths, frozen columns, cursor and panel follow from the new model.
void DataGrid::setDataset(Dataset *dataset)
{
    // Drops every connection from the old dataset to the grid, so its later cursor moves cannot
    // shift a view that shows another table.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_model->setDataset(dataset);
    if (dataset) {
        connect(dataset, &Dataset::currentChanged, this, &DataGrid::onDatasetCurrentChanged);
        connect(dataset, &Dataset::rowsReset, this, &DataGrid::updatePositionPanel);
        connect(dataset, &Dataset::rowsReset, this, &DataGrid::scheduleGrow);
        // Another table: the widths start afresh.
        m_userSized.clear();
        // A full fit may narrow columns left wide by the previous table. The pass queued after it
        // only widens, once the rows in view have settled.
        fitColumns(false);
        scheduleGrow();
    }
    m_lastColumn = 0;
    refreshFrozenColumns();
    syncViewToDataset();
    updatePositionPanel();
}

// Cursor and view in step.

void DataGrid::onDatasetCurrentChanged()
{
    // The panel is updated even for moves the grid makes itself. The view is left alone during
    // those, because whoever raised `m_syncing` calls `syncViewToDataset` when done.
    updatePositionPanel();
    if (m_syncing == 0)
        syncViewToDataset();
}

// Moves the view's current cell to the dataset's row and never moves the dataset.
void DataGrid::syncViewToDataset(bool keepSelection)
{
    if (!m_dataset)
        return;
    // Record numbers start at 1 and rows at 0, so record 5 is row 4. A record number of 0 gives -1
    // and leaves the view as it is.
    const int row = m_dataset->recNo() - 1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // On the right row already: leaving now keeps the column and the selection untouched.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // After a reset the view has no current cell, so the last column used is taken. If that one is
    // hidden or gone, the first visible column stands in.
    int column = current.isValid() ? current.column() : m_lastColumn;
    if (column >= m_model->columnCount() || isColumnHidden(column)) {
        const QList<int> columns = visibleColumns();
        column = columns.isEmpty() ? 0 : columns.first();
    }
    const QModelIndex target = m_model->index(row, column);
    // Stops `currentChanged` from sending this move back to the dataset.
    ++m_syncing;
    if (keepSelection)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    else
        setCurrentIndex(target);
    --m_syncing;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_lastColumn = current.column();
    if (current.row() != previous.row()) {
        viewport()->update();
        m_leftView->viewport()->update();
        m_rightView->viewport()->update();
    }
    if (m_syncing > 0 || !m_dataset || !current.isValid()
        || current.row() == m_dataset->recNo() - 1)
        return;
    ++m_syncing;
    ErrorGuard::run([&] { GridCellWriter::moveCursor(*m_dataset, current.row()); },
        [this](const QString &message, ToolkitError::Kind kind) { report(message, kind); });
    --m_syncing;
    // The move may have been refused, or it may have dropped a new row: show where it is.
    syncViewToDataset();
}

// Reads like "5/120", and is blank with no dataset or no records.
void DataGrid::updatePositionPanel()
{
    const int count = m_dataset ? m_dataset->recordCount() : 0;
    m_positionPanel->setText(
        count > 0 ? QStringLiteral("%1/%2").arg(m_dataset->recNo()).arg(count) : QString());
}

// Keys.

namespace {

/// Shift+F10 asks for the focused control's menu. Windows itself turns it into a context menu
/// event; elsewhere only the menu key is, so the grid does it.
bool asksForMenu(const QKeyEvent *event)
{
#ifdef Q_OS_WIN
    Q_UNUSED(event)
    return false;
#else
    return event->key() == Qt::Key_F10
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
#endif
}

} // namespace

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const int key = event->key();
    if (asksForMenu(event)) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        requestRowMenu(&menu, this);
        return;
    }
    if (plain && m_enterMovesNext && (key == Qt::Key_Return || key == Qt::Key_Enter)
        && state() != EditingState) {
        moveToNextCell();
        event->accept();
        return;
    }
    if (plain && key == Qt::Key_Escape && state() != EditingState && m_dataset
        && m_dataset->state() != Dataset::State::Browse) {
        // Escape gives the row back as stored: an appended blank row goes, an edit is undone.
        ErrorGuard::run([this] { m_dataset->cancel(); },
            [this](const QString &message, ToolkitError::Kind kind) { report(message, kind); });
        syncViewToDataset();
        event->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    if (plain && key == Qt::Key_Down && m_appendAllowed && m_dataset && current.isValid()
        && current.row() == m_model->rowCount() - 1) {
        commitOpenEditor();
        ErrorGuard::run([this] { m_dataset->append(); },
            [this](const QString &message, ToolkitError::Kind kind) { report(message, kind); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::keyReleaseEvent(QKeyEvent *event)
{
    QTableView::keyReleaseEvent(event);
    // A key held down sends repeated releases; only the real one is reported.
    if (!event->isAutoRepeat())
        Q_EMIT keyReleased(event->key());
}

// Goes by display order, not logical order. With columns shown as 2, 0, 3, the cell after column 0
// is column 3, and the one after column 3 is column 2 of the next row. On the last cell nothing
// happens.
void DataGrid::moveToNextCell()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QList<int> columns = visibleColumns();
    const qsizetype at = columns.indexOf(current.column());
    if (at >= 0 && at + 1 < columns.size())
        setCurrentIndex(m_model->index(current.row(), columns[at + 1]));
    else if (current.row() + 1 < m_model->rowCount() && !columns.isEmpty())
        setCurrentIndex(m_model->index(current.row() + 1, columns.first()));
}

// Commits and closes an editor open in the grid or in either overlay, as its delegate would do.
void DataGrid::commitOpenEditor()
{
    // Only cell editors take the focus inside a viewport.
    QWidget *editor = QApplication::focusWidget();
    for (QAbstractItemView *view :
        {static_cast<QAbstractItemView *>(this), static_cast<QAbstractItemView *>(m_leftView),
            static_cast<QAbstractItemView *>(m_rightView)}) {
        if (editor && view->viewport()->isAncestorOf(editor)) {
            QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
            Q_EMIT delegate->commitData(editor);
            // Closing comes after the commit, or the text would be lost. `NoHint` keeps
            // `closeEditor` from moving on or reopening a refused text.
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            return;
        }
    }
}

// Editing.

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Typing into a read-only table is not ignored in silence.
    constexpr EditTriggers byUser = DoubleClicked | EditKeyPressed | AnyKeyPressed;
    const bool typed
        = trigger != AnyKeyPressed || !event || event->type() != QEvent::KeyPress || [event] {
              const QString text = static_cast<QKeyEvent *>(event)->text();
              return !text.isEmpty() && text.at(0).isPrint();
          }();
    if (m_dataset && index.isValid() && m_dataset->isReadOnly() && (trigger & byUser) && typed) {
        Q_EMIT readOnlyEditTried(m_dataset->readOnlyReason());
        return false;
    }
    if (FrozenColumnView *view = frozenViewFor(index.column()))
        return view->editCell(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The base class goes first, so the old editor is finished with before another one may be
    // opened.
    QTableView::closeEditor(editor, hint);
    // Taking the text out of `m_refused` makes it good for one reopening; without that, a later
    // ordinary close would bring it back.
    const std::optional<RefusedEdit> refused = std::exchange(m_refused, std::nullopt);
    if (refused && hint != QAbstractItemDelegate::NoHint) {
        // Enter or Tab on a refused text: the editor stays with the text, for the user to
        // mend it or leave with Escape. A focus change (no hint) goes where the user went.
        reopenEditor(*refused);
        return;
    }
    // Qt's delegates send this hint for Enter. Tab arrives as `EditNextItem`, which the base class
    // has already handled.
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_enterMovesNext)
        moveToNextCell();
}

void DataGrid::reopenEditor(const RefusedEdit &refused)
{
    if (!refused.cell.isValid())
        return;
    const QModelIndex cell = refused.cell;
    setCurrentIndex(cell);
    if (currentIndex() != cell || !QTableView::edit(cell, AllEditTriggers, nullptr))
        return;
    if (auto *line = qobject_cast<QLineEdit *>(
            indexWidget(cell) ? indexWidget(cell) : QApplication::focusWidget())) {
        line->setText(refused.text);
        line->selectAll();
    }
}

// Does for an editor closed in an overlay what the base class and `closeEditor` do for one in the
// grid. The focus returns to the grid first, so that the next keys reach its handlers.
void DataGrid::afterEditorClosed(QAbstractItemDelegate::EndEditHint hint)
{
    setFocus();
    switch (hint) {
    case QAbstractItemDelegate::EditNextItem:
    case QAbstractItemDelegate::EditPreviousItem: {
        // The grid's own `moveCursor` is asked, so Tab can pass from a frozen column to a
        // scrolling one. `edit` then opens the editor in whichever view shows that cell.
        const QModelIndex next = moveCursor(
            hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
        if (next.isValid()) {
            setCurrentIndex(next);
            edit(next);
        }
        break;
    }
    case QAbstractItemDelegate::SubmitModelCache:
        if (m_enterMovesNext)
            moveToNextCell();
        break;
    default:
        break;
    }
}

// Cell edit commands.

QList<int> DataGrid::visibleColumns() const
{
    // Holds logical indices in display order: a header showing 2, 0, 1 with column 0 hidden gives
    // 2, 1. Callers use a position in this list as the place on screen.
    QList<int> columns;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

QList<GridCellText> DataGrid::selectedCells() const
{
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty() && currentIndex().isValid())
        indexes << currentIndex();
    const QHeaderView *header = horizontalHeader();
    std::sort(indexes.begin(), indexes.end(), [header](const QModelIndex &a, const QModelIndex &b) {
        if (a.row() != b.row())
            return a.row() < b.row();
        return header->visualIndex(a.column()) < header->visualIndex(b.column());
    });
    QList<GridCellText> cells;
    for (const QModelIndex &index : std::as_const(indexes)) {
        if (!isColumnHidden(index.column()))
            cells.append({index.row(), index.column(), index.data().toString()});
    }
    return cells;
}

void DataGrid::copyCells()
{
    const QList<GridCellText> cells = selectedCells();
    if (cells.isEmpty())
        return;
    QApplication::clipboard()->setText(GridClipboard::copiedText(cells, visibleColumns()));
}

// The copy comes first, while the cells still hold their texts. It stays on the clipboard even
// when the dataset refuses the blanking.
bool DataGrid::cutCells()
{
    copyCells();
    return deleteCells();
}

bool DataGrid::deleteCells()
{
    QList<GridCellText> cells = selectedCells();
    for (GridCellText &cell : cells)
        cell.text.clear();
    return writeCells(cells, GridCellWriter::LastRow::KeepOpen);
}

bool DataGrid::pasteCells()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    return writeCells(GridClipboard::pastedCells(QApplication::clipboard()->text(), current.row(),
                          current.column(), visibleColumns(), m_model->rowCount()),
        GridCellWriter::LastRow::Store);
}

void DataGrid::selectAllCells()
{
    selectAll();
}

// Row 0 speaks for the whole column. `m_dataset` must not be null, which `writeCells` checks
// before calling.
bool DataGrid::isWritable(int column) const
{
    // On a read-only table the write is tried anyway, so the refusal is reported.
    return m_dataset->isReadOnly()
        || (m_model->flags(m_model->index(0, column)) & Qt::ItemIsEditable);
}

bool DataGrid::writeCells(QList<GridCellText> cells, GridCellWriter::LastRow lastRow)
{
    if (!m_dataset || cells.isEmpty())
        return false;
    cells.removeIf([this](const GridCellText &cell) { return !isWritable(cell.column); });
    GridCellWriter writer(*m_dataset,
        [this](const QString &message, ToolkitError::Kind kind) { report(message, kind); });
    // The writer moves the cursor row by row; the view follows once, at the end.
    ++m_syncing;
    const bool ok = writer.write(cells, lastRow);
    --m_syncing;
    syncViewToDataset(true);
    return ok;
}

// Frozen columns.

void DataGrid::setFrozenColumns(int left, int right)
{
    // Only negative counts are corrected here. Counts beyond the columns are cut in
    // `refreshFrozenColumns`, so the wish is kept and applies again when a table with more columns
    // is shown.
    m_frozenLeft = std::max(left, 0);
    m_frozenRight = std::max(right, 0);
    refreshFrozenColumns();
}

QList<QTableView *> DataGrid::frozenViews() const
{
    return {m_leftView, m_rightView};
}

QRect DataGrid::shownCellRect(const QModelIndex &index) const
{
    const FrozenColumnView *view = frozenViewFor(index.column());
    if (!view)
        return visualRect(index);
    const QRect cell = view->visualRect(index);
    // The overlay's rectangle is in its own viewport's coordinates. It goes up through the overlay
    // to the grid, then down into the grid's viewport, where callers expect it.
    const QPoint inGrid = view->mapTo(this, view->viewport()->mapTo(view, cell.topLeft()));
    return QRect(viewport()->mapFrom(this, inGrid), cell.size());
}

// Null means the grid itself shows the column. A hidden overlay does not count, even if it still
// holds columns.
FrozenColumnView *DataGrid::frozenViewFor(int column) const
{
    if (m_leftView->isVisible() && m_leftView->showsColumn(column))
        return m_leftView;
    if (m_rightView->isVisible() && m_rightView->showsColumn(column))
        return m_rightView;
    return nullptr;
}

void DataGrid::refreshFrozenColumns()
{
    const QList<int> columns = visibleColumns();
    const int left = std::min(m_frozenLeft, int(columns.size()));
    // The left side is served first: with 5 visible columns, 4 wanted on the left and 3 on the
    // right, the right side gets 1. No column lands in both overlays.
    const int right = std::min(m_frozenRight, int(columns.size()) - left);
    m_leftView->showColumns(columns.mid(0, left));
    m_rightView->showColumns(columns.mid(columns.size() - right, right));
    placeFrozenViews();
}

// The overlays are in no layout, so each change of size, header or scroll range has to place them
// again. Qt can get here through `updateGeometries` before the constructor has made them, hence
// the null check.
void DataGrid::placeFrozenViews()
{
    if (!m_leftView || !m_rightView)
        return;
    const int x = frameWidth() + (verticalHeader()->isHidden() ? 0 : verticalHeader()->width());
    const int y = frameWidth();
    // Covers the title row as well as the cells, since each overlay draws its own header.
    const int height = (horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height())
        + viewport()->height();
    const int leftWidth = m_leftView->columnsWidth();
    m_leftView->setGeometry(x, y, leftWidth, height);
    m_leftView->setVisible(!m_leftView->shownColumns().isEmpty());
    // The right columns end where the content ends when it is narrower than the viewport.
    const int rightWidth = m_rightView->columnsWidth();
    const QHeaderView *header = horizontalHeader();
    // In a viewport 800 wide, columns 600 wide in total put the right edge at 600. With 1200 of
    // columns scrolled by 100, 1100 remain and the edge is 800.
    const int right = std::min(viewport()->width(), header->length() - header->offset());
    m_rightView->setGeometry(x + right - rightWidth, y, rightWidth, height);
    m_rightView->setVisible(!m_rightView->shownColumns().isEmpty());
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    QScrollBar *bar = horizontalScrollBar();
    // The base class may scroll sideways to reach the cell beneath an overlay; the saved value
    // takes that back for a frozen cell.
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    if (!m_leftView || (m_leftView->isHidden() && m_rightView->isHidden()))
        return;
    if (frozenViewFor(index.column())) {
        // A frozen cell is always in view; only the rows scroll.
        bar->setValue(before);
        return;
    }
    // Keep the cell out from under the frozen columns.
    const QRect cell = visualRect(index);
    const int leftEdge = m_leftView->isVisible() ? m_leftView->columnsWidth() : 0;
    const int rightEdge
        = viewport()->width() - (m_rightView->isVisible() ? m_rightView->columnsWidth() : 0);
    // The bar counts pixels, so distances can be added directly. With 120 pixels frozen on the
    // left, a cell starting at 90 moves the bar back by 30. With the right edge at 700, a cell
    // ending at 750 moves it on by 50, but only if the cell fits between the overlays; otherwise
    // its start would slide under the left one.
    if (cell.left() < leftEdge)
        bar->setValue(bar->value() - (leftEdge - cell.left()));
    else if (cell.right() + 1 > rightEdge && cell.width() <= rightEdge - leftEdge)
        bar->setValue(bar->value() + (cell.right() + 1 - rightEdge));
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    // Runs ahead of the base class, which draws the cells afterwards.
    paintCurrentRowHighlight(*this);
    QTableView::paintEvent(event);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFrozenViews();
}

// Qt calls this when headers or scroll bars change size. A wider row header shifts the viewport,
// and the overlays must shift with it.
void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozenViews();
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    requestRowMenu(event, this);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    const bool menuKey
        = event->type() == QEvent::KeyPress && asksForMenu(static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::ContextMenu || menuKey) {
        for (FrozenColumnView *view : {m_leftView, m_rightView}) {
            if (watched != view && watched != view->viewport())
                continue;
            if (menuKey) {
                QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                requestRowMenu(&menu, view);
            } else {
                requestRowMenu(static_cast<QContextMenuEvent *>(event), view);
            }
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DataGrid::requestRowMenu(QContextMenuEvent *event, QTableView *view)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard) {
        Q_EMIT rowMenuRequested(event->globalPos());
        return;
    }
    // From the keyboard: under the current cell, as a mouse click on it would open it.
    const QRect cell = view->visualRect(view->currentIndex());
    const QPoint at = cell.isValid() && view->viewport()->rect().intersects(cell)
        ? cell.bottomLeft()
        : QPoint(0, 0);
    Q_EMIT rowMenuRequested(view->viewport()->mapToGlobal(at));
}
