// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/dropdowneditors.h"

#include "common/errorguard.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "shell/textresources.h"
#include "widgets/datagrid.h"
#include "windows/colourdropdown.h"
#include "windows/placeholderdropdown.h"
#include "windows/stdmodedropdown.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Shared by the painted button, the real one in the line editor and the extra column width, so
// that the three agree.
constexpr int buttonWidth = 18;
const QString buttonName = QStringLiteral("dropDownButton");

/// F4 and Alt+Down open a drop-down, as they open a combo box's list.
bool isDropDownKey(const QKeyEvent &event)
{
    // The keypad flag is masked out because some platforms set it for the arrow keys, and Alt+Down
    // would then fail the exact comparison.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_F4 && modifiers == Qt::NoModifier)
        || (event.key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

// The strip at the right end of a cell, at most half its width: a cell 100 wide gives 18, one 20
// wide gives 10. QRect::right() is left + width - 1, hence the + 1: for a cell from 0 to 99 the
// button covers 82 to 99.
QRect buttonRect(const QRect &cell)
{
    const int width = std::min(buttonWidth, cell.width() / 2);
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

/// The cells of a drop-down column: an edit button at the right of the current row's cell and
/// a line editor with the same button; both ask to open the drop-down window.
class DropDownDelegate final : public QStyledItemDelegate
{
public:
    using Open = std::function<void(const QModelIndex &)>;

    DropDownDelegate(Open open, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_open(std::move(open))
    {
    }

    // Draws the cell in two parts: the usual painting in a copy of the option narrowed by the
    // button, then a push button in the freed strip. That button is only a picture; editorEvent
    // answers clicks on the same rectangle.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The edit button shows on the current row only; the other rows show their whole value.
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        if (view && view->currentIndex().row() != index.row()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect button = buttonRect(option.rect);
        QStyleOptionViewItem cell(option);
        cell.rect.setRight(button.left() - 1);
        QStyledItemDelegate::paint(painter, cell, index);

        QStyleOptionButton look;
        look.initFrom(option.widget);
        look.rect = button;
        look.text = QStringLiteral("...");
        look.state = QStyle::State_Enabled | QStyle::State_Raised;
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &look, painter, option.widget);
    }

    // The width is added for every row, as each can become the current one and then needs room for
    // the button.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(buttonWidth, 0);
    }

    // Adds a real button to line editors. Another kind of editor is returned unchanged and has no
    // entry in `m_buttons`, so the geometry and key handling below pass it by.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return editor;
        auto *button = new QToolButton(line);
        button->setObjectName(buttonName);
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        // Keeps the typed text from running under the button.
        line->setTextMargins(0, 0, buttonWidth, 0);
        // Qt declares createEditor const; the button needs the delegate's signals.
        auto *self = const_cast<DropDownDelegate *>(this);
        // A persistent index follows its cell when rows are inserted or removed while the editor
        // is open, and turns invalid when its row goes.
        const QPersistentModelIndex cell(index);
        connect(button, &QToolButton::clicked, self,
            [self, line, cell] { self->openFromEditor(line, cell); });
        self->m_buttons.insert(line, button);
        // When `destroyed` is raised only the QObject part of the editor is left, so the entry is
        // found by that address; the hash is keyed by QObject for this reason.
        connect(line, &QObject::destroyed, self,
            [self](QObject *gone) { self->m_buttons.remove(gone); });
        return editor;
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        if (QToolButton *button = m_buttons.value(editor))
            button->setGeometry(buttonRect(editor->rect()));
    }

    // Returning true keeps the event from the base class. The test does not ask for the current
    // row, so a click in the strip of another row opens as well, although no button was painted
    // there before the press.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton
                || !buttonRect(option.rect).contains(mouse->position().toPoint()))
                break;
            // The release opens, so the press has moved the current cell to this row first;
            // a double click on the button must not start the line editor.
            if (event->type() == QEvent::MouseButtonRelease)
                m_open(index);
            return true;
        }
        default:
            break;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

