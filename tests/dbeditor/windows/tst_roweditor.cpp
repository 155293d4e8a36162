// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/paradox/paradoxfilelock.h"
#include "promptrecorder.h"
#include "rowtables.h"
#include "shell/edithistory.h"
#include "widgets/datagrid.h"
#include "widgets/folderedit.h"
#include "windowparts.h"
#include "windows/mainwindow.h"
#include "windows/roweditor.h"
#include "windows/tablepage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace RowTables;

namespace {

// The numbers have gaps and none equals the row's position, so renumbering has to change each of
// them: 5, 9, 12, 40 become 0, 1, 2, 3. The third value is the Stdmode that the category filter
// tests. Three of the rows carry 5 or 6 and 布衣 carries 10, so a filtered view differs from the
// whole table.
const QList<Row> items = {item(5, QStringLiteral("木剑"), 5), item(9, QStringLiteral("布衣"), 10),
    item(12, QStringLiteral("屠龙"), 6), item(40, QStringLiteral("炼狱剑"), 5)};

/// The first item row put back.
const QStringList renumbered {"0|木剑|5", "1|布衣|10", "2|屠龙|6", "3|炼狱剑|5"};
/// The item rows as the fixture stores them.
const QStringList asStored {"5|木剑|5", "9|布衣|10", "12|屠龙|6", "40|炼狱剑|5"};

/// Every row the grid shows, as independentRows writes them.
QStringList gridRows(const DataGrid *grid)
{
    // Reading goes through the model by logical column, so a column dragged in the header does not
    // change the order of the joined texts.
    const QAbstractItemModel *model = grid->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
        rows << texts.join(u'|');
    }
    return rows;
}

} // namespace

// Drives a real main window over table files in a temporary folder and checks sorting, deleting,
// pasting, undo and menu states. A test builds its tables and window with openServer, triggers
// buttons or actions by object name, and then compares the dataset or grid with what
// independentRows reads back from the files. Messages go to a recorder in place of a dialog, so a
// test can count and read them. Folder, settings path and recorder are set up anew for each test,
// so tests share no stored data.
class TestRowEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function, and around each data row of a
    // data-driven one. The paradox and sqlite runs of the sorting test therefore start from
    // separate folders.
    void init();
    void cleanup();
    void sortingRenumbersEveryItemAndPutsTheWindowBack_data();
    void sortingRenumbersEveryItemAndPutsTheWindowBack();
    void sortingKeepsTheFieldSearchFilter();
    void failedSortingIsToldAndUndone();
    void readOnlyTablesAreRefused();
    void lockedTableRefusesTheDeleteAndShowsTheFile();
    void rowMenusCopyPasteUndoRedo();
    void menusFollowTheRows();

private:
    /// A server whose database folder holds the three tables (items as above, the others
    /// empty) in `form`; the window opened on it in that form.
    std::unique_ptr<MainWindow> openServer(const QString &form, bool sqliteItems = true);
    // The window is opened on the "server" folder above this one, so the path below it has to
    // match where the program looks for its tables.
    QString dbFolder() const { return m_dir->filePath(QStringLiteral("server/Mud2/DB")); }
    // Looks the button up by object name on each call, and gives null if the window has no such
    // child.
    QPushButton *sortButton(MainWindow &window) const
    {
        return window.findChild<QPushButton *>(QStringLiteral("Button5"));
    }

    // Replacing this in init deletes the previous test's folder, since QTemporaryDir removes its
    // directory when destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed pointer: ownership goes to Prompt::install in init, so use it only between init and
    // cleanup.
    PromptRecorder *m_prompt = nullptr;
};

void TestRowEditor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Points the settings at a file in the temporary folder, so a run neither reads nor changes
    // the user's own. It must be set before a window is created.
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    auto prompt = std::make_unique<PromptRecorder>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
}

