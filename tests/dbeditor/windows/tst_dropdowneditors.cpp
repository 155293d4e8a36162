// SPDX-License-Identifier: GPL-3.0-or-later
#include "../data/memorystorage.h"
#include "common/errorguard.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "promptrecorder.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "widgets/datagrid.h"
#include "windows/colourdropdown.h"
#include "windows/dropdowneditors.h"
#include "windows/placeholderdropdown.h"
#include "windows/stdmodedropdown.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using Editor = DropDownEditors::Editor;

namespace {

// Columns follow this order, so Idx is column 0, StdMode 2, Color 4 and Need 5. The tests compare
// against these positions, and followsItsFieldAfterAnotherLoad() picks entries by index, so
// inserting or moving a field changes what that test builds.
const QList<Field> itemFields = {
    {QStringLiteral("Idx"), FieldType::Long, 0, true},
    {QStringLiteral("Name"), FieldType::Alpha, 30, false},
    {QStringLiteral("StdMode"), FieldType::Short, 0, false},
    {QStringLiteral("Anicount"), FieldType::Short, 0, false},
    {QStringLiteral("Color"), FieldType::Short, 0, false},
    {QStringLiteral("Need"), FieldType::Short, 0, false},
};

// The rows every test starts with. Row n carries Idx n + 1, and the Color values are picked for
// the cases the colour window treats differently: 33 is just past the number without a cell, 255
// is the highest, a null QVariant has no number at all, and 32 has no cell of its own.
QList<Row> itemRows()
{
    // Anicount and Need are fixed at 0 here. The colour is a QVariant rather than a qint64 so that
    // one row can hold null.
    const auto row = [](qint64 idx, const QString &name, qint64 stdMode, QVariant colour) {
        return Row {{idx, name, stdMode, qint64(0), colour, qint64(0)}, 0};
    };
    return {row(1, QStringLiteral("木剑"), 5, qint64(33)),
        row(2, QStringLiteral("屠龙"), 6, qint64(255)),
        row(3, QStringLiteral("Empty"), 0, QVariant()),
        row(4, QStringLiteral("NoCell"), 1, qint64(32))};
}

// The switch has no default label, which lets a compiler warn when an enumerator is added without
// a setting. The return after it covers values outside the enumeration.
QString settingOf(Editor editor)
{
    switch (editor) {
    case Editor::Colour:
        return Setting::colourDropDown;
    case Editor::Anicount:
        return Setting::anicountDropDown;
    case Editor::StdMode:
        return Setting::stdModeDropDown;
    case Editor::Need:
        return Setting::needDropDown;
    }
    return {};
}

// The array is indexed by the enumerator's value, so its entries must stay in the order Colour,
// Anicount, StdMode, Need with values starting at 0. There is no bounds check.
QString fieldOf(Editor editor)
{
    const char *names[] = {"Color", "Anicount", "StdMode", "Need"};
    return QString::fromLatin1(names[int(editor)]);
}

// Object names of the windows, indexed like fieldOf(). The digits do not follow the index:
// Anicount is 1 but uses TDropDownForm3, while StdMode is 2 and uses TDropDownForm2.
QString formOf(Editor editor)
{
    const char *names[] = {"TDropDownForm1", "TDropDownForm3", "TDropDownForm2", "TDropDownForm4"};
    return QString::fromLatin1(names[int(editor)]);
}

// Searches all descendants, not just direct children, and returns the first button whose caption
// matches exactly, or null if there is none.
QPushButton *buttonNamed(QWidget *window, const QString &text)
{
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Same exact caption search as buttonNamed(), for the search mode buttons of the StdMode window.
QRadioButton *radioNamed(QWidget *window, const QString &text)
{
    const QList<QRadioButton *> buttons = window->findChildren<QRadioButton *>();
    for (QRadioButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// Collects the rows that are not hidden, in ascending order, so the result can be compared
// directly with a list built by range(). Rows merely scrolled out of sight still count as visible.
QList<int> visibleRows(const QTableWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (!list->isRowHidden(row))
            rows << row;
    }
    return rows;
}

// Both ends are included: range(32, 47) yields 16 rows. The list is empty when last is below
// first.
QList<int> range(int first, int last)
{
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows << row;
    return rows;
}

// The ways a user can open a window: from the cell's own button, by two key combinations on the
// grid, and by the button or F4 inside an open line editor.
enum class Trigger { CellButton, F4, AltDown, EditorButton, EditorF4 };

} // namespace

// Test data columns travel through QVariant, so both enumerations need a metatype before
// addColumn() and QFETCH can use them. The macro specialises a Qt template and must stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Editor)
Q_DECLARE_METATYPE(Trigger)

class TestDropDownEditors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot ending in _data with the slot of the same name without it, and runs the
    // latter once for every row the former adds. init() and cleanup() run around each of those
    // rows, so no row sees the fixture of another.
    void attachFindsColumnsByField_data();
    void attachFindsColumnsByField();
    void switchOffDetaches_data();
    void switchOffDetaches();
    void followsItsFieldAfterAnotherLoad();
    void opensUnderTheCell_data();
    void opensUnderTheCell();
    void noEditorNoWindow();
    void frozenColumnKeepsItsButton_data();
    void frozenColumnKeepsItsButton();

    void colourInitialSelection_data();
    void colourInitialSelection();
    void colourClicksAndReturn_data();
    void colourClicksAndReturn();
    void colourNumber32WritesNothing();
    void colourEmptyValueIsReported();
    void refusedWriteIsReported();
    void closesOnDeactivation();

    void stdModeListFilled();
    void stdModeSearch_data();
    void stdModeSearch();
    void stdModeReopenShowsEveryRowInModeAll();
    void stdModeReturns_data();
    void stdModeReturns();

    void placeholdersOpen_data();
    void placeholdersOpen();

private:
    QModelIndex cell(int row, const QString &field) const;
    QString fieldText(int row, const QString &field) const;
    void setField(int row, const QString &field, const QString &text);
    QDialog *form(Editor editor) const;
    ColourDropDown *colourForm() const;
    StdModeDropDown *stdModeForm() const;
    void open(int row, Editor editor);

    // Not owned: Prompt::install() receives the owning pointer, and this one is kept to read what
    // was shown.
    PromptRecorder *m_prompt = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    // Handed to the MemoryStorage and kept here as well, so a test can still change the storage,
    // for example make it read-only, after the dataset has taken the storage over.
    std::shared_ptr<MemoryStorage::Shared> m_shared;
    std::unique_ptr<Dataset> m_dataset;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host as its child widget, so it dangles once cleanup() has reset the host.
    DataGrid *m_grid = nullptr;
    std::unique_ptr<DropDownEditors> m_editors;
    // Filled by the handler that init() installs. A test that expects no error checks that this is
    // empty.
    QList<std::pair<QString, ToolkitError::Kind>> m_errors;
};

// Runs once for the whole class. The raw pointer has to be taken before the move, because the
// unique_ptr is null afterwards.
void TestDropDownEditors::initTestCase()
{
    auto prompt = std::make_unique<PromptRecorder>();
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
}

// Builds a complete fresh fixture for each test and each data row. A QVERIFY that fails here makes
// Qt Test skip the test function itself.
void TestDropDownEditors::init()
{
    m_prompt->shown.clear();
    m_errors.clear();
    // Errors are collected instead of reaching the user, so tests can check both their number and
    // their kind. The lambda captures this, which is why cleanup() takes it out again.
    ErrorGuard::setHandler([this](const QString &message, ToolkitError::Kind kind) {
        m_errors.append({message, kind});
    });
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The settings live in a temporary directory created for this run, so the switches written by
    // one test cannot affect the next.
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    // All four switches start on. A test that needs one off writes it itself and attaches again.
    for (Editor editor : {Editor::Colour, Editor::Anicount, Editor::StdMode, Editor::Need})
        m_store->writeFlag(settingOf(editor), true);

    m_shared = std::make_shared<MemoryStorage::Shared>();
    m_shared->rows = itemRows();
    m_dataset = std::make_unique<Dataset>(std::make_unique<MemoryStorage>(itemFields, m_shared));

    m_host = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_host.get());
    m_grid = new DataGrid(m_host.get());
    layout->addWidget(m_grid);
    // A fixed size gives the tests known proportions: frozenColumnKeepsItsButton() relies on its
    // columns being wider in total than this window.
    m_host->resize(700, 300);
    m_host->move(0, 0);
    m_grid->setDataset(m_dataset.get());
    m_host->show();
    // Cell rectangles, mouse positions and focus are only meaningful once the window is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // Not attached yet: each test attaches under the conditions it checks.
    m_editors = std::make_unique<DropDownEditors>(m_grid, *m_store);
}