protected:
    // Sees the events of the open cell editors. The key clicks the button, so it takes the same
    // path as the mouse; everything else goes to the base class, which handles Enter, Tab and
    // Escape.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && isDropDownKey(*static_cast<QKeyEvent *>(event))) {
            if (QToolButton *button = m_buttons.value(object)) {
                button->click();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The view listens to both signals: the first makes it store the text, the second lets go of
    // the editor. Storing may remove the row, so the persistent index is tested before it is used.
    void openFromEditor(QWidget *editor, const QPersistentModelIndex &cell)
    {
        // What was typed goes into the field first, so the window starts from it.
        Q_EMIT commitData(editor);
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (cell.isValid())
            m_open(cell);
    }

    Open m_open;
    /// The edit button of each line editor this delegate made.
    QHash<const QObject *, QPointer<QToolButton>> m_buttons;
};

} // namespace

DropDownEditors::DropDownEditors(DataGrid *grid, SettingsStore &store, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_store(store)
{
    setObjectName(QStringLiteral("DropDownEditors"));
    // Each view gets its own delegate, since views sharing one would all receive its commitData
    // and closeEditor. The order is that of views(): the grid, then its frozen views. attach pairs
    // them by position, so there must not be more views later than there are now.
    for (int i = 0; i < 1 + grid->frozenViews().size(); ++i) {
        m_delegates.append(
            new DropDownDelegate([this](const QModelIndex &index) { openEditor(index); }, this));
    }

    StdModeCatalogue catalogue;
    ErrorGuard::run([&catalogue] {
        catalogue = StdModeCatalogue(LoadTextResource(QStringLiteral("STDMODE")));
    });
    m_colour = new ColourDropDown(grid);
    m_stdMode = new StdModeDropDown(std::move(catalogue), grid);
    m_anicount = new PlaceholderDropDown(QStringLiteral("TDropDownForm3"), grid);
    m_need = new PlaceholderDropDown(QStringLiteral("TDropDownForm4"), grid);
    // The order must be that of the Editor values, because the class casts between an Editor and
    // its index in this array.
    m_slots = {{
        {QStringLiteral("Color"), Setting::colourDropDown, m_colour.data()},
        {QStringLiteral("Anicount"), Setting::anicountDropDown, m_anicount.data()},
        {QStringLiteral("StdMode"), Setting::stdModeDropDown, m_stdMode.data()},
        {QStringLiteral("Need"), Setting::needDropDown, m_need.data()},
    }};
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        QDialog *window = m_slots[i].window;
        window->installEventFilter(this);
        const auto editor = Editor(i);
        // `accepted` comes with OK only, so a cancelled window writes nothing, while `finished`
        // comes either way.
        connect(window, &QDialog::accepted, this, [this, editor] { writeBack(editor); });
        connect(window, &QDialog::finished, this, [this] {
            // Back to the grid, whichever way the drop-down closed: the main window may have
            // to take the activation back from it first.
            if (m_grid) {
                m_grid->window()->activateWindow();
                m_grid->setFocus(Qt::PopupFocusReason);
            }
        });
    }
    grid->installEventFilter(this);
}

// The windows are children of the grid. If the grid went first, the guarded pointers are null and
// the deletes do nothing. If it lives on, its columns must let go of the delegates, which are
// destroyed with this object.
DropDownEditors::~DropDownEditors()
{
    if (m_grid) {
        m_grid->removeEventFilter(this);
        for (Slot &slot : m_slots)
            detach(slot);
    }
    delete m_colour.data();
    delete m_stdMode.data();
    delete m_anicount.data();
    delete m_need.data();
}

void DropDownEditors::AttachColorEditor()
{
    attach(Editor::Colour);
}

void DropDownEditors::AttachAnicountEditor()
{
    attach(Editor::Anicount);
}

void DropDownEditors::AttachStdModeEditor()
{
    attach(Editor::StdMode);
}

void DropDownEditors::AttachNeedEditor()
{
    attach(Editor::Need);
}