void TestRowEditor::cleanup()
{
    // Takes the recorder out again. The test's window is a local variable and is already destroyed
    // by now, so it never outlives the recorder.
    Prompt::install(nullptr);
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

// Writes the table files first, then opens and shows the window, and switches it to SQLite if
// asked. The caller owns the window.
std::unique_ptr<MainWindow> TestRowEditor::openServer(const QString &form, bool sqliteItems)
{
    // The Paradox tables are there in either case: the first load opens them.
    QDir().mkpath(dbFolder());
    QStringList forms {QStringLiteral("paradox")};
    if (form == QLatin1String("sqlite"))
        forms << form;
    for (const QString &each : forms) {
        // With sqliteItems false the SQLite item table is left out, because the caller has already
        // put its own in the folder. The Paradox one is still made.
        if (each == QLatin1String("paradox") || sqliteItems)
            make(dbFolder(), each, QStringLiteral("StdItems"), items);
        // menusFollowTheRows needs this one monster row, to have something to copy, and needs the
        // skill table below to stay empty.
        make(dbFolder(), each, QStringLiteral("Monster"), {item(1, QStringLiteral("鸡"), 0)});
        make(dbFolder(), each, QStringLiteral("Magic"), {});
    }
    auto window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("server")));
    window->show();
    if (form == QLatin1String("sqlite"))
        window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
    // Drops whatever was reported while opening, so a test's message counts start at zero.
    m_prompt->shown.clear();
    return window;
}

void TestRowEditor::sortingRenumbersEveryItemAndPutsTheWindowBack_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("paradox") << QStringLiteral("paradox");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
}

void TestRowEditor::sortingRenumbersEveryItemAndPutsTheWindowBack()
{
    QFETCH(QString, form);
    auto window = openServer(form);
    Dataset *dataset = pageOf(*window, TableId::Items)->dataset();
    QVERIFY(dataset);
    // Weapons ticked, a text searched in fuzzy mode: two of four rows shown.
    window->findChild<QCheckBox *>(QStringLiteral("ZB1"))->click();
    window->findChild<QLineEdit *>(QStringLiteral("SearchEdit1"))->setText(QStringLiteral("剑"));
    // Stdmode 5 or 6 leaves 木剑, 屠龙 and 炼狱剑; the text 剑 then drops 屠龙, so two remain.
    QCOMPARE(dataset->recordCount(), 2);
    const QString filter = dataset->filter();

    // While the rows are walked the window stands still: no close, no load, no second run.
    struct During
    {
        // Each default is the value that fails its check below, so a probe that never ran cannot
        // pass. The results are stored and checked outside, because a failing QVERIFY inside the
        // lambda would return from the lambda alone.
        bool ran = false;
        bool busy = false;
        QString caption;
        bool menuEnabled = true;
        bool searchEnabled = true;
        bool captionFits = false;
        bool visibleAfterClose = false;
    } during;
    // The click below is synchronous, so this zero timer can fire before it returns only if the
    // sort itself processes events. With the window as context, the timer is dropped if the window
    // goes first.
    QTimer::singleShot(0, window.get(), [&] {
        during.ran = true;
        during.busy = partOf<RowEditor>(*window, "RowEditor")->busy();
        during.caption = sortButton(*window)->text();
        during.menuEnabled = window->menuBar()->isEnabled();
        during.searchEnabled
            = window->findChild<QPushButton *>(QStringLiteral("Button2"))->isEnabled();
        const QPushButton *button = sortButton(*window);
        // The busy caption is longer than the usual one, so the button must be wide enough to show
        // it uncut.
        during.captionFits
            = button->width() >= button->fontMetrics().horizontalAdvance(button->text());
        window->close();
        during.visibleAfterClose = window->isVisible();
        // A load that got through here could replace the dataset being walked. The pointer
        // comparison after the sort checks that the page still has the same one.
        window->LinK_DB();
        sortButton(*window)->click();
    });
    sortButton(*window)->click();
    QVERIFY(during.ran);
    QVERIFY(during.busy);
    QCOMPARE(during.caption, QStringLiteral("正在排序请稍后.."));
    QVERIFY(!during.menuEnabled);
    QVERIFY(!during.searchEnabled);
    QVERIFY(during.captionFits);
    QVERIFY(during.visibleAfterClose);
    QCOMPARE(pageOf(*window, TableId::Items)->dataset(), dataset);

    // Exactly one message also shows that the second click, made during the run, did not start
    // another sort.
    QCOMPARE(m_prompt->texts(), QStringList {QStringLiteral("排序完成！")});
    const auto stored = independentRows(dbFolder(), form);
    // Reading the SQLite file back needs the sqlite3 shell. The result is empty without it, so
    // this check has to come before the value is used.
    if (!stored)
        QSKIP("the sqlite3 shell is not installed");
    // All four rows are renumbered although the filter showed two, so the sort must look past the
    // filter and then put it back.
    QCOMPARE(*stored, renumbered);
    QVERIFY(window->findChild<QCheckBox *>(QStringLiteral("ZB1"))->isChecked());
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("SearchEdit1"))->text(),
        QStringLiteral("剑"));
    QCOMPARE(dataset->filter(), filter);
    QCOMPARE(dataset->recordCount(), 2);
    QCOMPARE(sortButton(*window)->text(), QStringLiteral("物品排序"));
    QVERIFY(sortButton(*window)->isEnabled());
    QVERIFY(window->menuBar()->isEnabled());
    QVERIFY(!partOf<RowEditor>(*window, "RowEditor")->busy());
    // One step to undo, which puts every number back.
    QAction *undo = partOf<RowEditor>(*window, "RowEditor")->undoAction();
    // Undo goes from enabled to disabled with a single trigger, so the whole renumbering is one
    // step, not one step per row.
    QVERIFY(undo->isEnabled());
    undo->trigger();
    QCOMPARE(*independentRows(dbFolder(), form), asStored);
    QVERIFY(!undo->isEnabled());
    QVERIFY(partOf<RowEditor>(*window, "RowEditor")->redoAction()->isEnabled());
}