// Tears down in reverse order of dependence: the editors work on the grid, and the grid, deleted
// with its host, displays the dataset.
void TestDropDownEditors::cleanup()
{
    m_editors.reset();
    m_host.reset();
    m_dataset.reset();
    ErrorGuard::setHandler({});
    // A message box that no test expects fails the test, with the texts of all prompts joined by a
    // bar. The check comes last because a failing QVERIFY2 returns at once and would otherwise
    // leave the fixture standing.
    QVERIFY2(m_prompt->shown.isEmpty(), qPrintable(m_prompt->texts().join(QLatin1Char('|'))));
}

// Takes the dataset's field index as the model column, so tests name fields and need not know
// positions.
QModelIndex TestDropDownEditors::cell(int row, const QString &field) const
{
    return m_grid->model()->index(row, m_dataset->fieldIndex(field));
}

// Reads from the dataset rather than from the grid, and sees a value that was written but not yet
// posted, as colourClicksAndReturn() needs.
QString TestDropDownEditors::fieldText(int row, const QString &field) const
{
    return m_dataset->textAt(row, m_dataset->fieldIndex(field));
}

// Record numbers start at 1 while rows start at 0, so row 0 becomes record 1. The record must be
// made current first, because setFieldText() names no row. Posting ends the edit, so that a later
// check of the dataset's state sees only what the window did.
void TestDropDownEditors::setField(int row, const QString &field, const QString &text)
{
    m_dataset->setRecNo(row + 1);
    m_dataset->setFieldText(field, text);
    m_dataset->post();
}

// The windows are child dialogs of the grid and are found by object name. They exist while closed,
// and stay when their editor is switched off, so tests can ask a window that was never opened
// whether it is visible.
QDialog *TestDropDownEditors::form(Editor editor) const
{
    return m_grid->findChild<QDialog *>(formOf(editor));
}

// Null if the dialog is missing or belongs to another class. The pointer stays usable after the
// window closes, which lets tests read its selection afterwards.
ColourDropDown *TestDropDownEditors::colourForm() const
{
    return qobject_cast<ColourDropDown *>(form(Editor::Colour));
}

StdModeDropDown *TestDropDownEditors::stdModeForm() const
{
    return qobject_cast<StdModeDropDown *>(form(Editor::StdMode));
}

// A failing QVERIFY returns only from this helper. The failure is recorded, but the calling test
// carries on with its next line.
void TestDropDownEditors::open(int row, Editor editor)
{
    QVERIFY(m_editors->openEditor(cell(row, fieldOf(editor))));
    QVERIFY(form(editor)->isVisible());
}