// Each editor has its own guard, so one that fails does not keep the others from being attached.
void DropDownEditors::attachAll()
{
    ErrorGuard::run([this] { AttachColorEditor(); });
    ErrorGuard::run([this] { AttachAnicountEditor(); });
    ErrorGuard::run([this] { AttachStdModeEditor(); });
    ErrorGuard::run([this] { AttachNeedEditor(); });
}

int DropDownEditors::attachedColumn(Editor editor) const
{
    return m_slots[std::size_t(editor)].column;
}

// Puts the delegates on the column that now holds the slot's field, or leaves them off when the
// setting is off. It can be called again after a load or a changed setting. The setting is read
// before detach, so a read that throws leaves the old attachment as it was.
void DropDownEditors::attach(Editor editor)
{
    Slot &slot = m_slots[std::size_t(editor)];
    const bool on = m_store.readFlag(slot.setting);
    // A load may have put another field where the editor was; it follows its field.
    detach(slot);
    const Dataset *dataset = m_grid ? m_grid->dataset() : nullptr;
    if (!on || !dataset)
        return;
    const int column = dataset->fieldIndex(slot.field);
    // A missing field leaves the slot at -1, as detach set it.
    if (column < 0 || column >= m_grid->model()->columnCount())
        return;
    for (qsizetype i = 0; QAbstractItemView * view : views())
        view->setItemDelegateForColumn(column, m_delegates[i++]);
    slot.column = column;
}

// Clears the slot first and then takes the delegates off, unless another slot now uses the column.
// Say a load moves Color from 5 to 7 and StdMode from 7 to 5: Color is attached at 7 first, so
// detaching StdMode from its old 7 must leave the delegates there.
void DropDownEditors::detach(Slot &slot)
{
    const int column = std::exchange(slot.column, -1);
    if (column < 0 || !m_grid)
        return;
    for (const Slot &other : m_slots) {
        if (other.column == column)
            return;
    }
    for (qsizetype i = 0; QAbstractItemView * view : views()) {
        // A delegate that someone else has put on the column since is left in place.
        if (view->itemDelegateForColumn(column) == m_delegates[i++])
            view->setItemDelegateForColumn(column, nullptr);
    }
}

// Accepts a stored column only while the grid still carries this object's delegate there and the
// dataset still has the slot's field there, so a column left over from an earlier load opens
// nothing. `editor` is written only when a slot is found.
const DropDownEditors::Slot *DropDownEditors::slotAt(int column, Editor *editor) const
{
    const Dataset *dataset = m_grid ? m_grid->dataset() : nullptr;
    if (!dataset || column < 0 || m_grid->itemDelegateForColumn(column) != m_delegates.front())
        return nullptr;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const Slot &slot = m_slots[i];
        if (slot.column == column && dataset->fieldIndex(slot.field) == column && slot.window) {
            *editor = Editor(i);
            return &slot;
        }
    }
    return nullptr;
}