void TestRowEditor::sortingKeepsTheFieldSearchFilter()
{
    auto window = openServer(QStringLiteral("paradox"));
    TablePage *page = pageOf(*window, TableId::Items);
    window->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->click();
    page->chooseSearchField(QStringLiteral("Name"));
    window->findChild<QLineEdit *>(QStringLiteral("SearchEdit1"))->setText(QStringLiteral("屠龙"));
    // In this mode the filter is applied by the search button, whereas the test above filters by
    // typing alone.
    window->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(page->dataset()->recordCount(), 1);

    sortButton(*window)->click();
    QCOMPARE(*independentRows(dbFolder(), QStringLiteral("paradox")), renumbered);
    QCOMPARE(page->dataset()->filter(), QStringLiteral("Name='屠龙'"));
    QVERIFY(page->dataset()->isFiltered());
    QCOMPARE(page->dataset()->recordCount(), 1);
    // 屠龙 is the third of four rows, so its number goes from 12 to 2. Reading it through the
    // dataset shows that the filtered view has the new value too, not just the file.
    QCOMPARE(page->dataset()->fieldText(0), QStringLiteral("2"));
}

void TestRowEditor::failedSortingIsToldAndUndone()
{
    auto window = openServer(QStringLiteral("sqlite"));
    // The trigger makes SQLite abort the update that would give a row number 2. That is 屠龙, third
    // in line, so the failure comes while other rows are due to change as well. It is added after
    // the window has opened the database.
    openSqliteFile(dbFolder() + QStringLiteral("/GEEM2.DB"))
        ->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON StdItems WHEN NEW.Idx = 2 "
                                 "BEGIN SELECT RAISE(ABORT, 'no renumbering here'); END"));
    Dataset *dataset = pageOf(*window, TableId::Items)->dataset();
    window->findChild<QCheckBox *>(QStringLiteral("ZB1"))->click();
    QCOMPARE(dataset->recordCount(), 3);

    sortButton(*window)->click();
    QCOMPARE(m_prompt->texts().size(), 1);
    QVERIFY2(m_prompt->texts().first().startsWith(QStringLiteral("物品排序失败：")),
        qPrintable(m_prompt->texts().first()));
    // The database's own error text must reach the user behind the fixed prefix.
    QVERIFY(m_prompt->texts().first().contains(QStringLiteral("no renumbering here")));
    const auto stored = independentRows(dbFolder(), QStringLiteral("sqlite"));
    // Without the sqlite3 shell just this comparison is left out; the checks on the window below
    // still run.
    if (stored)
        QCOMPARE(*stored, (QStringList {"5|木剑|5", "9|布衣|10", "12|屠龙|6", "40|炼狱剑|5"}));
    QCOMPARE(dataset->recordCount(), 3);
    QCOMPARE(sortButton(*window)->text(), QStringLiteral("物品排序"));
    QVERIFY(sortButton(*window)->isEnabled());
    // The failure path must also release what the sort blocked: the button, the central widget and
    // the dataset's controls. Otherwise the window would stay unusable after the message.
    QVERIFY(window->centralWidget()->isEnabled());
    QVERIFY(!dataset->controlsDisabled());
    // A sort that was rolled back must not leave a step in the history, as there is nothing to
    // undo.
    QVERIFY(!partOf<RowEditor>(*window, "RowEditor")->undoAction()->isEnabled());
}