// Attaching.

void TestDropDownEditors::attachFindsColumnsByField_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("field names") << QStringList();
    QTest::newRow("Chinese captions")
        << QStringList {QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("分类"),
               QStringLiteral("无"), QStringLiteral("颜色"), QStringLiteral("特殊条件")};
    // Titles naming other fields must not draw the editors to the wrong columns.
    QTest::newRow("misleading captions")
        << QStringList {QStringLiteral("Color"), QStringLiteral("StdMode"), QStringLiteral("Need"),
               QStringLiteral("Color"), QStringLiteral("Anicount"), QStringLiteral("Name")};
}

// Editors must be placed by field name, whatever the column titles say. Under the misleading
// captions column 0 is titled Color, yet the colour editor belongs on column 4.
void TestDropDownEditors::attachFindsColumnsByField()
{
    QFETCH(QStringList, captions);
    m_grid->model()->setCaptions(captions);
    m_editors->attachAll();
    QVERIFY(m_errors.isEmpty());
    // Gathers the columns that should have a delegate, so the closing loop can also prove that the
    // others, Idx and Name, have none. Checking the four editors alone would miss a stray
    // delegate.
    QSet<int> withEditor;
    for (Editor editor : {Editor::Colour, Editor::Anicount, Editor::StdMode, Editor::Need}) {
        const int column = m_dataset->fieldIndex(fieldOf(editor));
        QCOMPARE(m_editors->attachedColumn(editor), column);
        QVERIFY(m_grid->itemDelegateForColumn(column));
        withEditor << column;
    }
    for (int column = 0; column < m_grid->model()->columnCount(); ++column)
        QCOMPARE(m_grid->itemDelegateForColumn(column) != nullptr, withEditor.contains(column));
}

void TestDropDownEditors::switchOffDetaches_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::newRow("Color") << Editor::Colour;
    QTest::newRow("Anicount") << Editor::Anicount;
    QTest::newRow("StdMode") << Editor::StdMode;
    QTest::newRow("Need") << Editor::Need;
}

// Turns one switch off and on again, and runs only the matching attach operation after each
// change.
void TestDropDownEditors::switchOffDetaches()
{
    QFETCH(Editor, editor);
    // Each switch runs only its own operation.
    void (DropDownEditors::*const attaches[])()
        = {&DropDownEditors::AttachColorEditor, &DropDownEditors::AttachAnicountEditor,
            &DropDownEditors::AttachStdModeEditor, &DropDownEditors::AttachNeedEditor};
    // The table of member pointers is indexed by the enumerator, so its order must match fieldOf()
    // and formOf().
    const auto attach = attaches[int(editor)];
    m_editors->attachAll();
    const int column = m_dataset->fieldIndex(fieldOf(editor));
    QVERIFY(m_grid->itemDelegateForColumn(column));

    // Writing the flag is followed by the attach call that acts on it: with the flag off, the same
    // operation removes the editor.
    m_store->writeFlag(settingOf(editor), false);
    (m_editors.get()->*attach)();
    QCOMPARE(m_editors->attachedColumn(editor), -1);
    QCOMPARE(m_grid->itemDelegateForColumn(column), nullptr);
    // Detaching has to close every way in, so the direct call is tried here and the key on the
    // current cell just after.
    QVERIFY(!m_editors->openEditor(cell(0, fieldOf(editor))));
    m_grid->setCurrentIndex(cell(0, fieldOf(editor)));
    QTest::keyClick(m_grid, Qt::Key_F4);
    QVERIFY(!form(editor)->isVisible());
    // The other switches are untouched.
    for (Editor other : {Editor::Colour, Editor::Anicount, Editor::StdMode, Editor::Need}) {
        if (other != editor)
            QVERIFY(m_grid->itemDelegateForColumn(m_dataset->fieldIndex(fieldOf(other))));
    }

    // Switching on again must restore the editor to the same column, which shows that detaching
    // left nothing behind that blocks it.
    m_store->writeFlag(settingOf(editor), true);
    (m_editors.get()->*attach)();
    QCOMPARE(m_editors->attachedColumn(editor), column);
    QVERIFY(m_grid->itemDelegateForColumn(column));
}

// Attaching a second time after another dataset is loaded must move the editors and clear the old
// columns. Color goes from column 4 to 2 and StdMode from 2 to 4, while Anicount stays at 3.
void TestDropDownEditors::followsItsFieldAfterAnotherLoad()
{
    m_editors->attachAll();
    // Another table: StdMode and Color change places and there is no Need.
    const QList<Field> fields
        = {itemFields[0], itemFields[1], itemFields[4], itemFields[3], itemFields[2]};
    auto shared = std::make_shared<MemoryStorage::Shared>();
    shared->rows = {Row {{qint64(1), QStringLiteral("木剑"), qint64(7), qint64(0), qint64(4)}, 0}};
    // A local dataset, destroyed when the test returns, so the grid has to let go of it before
    // that.
    Dataset other(std::make_unique<MemoryStorage>(fields, shared));
    m_grid->setDataset(&other);
    m_editors->attachAll();
    QVERIFY(m_errors.isEmpty());

    QCOMPARE(m_editors->attachedColumn(Editor::Colour), 2);
    QCOMPARE(m_editors->attachedColumn(Editor::Anicount), 3);
    QCOMPARE(m_editors->attachedColumn(Editor::StdMode), 4);
    QCOMPARE(m_editors->attachedColumn(Editor::Need), -1);
    // Only Idx and Name, columns 0 and 1, are without an editor in this table.
    for (int column = 0; column < m_grid->model()->columnCount(); ++column)
        QCOMPARE(m_grid->itemDelegateForColumn(column) != nullptr, column >= 2);
    // The former Need column (5) is beyond this table and keeps no editor either.
    QCOMPARE(m_grid->itemDelegateForColumn(5), nullptr);

    // The value 7 comes from the new table's Color column. Numbers below 32 equal their cell, so
    // cell 7 shows that the window read the new dataset and not the old one.
    QVERIFY(m_editors->openEditor(m_grid->model()->index(0, 2)));
    QCOMPARE(colourForm()->selectedCell(), 7);
    colourForm()->reject();
    // Detaches the grid from the local dataset before that goes out of scope. The dataset of the
    // fixture is not put back, because cleanup() needs none.
    m_grid->setDataset(nullptr);
}