// The common way in for the painted button, the line editor's button and the grid's keys. False
// means that no window was opened, and eventFilter then lets the key travel on.
bool DropDownEditors::openEditor(const QModelIndex &index)
{
    Editor editor = Editor::Colour;
    const Slot *slot = index.isValid() ? slotAt(index.column(), &editor) : nullptr;
    if (!slot)
        return false;
    Dataset *dataset = m_grid->dataset();
    for (const Slot &other : m_slots) {
        // Rejecting counts as cancel, so a window left open for another cell writes nothing.
        if (other.window && other.window->isVisible())
            other.window->reject();
    }
    if (m_grid->currentIndex() != index)
        m_grid->setCurrentIndex(index);
    // The move may have been refused, or have dropped a new row so the rows shifted: the
    // window must only ever write into the row it showed.
    const QModelIndex cell = m_grid->currentIndex();
    // recNo counts from 1 and rows from 0: row 4 must be record 5.
    if (!cell.isValid() || cell.column() != index.column() || dataset->recNo() != cell.row() + 1)
        return false;

    // Filling can throw, for instance when the colour text is not an integer; the window then
    // stays closed.
    const bool ready = ErrorGuard::run([&] {
        const QString value = dataset->fieldText(cell.column());
        const int nameField = dataset->fieldIndex(QStringLiteral("Name"));
        const QString name = nameField >= 0 ? dataset->fieldText(nameField) : QString();
        switch (editor) {
        case Editor::Colour:
            m_colour->initialise(value);
            m_colour->activate(name);
            break;
        case Editor::StdMode:
            m_stdMode->showFor(name, value);
            break;
        // The placeholder windows are given no value, and writeBack takes none from them.
        case Editor::Anicount:
        case Editor::Need:
            break;
        }
    });
    if (!ready)
        return false;
    QDialog *window = slot->window;
    placeUnder(window, cell);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

// The order must match `m_delegates`. The grid is used without a test, so callers make sure first
// that it still exists.
QList<QAbstractItemView *> DropDownEditors::views() const
{
    QList<QAbstractItemView *> out {m_grid.data()};
    for (QTableView *view : m_grid->frozenViews())
        out.append(view);
    return out;
}

void DropDownEditors::placeUnder(QDialog *window, const QModelIndex &index) const
{
    const QRect cell = m_grid->shownCellRect(index);
    const QPoint top = m_grid->viewport()->mapToGlobal(cell.topLeft());
    QPoint at = m_grid->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1));
    const QSize size = window->frameGeometry().size();
    if (const QScreen *screen = m_grid->screen()) {
        // Kept on the screen; above the cell when there is no room under it.
        const QRect area = screen->availableGeometry();
        // The left limit is applied last, so a window wider than the screen area keeps its left
        // side in view.
        at.setX(std::max(std::min(at.x(), area.right() + 1 - size.width()), area.left()));
        // With an area from 0 to 1079, a cell from 1000 to 1019 and a window 300 high, the window
        // would end at 1020 + 300 = 1320, past 1080, so it moves up to 1000 - 300 = 700.
        if (at.y() + size.height() > area.bottom() + 1)
            at.setY(top.y() - size.height());
        at.setY(std::max(at.y(), area.top()));
    }
    window->move(at);
}

// Without a value, as for a placeholder window or a filler colour cell, the field stays untouched.
// The column is found by field name; the record is the dataset's current one, which openEditor
// matched to the cell before showing the window.
void DropDownEditors::writeBack(Editor editor)
{
    std::optional<QString> value;
    if (editor == Editor::Colour)
        value = m_colour->returnValue();
    else if (editor == Editor::StdMode)
        value = m_stdMode->returnValue();
    Dataset *dataset = m_grid ? m_grid->dataset() : nullptr;
    if (!value || !dataset)
        return;
    const QString field = m_slots[std::size_t(editor)].field;
    ErrorGuard::run([&] { dataset->setFieldText(field, *value); });
}

// Serves two kinds of object: the grid for its key presses and the drop-down windows for losing
// activation. A drop-down key is swallowed only when a window did open.
bool DropDownEditors::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the drop-downs are the grid's children and send events while the grid is
    // destroyed, when reading m_grid as a DataGrid would be undefined.
    if (event->type() == QEvent::KeyPress && watched == m_grid) {
        // Keys that an open cell editor let through are its own business.
        const QWidget *focus = QApplication::focusWidget();
        const bool editing = focus && m_grid->viewport()->isAncestorOf(focus);
        if (!editing && isDropDownKey(*static_cast<QKeyEvent *>(event))
            && openEditor(m_grid->currentIndex()))
            return true;
    } else if (event->type() == QEvent::WindowDeactivate) {
        // A drop-down goes away with cancel when the user turns to another window.
        for (const Slot &slot : m_slots) {
            // A window that OK or cancel has already hidden can still be deactivated afterwards;
            // the visibility test keeps it from being rejected again.
            if (watched == slot.window && slot.window->isVisible())
                slot.window->reject();
        }
    }
    return QObject::eventFilter(watched, event);
}