void TestRowEditor::readOnlyTablesAreRefused()
{
    QDir().mkpath(dbFolder());
    // Made before openServer, which is told not to create the SQLite item table, so the window
    // finds this one.
    makeReadOnlySqliteItems(dbFolder());
    auto window = openServer(QStringLiteral("sqlite"), false);
    Dataset *dataset = pageOf(*window, TableId::Items)->dataset();
    QVERIFY(dataset && dataset->isReadOnly());
    window->findChild<QCheckBox *>(QStringLiteral("ZB1"))->click();
    QCOMPARE(dataset->recordCount(), 1);

    // Sort, delete and insert blank row are tried in turn, and each must give one message of its
    // own, three in all.
    sortButton(*window)->click();
    window->findChild<QAction *>(QStringLiteral("ST5"))->trigger();
    window->findChild<QAction *>(QStringLiteral("ST6"))->trigger();
    QCOMPARE(m_prompt->texts().size(), 3);
    for (const QString &text : m_prompt->texts())
        QVERIFY2(text.contains(QStringLiteral("只能读取")), qPrintable(text));
    QCOMPARE(dataset->recordCount(), 1);
    // Still browsing means that the refused insert did not leave a half-entered row open.
    QCOMPARE(dataset->state(), Dataset::State::Browse);
    QCOMPARE(dataset->filter(), QStringLiteral("Stdmode=5 or Stdmode=6"));
    // The filter shows one row, as 8|b|1 has Stdmode 1, yet datasetRows returns both, so this
    // compares the whole table.
    QCOMPARE(datasetRows(*dataset), (QStringList {"7|a|5", "8|b|1"}));
}