// Crosses the four editors with the five triggers, giving 20 rows with names such as "Color, F4".
void TestDropDownEditors::opensUnderTheCell_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<Trigger>("trigger");
    const std::pair<const char *, Trigger> triggers[] = {{"cell button", Trigger::CellButton},
        {"F4", Trigger::F4}, {"Alt+Down", Trigger::AltDown},
        {"editor button", Trigger::EditorButton}, {"F4 in editor", Trigger::EditorF4}};
    for (Editor editor : {Editor::Colour, Editor::Anicount, Editor::StdMode, Editor::Need}) {
        for (const auto &[name, trigger] : triggers) {
            QTest::addRow("%s, %s", qPrintable(fieldOf(editor)), name) << editor << trigger;
        }
    }
}

// Whatever the trigger, the window must open directly below the cell, make the cell's row current,
// leave the other windows closed, and change nothing when it is rejected.
void TestDropDownEditors::opensUnderTheCell()
{
    QFETCH(Editor, editor);
    QFETCH(Trigger, trigger);
    m_editors->attachAll();
    const QModelIndex index = cell(1, fieldOf(editor));
    // Scrolling comes before visualRect(), since the rectangle is in viewport coordinates and a
    // later scroll would make both the click and the expected position wrong.
    m_grid->scrollTo(index);
    const QRect rect = m_grid->visualRect(index);
    QVERIFY(!form(editor)->isVisible());

    switch (trigger) {
    case Trigger::CellButton:
        // The button sits at the right end of the cell, on every row.
        QTest::mouseClick(
            m_grid->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
        break;
    case Trigger::F4:
    case Trigger::AltDown:
        m_grid->setCurrentIndex(index);
        if (trigger == Trigger::F4)
            QTest::keyClick(m_grid, Qt::Key_F4);
        else
            QTest::keyClick(m_grid, Qt::Key_Down, Qt::AltModifier);
        break;
    case Trigger::EditorButton:
    case Trigger::EditorF4: {
        m_grid->setCurrentIndex(index);
        m_grid->edit(index);
        // An item view creates its cell editor as a child of the viewport, so it is looked for
        // there. The "..." button is in turn a child of the line edit.
        auto *line = m_grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(line);
        auto *button = line->findChild<QToolButton *>();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("..."));
        if (trigger == Trigger::EditorButton)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(line, Qt::Key_F4);
        break;
    }
    }

    QDialog *window = form(editor);
    QVERIFY(window->isVisible());
    // The row was not made current beforehand for the cell button, so here the click itself must
    // have moved it. Row 1 is record 2.
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(m_dataset->recNo(), 2);
    // QRect::bottomLeft() is the last pixel row inside the cell, so the window's frame starts one
    // pixel further down.
    const QPoint under = m_grid->viewport()->mapToGlobal(rect.bottomLeft());
    QCOMPARE(window->frameGeometry().top(), under.y() + 1);
    // Only a window narrower than 700 pixels is held to the cell's left edge. The vertical
    // position is checked for all.
    if (window->frameGeometry().width() < 700)
        QCOMPARE(window->frameGeometry().left(), under.x());
    // Every other window stays closed.
    for (Editor other : {Editor::Colour, Editor::Anicount, Editor::StdMode, Editor::Need}) {
        if (other != editor)
            QVERIFY(!form(other)->isVisible());
    }
    // An editor that was open on the cell has gone.
    QTRY_VERIFY(!m_grid->viewport()->findChild<QLineEdit *>());

    const QString before = fieldText(1, fieldOf(editor));
    window->reject();
    QVERIFY(!window->isVisible());
    QCOMPARE(fieldText(1, fieldOf(editor)), before);
    QVERIFY(m_errors.isEmpty());
}

// Idx is tried with the key and Name with the direct call. Neither column has an editor, so all
// four windows must stay closed.
void TestDropDownEditors::noEditorNoWindow()
{
    m_editors->attachAll();
    m_grid->setCurrentIndex(cell(0, QStringLiteral("Idx")));
    QTest::keyClick(m_grid, Qt::Key_F4);
    QVERIFY(!m_editors->openEditor(cell(0, QStringLiteral("Name"))));
    for (Editor editor : {Editor::Colour, Editor::Anicount, Editor::StdMode, Editor::Need})
        QVERIFY(!form(editor)->isVisible());
}

void TestDropDownEditors::frozenColumnKeepsItsButton_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<bool>("left");
    QTest::newRow("Color, left") << Editor::Colour << true;
    QTest::newRow("Color, right") << Editor::Colour << false;
    QTest::newRow("StdMode, left") << Editor::StdMode << true;
    QTest::newRow("StdMode, right") << Editor::StdMode << false;
}

// A frozen column is drawn by a separate view laid over the grid. The button must work there too,
// and the window must be placed by the overlay's geometry.
void TestDropDownEditors::frozenColumnKeepsItsButton()
{
    QFETCH(Editor, editor);
    QFETCH(bool, left);
    m_editors->attachAll();
    const QModelIndex index = cell(1, fieldOf(editor));
    const int columns = m_grid->model()->columnCount();
    // Six columns of 220 pixels make 1320, wider than the 700 pixel host, so the grid has
    // something to scroll.
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnWidth(column, 220);
    // Counts are chosen so that the tested column is the innermost frozen one. Color is column 4
    // of 6: freezing on the left takes 4 + 1 = 5 columns, on the right 6 - 4 = 2.
    if (left)
        m_grid->setFrozenColumns(index.column() + 1, 0);
    else
        m_grid->setFrozenColumns(0, columns - index.column());
    // Scrolled so the grid's own cell of that column lies elsewhere or out of sight.
    m_grid->horizontalScrollBar()->setValue(left ? m_grid->horizontalScrollBar()->maximum() : 0);
    QTableView *overlay = m_grid->frozenViews().at(left ? 0 : 1);
    QVERIFY(overlay->isVisible());
    QVERIFY(overlay->itemDelegateForColumn(index.column()));
    // The overlay needs a delegate object of its own, distinct from the one the grid uses for the
    // same column.
    QVERIFY(overlay->itemDelegateForColumn(index.column())
        != m_grid->itemDelegateForColumn(index.column()));

    // Measured in the overlay, because the grid's rectangle for the same index refers to a
    // different place on screen.
    const QRect rect = overlay->visualRect(index);
    QTest::mouseClick(
        overlay->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
    QDialog *window = form(editor);
    QVERIFY(window->isVisible());
    QCOMPARE(m_dataset->recNo(), 2);
    QCOMPARE(
        window->frameGeometry().top(), overlay->viewport()->mapToGlobal(rect.bottomLeft()).y() + 1);
    window->reject();

    // The cell's line editor, opened in the overlay, carries the button too.
    m_grid->setCurrentIndex(index);
    // Editing is requested from the grid, but for a frozen column the line editor appears in the
    // overlay's viewport.
    m_grid->edit(index);
    auto *line = overlay->viewport()->findChild<QLineEdit *>();
    QVERIFY(line);
    auto *button = line->findChild<QToolButton *>();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(window->isVisible());
    window->reject();

    // Switched off, the overlay's column loses the button with the grid's.
    m_store->writeFlag(settingOf(editor), false);
    m_editors->attachAll();
    QCOMPARE(overlay->itemDelegateForColumn(index.column()), nullptr);
    QVERIFY(m_errors.isEmpty());
}

// The colour editor.

void TestDropDownEditors::colourInitialSelection_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << QString() << "0" << 0 << "0";
    QTest::newRow("31") << QString() << "31" << 31 << "31";
    // Opening with 5 beforehand tells "selects none" apart from "keeps the old selection", which
    // would show cell 5.
    QTest::newRow("32 selects none") << "5"
                                     << "32" << int(ColourPalette::NoCell) << "32";
    QTest::newRow("33") << QString() << "33" << 32 << "33";
    QTest::newRow("255") << QString() << "255" << 254 << "255";
    // A number outside 0 to 255 leaves both the selection and the label of the previous opening:
    // with 5 before, 256 still shows cell 5.
    QTest::newRow("256 keeps the selection") << "5"
                                             << "256" << 5 << "5";
    QTest::newRow("-1 keeps the selection") << "40"
                                            << "-1" << 39 << "40";
}

// The same window object is reused between openings, so a selection can carry over from one to the
// next.
void TestDropDownEditors::colourInitialSelection()
{
    QFETCH(QString, earlier);
    QFETCH(QString, value);
    // This local hides the member function cell() within the test, so the index is looked up
    // through open() instead.
    QFETCH(int, cell);
    QFETCH(QString, label);
    m_editors->attachAll();
    ColourDropDown *colour = colourForm();
    // The earlier opening is rejected, so it leaves its mark on the window only and not on the
    // dataset.
    if (!earlier.isEmpty()) {
        setField(0, QStringLiteral("Color"), earlier);
        open(0, Editor::Colour);
        colour->reject();
    }
    setField(0, QStringLiteral("Color"), value);
    open(0, Editor::Colour);
    QCOMPARE(colour->selectedCell(), cell);
    // Label4 shows the colour number, which differs from the cell from 33 upwards. Label1 shows
    // the Name of the row.
    QCOMPARE(colour->findChild<QLabel *>(QStringLiteral("Label4"))->text(), label);
    QCOMPARE(colour->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("木剑"));
    QCOMPARE(colour->windowTitle(), QStringLiteral("颜色值"));
}

// The cells after 254 are fillers that stand for no colour. Clicking one moves the selection, but
// label and preview stay with the last real colour.
void TestDropDownEditors::colourClicksAndReturn_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("edited");
    // Row 0 holds colour 33 (cell 32).
    QTest::newRow("cell 254 gives 255") << QList<int> {254} << "确定"
                                        << "255"
                                        << "#ffffff"
                                        << "255" << true;
    QTest::newRow("cell 1") << QList<int> {1} << "确定"
                            << "1"
                            << "#800000"
                            << "1" << true;
    QTest::newRow("cell 31") << QList<int> {31} << "确定"
                             << "31"
                             << "#ffaa99"
                             << "31" << true;
    // Cell 100 is clicked first so that returning to 32 is a real change of selection. The value
    // written equals the stored 33, yet the row still counts as edited.
    QTest::newRow("cell 32 gives 33") << QList<int> {100, 32} << "确定"
                                      << "33"
                                      << "#733929"
                                      << "33" << true;
    // With a filler selected, confirming writes nothing: the label still says 255 from the earlier
    // click, but the field keeps 33.
    QTest::newRow("filler after 254") << QList<int> {254, 260} << "确定"
                                      << "255"
                                      << "#ffffff"
                                      << "33" << false;
    QTest::newRow("last filler") << QList<int> {7, 274} << "确定"
                                 << "7"
                                 << "#c0c0c0"
                                 << "33" << false;
    QTest::newRow("double click") << QList<int> {200} << "double"
                                  << "201"
                                  << "#183100"
                                  << "201" << true;
    QTest::newRow("cancel") << QList<int> {10} << "取消"
                            << "10"
                            << "#7b7373"
                            << "33" << false;
}