void TestRowEditor::lockedTableRefusesTheDeleteAndShowsTheFile()
{
    // Another program holds the item table's lock: "删除选中行" is refused, and the grid keeps
    // showing the rows of the file, so the next cell edit lands on the row it was made on.
    auto window = openServer(QStringLiteral("paradox"));
    Dataset *dataset = pageOf(*window, TableId::Items)->dataset();
    DataGrid *grid = pageOf(*window, TableId::Items)->grid();
    const QString path = dbFolder() + QStringLiteral("/StdItems.DB");
    const QStringList file {"5|木剑|5", "9|布衣|10", "12|屠龙|6", "40|炼狱剑|5"};
    // Record numbers start at 1, so this is 布衣.
    dataset->setRecNo(2);
    {
        // The lock is confined to this block, because the edit further down has to write to the
        // same table.
        ParadoxFileLock held(path, ParadoxFileLock::Mode::Exclusive, 0);
        window->findChild<QAction *>(QStringLiteral("ST5"))->trigger();
        QCOMPARE(m_prompt->texts().size(), 1);
        QVERIFY2(m_prompt->texts().first().startsWith(QStringLiteral("删除失败：")),
            qPrintable(m_prompt->texts().first()));
        QVERIFY2(m_prompt->texts().first().contains(QStringLiteral("StdItems.DB")),
            qPrintable(m_prompt->texts().first()));
        // File, grid and dataset are compared separately: a delete refused by the file but already
        // taken out of memory would show up in the last two.
        QCOMPARE(*independentRows(dbFolder(), QStringLiteral("paradox")), file);
        QCOMPARE(gridRows(grid), file);
        QCOMPARE(datasetRows(*dataset), file);
        QCOMPARE(dataset->recNo(), 2);
    }
    QVERIFY(!partOf<RowEditor>(*window, "RowEditor")->busy());
    QVERIFY(window->centralWidget()->isEnabled());
    QVERIFY(!dataset->controlsDisabled());
    QVERIFY(!partOf<RowEditor>(*window, "RowEditor")->undoAction()->isEnabled());
    QCOMPARE(pageOf(*window, TableId::Items)->note(), QString());

    // Record 3 is 屠龙 as long as the refused row is still counted. Had 布衣 vanished from memory,
    // record 3 would be 炼狱剑 and the edit would land on the wrong row.
    dataset->setRecNo(3);
    dataset->setFieldText(1, QStringLiteral("屠龙宝刀"));
    dataset->post();
    const QStringList edited {"5|木剑|5", "9|布衣|10", "12|屠龙宝刀|6", "40|炼狱剑|5"};
    QCOMPARE(*independentRows(dbFolder(), QStringLiteral("paradox")), edited);
    QCOMPARE(gridRows(grid), edited);
}

void TestRowEditor::rowMenusCopyPasteUndoRedo()
{
    auto window = openServer(QStringLiteral("paradox"));
    Dataset *dataset = pageOf(*window, TableId::Items)->dataset();
    DataGrid *grid = pageOf(*window, TableId::Items)->grid();
    // Columns moved in the grid: the text follows them, the row keeps the table's order.
    grid->horizontalHeader()->moveSection(2, 0);
    dataset->setRecNo(2);
    window->findChild<QAction *>(QStringLiteral("ST1"))->trigger();
    // With the third column moved to the front the order is Stdmode, number, name, which gives 10,
    // 9, 布衣, and a comma follows the last field too.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10,9,布衣,"));
    QVERIFY(window->findChild<QAction *>(QStringLiteral("ST3"))->isEnabled());
    // A copied item row enables pasting in the item menu but not in the monster menu.
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("MON3"))->isEnabled());

    const QStringList before = *independentRows(dbFolder(), QStringLiteral("paradox"));
    dataset->setRecNo(4);
    window->findChild<QAction *>(QStringLiteral("ST3"))->trigger();
    // The copy goes in before record 4 and the table is then renumbered from 0, so it becomes 3
    // and 炼狱剑 moves from 40 to 4. Its fields are in table order despite the moved column.
    const QStringList pasted {"0|木剑|5", "1|布衣|10", "2|屠龙|6", "3|布衣|10", "4|炼狱剑|5"};
    QCOMPARE(*independentRows(dbFolder(), QStringLiteral("paradox")), pasted);
    QCOMPARE(dataset->recNo(), 4);

    // A cell edit is a step of its own.
    dataset->setFieldText(1, QStringLiteral("改名"));
    dataset->post();
    QVERIFY(partOf<RowEditor>(*window, "RowEditor")->undoAction()->isEnabled());
    window->activateWindow();
    // Qt delivers shortcuts to the active window, so the key presses must wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    // The first undo takes back just the rename; the paste, with its renumbering, is still there.
    QCOMPARE(*independentRows(dbFolder(), QStringLiteral("paradox")), pasted);
    partOf<RowEditor>(*window, "RowEditor")->undoAction()->trigger();
    QCOMPARE(*independentRows(dbFolder(), QStringLiteral("paradox")), before);
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    // One redo brings back the paste and not the rename, so steps are replayed one at a time.
    QCOMPARE(*independentRows(dbFolder(), QStringLiteral("paradox")), pasted);

    // The edit menu carries both; a load starts the history afresh.
    const QList<QAction *> editItems = window->menuBar()->actions().at(1)->menu()->actions();
    QCOMPARE(editItems.value(0)->text(), QStringLiteral("撤销"));
    QCOMPARE(editItems.value(1)->text(), QStringLiteral("重做"));
    // Called while idle, the load goes through and empties both directions of the history, since
    // the recorded steps belong to the earlier load.
    window->LinK_DB();
    QVERIFY(!partOf<RowEditor>(*window, "RowEditor")->undoAction()->isEnabled());
    QVERIFY(!partOf<RowEditor>(*window, "RowEditor")->redoAction()->isEnabled());
}