// Clicks through the cells in order, closes the window as the row says, then compares the label,
// the preview, the field and the state of the dataset.
void TestDropDownEditors::colourClicksAndReturn()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QString, close);
    QFETCH(QString, label);
    QFETCH(QString, preview);
    QFETCH(QString, written);
    QFETCH(bool, edited);
    m_editors->attachAll();
    open(0, Editor::Colour);
    ColourDropDown *colour = colourForm();
    QWidget *panel = colour->findChild<QWidget *>(QStringLiteral("sColorsPanel1"));
    QVERIFY(panel);
    // The starting point for every row: the stored 33 selects cell 32.
    QCOMPARE(colour->selectedCell(), 32);

    // cellRect() is in the panel's coordinates, which is why the clicks go to the panel and not to
    // the window.
    for (int c : std::as_const(clicks)) {
        QTest::mouseClick(panel, Qt::LeftButton, {}, colour->cellRect(c).center());
        // On the last cell a double click follows the single one and closes the window by itself,
        // so no button is pressed later. The selection can still be read from the closed window.
        if (close == QLatin1String("double") && c == clicks.last())
            QTest::mouseDClick(panel, Qt::LeftButton, {}, colour->cellRect(c).center());
        QCOMPARE(colour->selectedCell(), c);
    }
    QCOMPARE(colour->findChild<QLabel *>(QStringLiteral("Label4"))->text(), label);
    QCOMPARE(colour->previewColour(), QColor(preview));
    if (close != QLatin1String("double"))
        QTest::mouseClick(buttonNamed(colour, close), Qt::LeftButton);

    QVERIFY(!colour->isVisible());
    QCOMPARE(fieldText(0, QStringLiteral("Color")), written);
    // Nothing written leaves the row unedited; cell 32 writes 33 again.
    QCOMPARE(m_dataset->state() == Dataset::State::Edit, edited);
    QVERIFY(m_errors.isEmpty());
    // The keys go on to the grid, whichever way the window closed.
    QTRY_COMPARE(QApplication::focusWidget(), m_grid);
}

// Confirming without a selected cell must not write, even though the label shows 32. The Browse
// state proves that the row was never touched, where the unchanged text alone would not.
void TestDropDownEditors::colourNumber32WritesNothing()
{
    m_editors->attachAll();
    open(3, Editor::Colour);
    ColourDropDown *colour = colourForm();
    QCOMPARE(colour->selectedCell(), int(ColourPalette::NoCell));
    QCOMPARE(colour->findChild<QLabel *>(QStringLiteral("Label4"))->text(), QStringLiteral("32"));
    QCOMPARE(
        colour->findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("NoCell"));
    QTest::mouseClick(buttonNamed(colour, QStringLiteral("确定")), Qt::LeftButton);
    QVERIFY(!colour->isVisible());
    QCOMPARE(fieldText(3, QStringLiteral("Color")), QStringLiteral("32"));
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
}

// Row 2 has a null Color, so there is no number to select. The opening fails with one InvalidValue
// error and the window stays closed, and the failure must not get in the way of the next opening.
void TestDropDownEditors::colourEmptyValueIsReported()
{
    m_editors->attachAll();
    QVERIFY(!m_editors->openEditor(cell(2, QStringLiteral("Color"))));
    QVERIFY(!colourForm()->isVisible());
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_errors[0].second, ToolkitError::Kind::InvalidValue);
    // The next row opens as usual.
    open(1, Editor::Colour);
    QCOMPARE(colourForm()->selectedCell(), 254);
}

// Reading still works on read-only storage, so the window opens as usual and the refusal only
// comes with the write.
void TestDropDownEditors::refusedWriteIsReported()
{
    m_editors->attachAll();
    // Set through the shared state, since the dataset already owns the storage.
    m_shared->readOnly = true;
    open(0, Editor::Colour);
    ColourDropDown *colour = colourForm();
    colour->clickCell(254);
    QTest::mouseClick(buttonNamed(colour, QStringLiteral("确定")), Qt::LeftButton);
    // Exactly one error is expected, and the field must go back to, or stay at, its stored value.
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_errors[0].second, ToolkitError::Kind::ReadOnly);
    QCOMPARE(fieldText(0, QStringLiteral("Color")), QStringLiteral("33"));
}

// Losing activation closes the window like a cancel: the cell picked before is dropped.
void TestDropDownEditors::closesOnDeactivation()
{
    m_editors->attachAll();
    open(0, Editor::Colour);
    ColourDropDown *colour = colourForm();
    // The window has to be active first, otherwise activating the host would deactivate nothing
    // and the test would wait in vain.
    QTRY_VERIFY(colour->isActiveWindow());
    colour->clickCell(254);
    m_host->activateWindow();
    QTRY_VERIFY(!colour->isVisible());
    QCOMPARE(fieldText(0, QStringLiteral("Color")), QStringLiteral("33"));
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
}

// The StdMode editor.

void TestDropDownEditors::stdModeListFilled()
{
    m_editors->attachAll();
    open(0, Editor::StdMode);
    StdModeDropDown *stdMode = stdModeForm();
    QCOMPARE(stdMode->windowTitle(), QStringLiteral("分类号"));
    QCOMPARE(stdMode->findChild<QGroupBox *>()->title(), QStringLiteral("木剑"));
    QCOMPARE(stdMode->findChild<QSpinBox *>(QStringLiteral("SpinEdit1"))->value(), 5);
    auto *list = stdMode->findChild<QTableWidget *>(QStringLiteral("NextGrid1"));
    QVERIFY(list);
    QCOMPARE(list->rowCount(), 91);
    QCOMPARE(list->columnCount(), 4);
    const QStringList titles = {QStringLiteral("分类号"), QStringLiteral("Gom"),
        QStringLiteral("Gee"), QStringLiteral("备注说明")};
    for (int column = 0; column < 4; ++column)
        QCOMPARE(list->horizontalHeaderItem(column)->text(), titles[column]);
    QCOMPARE(visibleRows(list), range(0, 90));
    const QStringList row19 = {QStringLiteral("19"), QStringLiteral("项链"), QStringLiteral("项链"),
        QStringLiteral("魔法躲避、幸运")};
    for (int column = 0; column < 4; ++column)
        QCOMPARE(list->item(19, column)->text(), row19[column]);
    QCOMPARE(list->item(90, 0)->text(), QStringLiteral("90"));
    QCOMPARE(list->item(90, 2)->text(), QStringLiteral("灵玉"));
    // The remark of row 0 is a single ideographic space, U+3000. It looks blank but is not an
    // empty string.
    QCOMPARE(list->item(0, 3)->text(), QString(QChar(0x3000)));
    QCOMPARE(stdMode->GetUppText(2, 30), QStringLiteral("照明物、勋章"));
}

// Gom and Gee are columns with different texts, so the same word finds different rows in each.
// Each search word is tried with mode and text set in either order.
void TestDropDownEditors::stdModeSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("modeFirst");
    QTest::addColumn<QList<int>>("rows");
    const QList<int> gom = QList<int> {8, 9, 12, 13, 14, 17, 18, 27} + range(32, 47)
        + QList<int> {50, 52} + range(54, 61) + range(66, 90);
    const QList<int> gee = QList<int> {8, 9, 13, 14, 17, 18, 27} + range(32, 48)
        + QList<int> {50, 52} + range(54, 61) + range(70, 74);
    // The expected result for both columns is the union, built in ascending order to match
    // visibleRows(). Here it equals the Gom rows plus row 48, which only Gee has.
    QList<int> all;
    for (int row = 0; row <= 90; ++row) {
        if (gom.contains(row) || gee.contains(row))
            all << row;
    }
    // Changing either control must run the search again. If only one did, one of the two orders
    // would show stale rows.
    for (bool modeFirst : {true, false}) {
        const char *order = modeFirst ? "mode, then text" : "text, then mode";
        QTest::addRow("杂物 Gom, %s", order) << "杂物"
                                             << "Gom" << modeFirst << gom;
        QTest::addRow("杂物 Gee, %s", order) << "杂物"
                                             << "Gee" << modeFirst << gee;
        QTest::addRow("杂物 全部, %s", order) << "杂物"
                                              << "全部" << modeFirst << all;
        QTest::addRow("衣服 Gom, %s", order) << "衣服"
                                             << "Gom" << modeFirst << QList<int> {10, 11};
        QTest::addRow("衣服 Gee, %s", order) << "衣服"
                                             << "Gee" << modeFirst << QList<int> {10, 11, 66, 67};
        QTest::addRow("时装 Gom, %s", order) << "时装"
                                             << "Gom" << modeFirst << QList<int>();
    }
    // An empty search text hides nothing, whichever column is chosen.
    QTest::newRow("empty text") << ""
                                << "Gee" << false << range(0, 90);
    // The trailing space counts as part of the text, so nothing matches although the word alone
    // finds many rows.
    QTest::newRow("untrimmed text") << "杂物 "
                                    << "全部" << true << QList<int>();
}

// Only visibility is compared: a search hides rows and does not remove them, so the row numbers
// stay the same.
void TestDropDownEditors::stdModeSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(bool, modeFirst);
    QFETCH(QList<int>, rows);
    m_editors->attachAll();
    open(0, Editor::StdMode);
    StdModeDropDown *stdMode = stdModeForm();
    auto *list = stdMode->findChild<QTableWidget *>(QStringLiteral("NextGrid1"));
    auto *edit = stdMode->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QRadioButton *radio = radioNamed(stdMode, mode);
    QVERIFY(radio);
    // On first opening the mode for all columns is the checked one.
    QVERIFY(radioNamed(stdMode, QStringLiteral("全部"))->isChecked());
    if (modeFirst) {
        QTest::mouseClick(radio, Qt::LeftButton);
        edit->setText(text);
    } else {
        edit->setText(text);
        QTest::mouseClick(radio, Qt::LeftButton);
    }
    QVERIFY(radio->isChecked());
    QCOMPARE(visibleRows(list), rows);
}