void TestRowEditor::menusFollowTheRows()
{
    auto window = openServer(QStringLiteral("paradox"));
    // Indexed by the numeric value of TableId, so the order must match that enum. The menu names
    // count from 1, hence the + 1 below.
    const char *const prefixes[] = {"ST", "MON", "Mag"};
    const QStringList captions {"复制选中行", "剪切选中行", "粘 贴 数 据", "追 加 数 据",
        "删除选中行", "插入空白行", "追加空白行"};
    for (TableId table : allTables) {
        auto *menu
            = window->findChild<RowMenu *>(QStringLiteral("PopupMenu%1").arg(int(table) + 1));
        QVERIFY(menu);
        for (int i = 0; i < 7; ++i) {
            const QString name
                = QStringLiteral("%1%2").arg(QLatin1String(prefixes[int(table)])).arg(i + 1);
            QAction *action = menu->findChild<QAction *>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(action->text(), captions[i]);
        }
        // Item n of the menu is command n - 1.
        const auto item = [&](RowMenu::Command command) {
            return menu->findChild<QAction *>(QStringLiteral("%1%2")
                                                  .arg(QLatin1String(prefixes[int(table)]))
                                                  .arg(int(command) + 1));
        };
        // The commands are enabled according to the rows when the menu is about to show. popup
        // returns at once, unlike exec, so the menu can be hidden again and its actions checked.
        menu->popup(QPoint(0, 0));
        menu->hide();
        // The skill table is the empty one, so the commands that need a selected row must be off
        // there, while inserting a blank row stays possible.
        const bool rows = table != TableId::Skills;
        QCOMPARE(item(RowMenu::Command::Copy)->isEnabled(), rows);
        QCOMPARE(item(RowMenu::Command::Cut)->isEnabled(), rows);
        QCOMPARE(item(RowMenu::Command::Delete)->isEnabled(), rows);
        QVERIFY(item(RowMenu::Command::InsertBlank)->isEnabled());
        // Nothing has been copied in this window yet, so pasting is off for all three tables.
        QVERIFY(!item(RowMenu::Command::Paste)->isEnabled());
    }
    // The monsters' append data goes back to the row it was on.
    window->findChild<QAction *>(QStringLiteral("MON1"))->trigger();
    window->findChild<QAction *>(QStringLiteral("MON4"))->trigger();
    Dataset *monsters = pageOf(*window, TableId::Monsters)->dataset();
    QCOMPARE(monsters->recordCount(), 2);
    // The appended copy is record 2, but the current record is 1 again.
    QCOMPARE(monsters->recNo(), 1);
    // A blank item row counts every row, not the ones the category shows.
    window->findChild<QCheckBox *>(QStringLiteral("ZB1"))->click();
    window->findChild<QAction *>(QStringLiteral("ST7"))->trigger();
    Dataset *itemsTable = pageOf(*window, TableId::Items)->dataset();
    QCOMPARE(itemsTable->state(), Dataset::State::Insert);
    // Four stored rows and the new one make 5. Counting just the three weapons shown would give 4,
    // and going on from the highest number would give 41.
    QCOMPARE(itemsTable->fieldText(0), QStringLiteral("5"));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestRowEditor)
#include "tst_roweditor.moc"