// After a cancelled search the next opening shows all rows again and searches in mode All, even
// though the text box and the checked button still show the old search.
void TestDropDownEditors::stdModeReopenShowsEveryRowInModeAll()
{
    m_editors->attachAll();
    open(0, Editor::StdMode);
    StdModeDropDown *stdMode = stdModeForm();
    auto *list = stdMode->findChild<QTableWidget *>(QStringLiteral("NextGrid1"));
    auto *edit = stdMode->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    edit->setText(QStringLiteral("杂物"));
    QTest::mouseClick(radioNamed(stdMode, QStringLiteral("Gom")), Qt::LeftButton);
    const QList<int> gomRows = QList<int> {8, 9, 12, 13, 14, 17, 18, 27} + range(32, 47)
        + QList<int> {50, 52} + range(54, 61) + range(66, 90);
    QCOMPARE(visibleRows(list), gomRows);
    QTest::mouseClick(buttonNamed(stdMode, QStringLiteral("取消")), Qt::LeftButton);
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);

    open(1, Editor::StdMode);
    QCOMPARE(stdMode->findChild<QGroupBox *>()->title(), QStringLiteral("屠龙"));
    QCOMPARE(stdMode->findChild<QSpinBox *>(QStringLiteral("SpinEdit1"))->value(), 6);
    // The box and the buttons keep what they showed; the rows and the mode start afresh.
    QCOMPARE(edit->text(), QStringLiteral("杂物"));
    QVERIFY(radioNamed(stdMode, QStringLiteral("Gom"))->isChecked());
    // The mode in force and the checked button disagree at this point, so each is checked
    // separately.
    QCOMPARE(stdMode->searchMode(), StdModeCatalogue::SearchMode::All);
    QCOMPARE(visibleRows(list), range(0, 90));
    // Shows that mode All is really used: the Gom column alone would give rows 10 and 11, while 66
    // and 67 come from Gee.
    edit->setText(QStringLiteral("衣服"));
    QCOMPARE(visibleRows(list), (QList<int> {10, 11, 66, 67}));
}

// Each action is a small script split at the spaces: "row N" double clicks a row, "type N" enters
// a number, and the last word says how to close the window.
void TestDropDownEditors::stdModeReturns_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("edited");
    QTest::newRow("double click row 30") << "row 30"
                                         << "30" << true;
    QTest::newRow("double click row 90") << "row 90"
                                         << "90" << true;
    QTest::newRow("typed, 确定") << "type 12345 ok"
                                 << "12345" << true;
    QTest::newRow("typed, Enter") << "type 77 enter"
                                  << "77" << true;
    // Confirming writes even when the number was not changed, so the row counts as edited while
    // the value stays 5.
    QTest::newRow("确定 unchanged") << "ok"
                                    << "5" << true;
    QTest::newRow("typed, 取消") << "type 9 cancel"
                                 << "5" << false;
}

void TestDropDownEditors::stdModeReturns()
{
    QFETCH(QString, action);
    QFETCH(QString, written);
    QFETCH(bool, edited);
    m_editors->attachAll();
    open(0, Editor::StdMode);
    StdModeDropDown *stdMode = stdModeForm();
    auto *list = stdMode->findChild<QTableWidget *>(QStringLiteral("NextGrid1"));
    auto *spin = stdMode->findChild<QSpinBox *>(QStringLiteral("SpinEdit1"));
    const QStringList words = action.split(QLatin1Char(' '));
    if (words[0] == QLatin1String("row")) {
        // The row index doubles as the number to be written, so "row 30" expects 30.
        QTableWidgetItem *item = list->item(words[1].toInt(), 1);
        // The row has to be scrolled into view before its rectangle is read, or the click would
        // land outside the viewport.
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        // A real double click starts with a single one; the view needs that press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
        if (words[0] == QLatin1String("type")) {
            // Selecting everything makes the typed digits replace the 5 that is already there
            // instead of being added to it.
            spin->selectAll();
            QTest::keyClicks(spin, words[1]);
        }
        // For the one word action "ok" the first and the last word are the same, so nothing is
        // typed and the window is simply confirmed.
        const QString close = words.last();
        if (close == QLatin1String("enter"))
            QTest::keyClick(spin, Qt::Key_Return);
        else
            QTest::mouseClick(
                buttonNamed(stdMode,
                    close == QLatin1String("ok") ? QStringLiteral("确定") : QStringLiteral("取消")),
                Qt::LeftButton);
    }
    QVERIFY(!stdMode->isVisible());
    QCOMPARE(fieldText(0, QStringLiteral("StdMode")), written);
    QCOMPARE(m_dataset->state() == Dataset::State::Edit, edited);
    QVERIFY(m_errors.isEmpty());
}

// The placeholders.

void TestDropDownEditors::placeholdersOpen_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::newRow("Anicount") << Editor::Anicount;
    QTest::newRow("Need") << Editor::Need;
}

// The Anicount and Need windows open and close but offer nothing to choose, so the field must come
// through unchanged.
void TestDropDownEditors::placeholdersOpen()
{
    QFETCH(Editor, editor);
    m_editors->attachAll();
    // Posted before the window opens, so the Browse state at the end shows that the window itself
    // started no edit.
    setField(0, fieldOf(editor), QStringLiteral("3"));
    m_grid->setCurrentIndex(cell(0, fieldOf(editor)));
    QTest::keyClick(m_grid, Qt::Key_F4);
    QDialog *window = form(editor);
    QVERIFY(window->isVisible());
    QVERIFY(qobject_cast<PlaceholderDropDown *>(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("触发号"));
    QCOMPARE(window->findChild<QGroupBox *>()->title(), QStringLiteral("触发"));
    // With a maximum of 0 the spin box cannot take on the stored 3, which makes it worth checking
    // that closing does not write a 0 back.
    QCOMPARE(window->findChild<QSpinBox *>()->maximum(), 0);
    QCOMPARE(window->findChild<QTableWidget *>()->rowCount(), 0);
    // Pressing this button leaves the window open. Escape is what closes it.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QCOMPARE(fieldText(0, fieldOf(editor)), QStringLiteral("3"));
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
}

// Generates main() with an application object and runs the private slots. The moc file has to be
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDropDownEditors)
#include "tst_dropdowneditors.moc"
