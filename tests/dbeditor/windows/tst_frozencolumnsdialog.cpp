// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "promptrecorder.h"
#include "shell/settingnames.h"
#include "testserver.h"
#include "widgets/datagrid.h"
#include "widgets/folderedit.h"
#include "windowparts.h"
#include "windows/frozencolumnsdialog.h"
#include "windows/mainwindow.h"
#include "windows/tablepage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Checks the dialog that freezes columns at the left and right of the three table grids, working
// through a complete main window. A test usually creates a small server folder, calls
// openWindow(), operates the dialog's count and lock boxes and then compares the grids and the
// stored settings. The box helpers search inside m_dialog, so openWindow() has to come first. The
// settings path is put into the environment before any window exists, so a second window opened in
// the same test finds what the first one stored.
Q_DECLARE_METATYPE(TableId)

class TestFrozenColumnsDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void controlsCarryTheirNames();
    void lockAndUnlock_data();
    void lockAndUnlock();
    void lockedSidesSurviveReloads();
    void countsLimitedToTheColumns();
    void realItemsTable();
    void typedCountSurvivesReactivation();
    void emptyCountBecomesZero();
    void openedFromTheMenu();

private:
    void openWindow(const QString &server);
    QSpinBox *countBox(TableId table, bool left) const;
    QCheckBox *lockBox(TableId table, bool left) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Not owned; it points to a part of *m_window. openWindow() sets it anew, and it must not be
    // used between a reset of the window and the next openWindow().
    FrozenColumnsDialog *m_dialog = nullptr;
};

void TestFrozenColumnsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    // Messages go to a recorder, so no box waits for a user during the run.
    Prompt::install(std::make_unique<PromptRecorder>());
}

void TestFrozenColumnsDialog::cleanup()
{
    // Null when a test ended before openWindow(), as realItemsTable() does when it skips.
    if (m_dialog)
        m_dialog->hide();
    // The window goes while the prompt recorder and the settings path are still in place, so
    // whatever it does on closing stays within the test.
    m_window.reset();
    m_dialog = nullptr;
    Prompt::install(nullptr);
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

void TestFrozenColumnsDialog::openWindow(const QString &server)
{
    m_window = std::make_unique<MainWindow>(server);
    m_window->show();
    m_dialog = partOf<FrozenColumnsDialog>(*m_window, "TForm6");
}

namespace {

/// The number of `SpinEdit<n>` / `CheckBox<n>`: skills 1, monsters 2, items 3; right sides +3.
int controlNumber(TableId table, bool left)
{
    const int row = table == TableId::Skills ? 1 : table == TableId::Monsters ? 2 : 3;
    return left ? row : row + 3;
}

} // namespace

// Monsters on the right side, for example, give 2 + 3 = 5 and so "SpinEdit5"; lockBox() finds
// "CheckBox5" the same way. Both return null when no such control exists.
QSpinBox *TestFrozenColumnsDialog::countBox(TableId table, bool left) const
{
    return m_dialog->findChild<QSpinBox *>(
        QStringLiteral("SpinEdit%1").arg(controlNumber(table, left)));
}

QCheckBox *TestFrozenColumnsDialog::lockBox(TableId table, bool left) const
{
    return m_dialog->findChild<QCheckBox *>(
        QStringLiteral("CheckBox%1").arg(controlNumber(table, left)));
}

void TestFrozenColumnsDialog::controlsCarryTheirNames()
{
    openWindow(QString());
    QCOMPARE(m_dialog->objectName(), QStringLiteral("TForm6"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("锁定字段设置"));
    // Each named box stands in the row of its table, in the group of its side.
    const std::pair<TableId, QString> rows[]
        = {{TableId::Items, QStringLiteral("物品字段锁定列数：")},
            {TableId::Monsters, QStringLiteral("怪物字段锁定列数：")},
            {TableId::Skills, QStringLiteral("技能字段锁定列数：")}};
    for (const auto &[table, label] : rows) {
        for (bool left : {true, false}) {
            QSpinBox *count = countBox(table, left);
            QCheckBox *lock = lockBox(table, left);
            QVERIFY(count && lock);
            auto *group = qobject_cast<QGroupBox *>(count->parentWidget());
            QVERIFY(group);
            QCOMPARE(lock->parentWidget(), group);
            QCOMPARE(group->title(),
                left ? QStringLiteral("锁定字段 （左列锁定）")
                     : QStringLiteral("锁定字段 （右列锁定）"));
            auto *grid = qobject_cast<QGridLayout *>(group->layout());
            QVERIFY(grid);
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            // The row is read from the layout rather than assumed. The count box must stand in
            // column 1, and the label and the lock box are then looked up at columns 0 and 2 of
            // that same row.
            grid->getItemPosition(grid->indexOf(count), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(column, 1);
            QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget())->text(), label);
            QCOMPARE(grid->itemAtPosition(row, 2)->widget(), lock);
        }
        QCOMPARE(lockBox(table, true)->text(), QStringLiteral("锁定"));
    }
}

void TestFrozenColumnsDialog::lockAndUnlock_data()
{
    // A test data column of this type works only because TableId is declared as a metatype at the
    // top.
    QTest::addColumn<TableId>("table");
    QTest::addColumn<bool>("left");
    // The beginning of the settings keys: "物品表左侧" with "锁定数" added holds the count, with "是否锁定"
    // added the lock flag.
    QTest::addColumn<QString>("prefix");
    QTest::newRow("items, left") << TableId::Items << true << "物品表左侧";
    QTest::newRow("monsters, right") << TableId::Monsters << false << "怪物表右侧";
    QTest::newRow("skills, left") << TableId::Skills << true << "技能表左侧";
}

void TestFrozenColumnsDialog::lockAndUnlock()
{
    QFETCH(TableId, table);
    QFETCH(bool, left);
    QFETCH(QString, prefix);
    // The folder has to exist before the window is opened on it, since the grids need columns to
    // freeze.
    makeTestServer(m_dir->filePath(QStringLiteral("s")), false);
    openWindow(m_dir->filePath(QStringLiteral("s")));
    m_dialog->show();
    DataGrid *grid = pageOf(*m_window, table)->grid();
    QSpinBox *count = countBox(table, left);
    QCheckBox *lock = lockBox(table, left);
    // The count comes first: the click freezes as many columns as the box shows and then disables
    // the box.
    count->setValue(2);
    lock->click();
    QCOMPARE(left ? grid->leftFrozenColumns() : grid->rightFrozenColumns(), 2);
    QCOMPARE(left ? grid->rightFrozenColumns() : grid->leftFrozenColumns(), 0);
    QVERIFY(!count->isEnabled());
    QCOMPARE(m_window->settings().readInteger(prefix + QStringLiteral("锁定数")), 2);
    QVERIFY(m_window->settings().readFlag(prefix + QStringLiteral("是否锁定")));
    // The other grids are not touched.
    for (TableId other : allTables) {
        // Column counts are not negative, so a sum of 0 proves that both sides are free.
        if (other != table)
            QCOMPARE(pageOf(*m_window, other)->grid()->leftFrozenColumns()
                    + pageOf(*m_window, other)->grid()->rightFrozenColumns(),
                0);
    }

    lock->click();
    QCOMPARE(grid->leftFrozenColumns() + grid->rightFrozenColumns(), 0);
    QVERIFY(count->isEnabled());
    QVERIFY(!m_window->settings().readFlag(prefix + QStringLiteral("是否锁定")));
    // Unlocking clears the flag but keeps the count, so that the next lock can use the same 2
    // columns.
    QCOMPARE(m_window->settings().readInteger(prefix + QStringLiteral("锁定数")), 2);
}

void TestFrozenColumnsDialog::lockedSidesSurviveReloads()
{
    makeTestServer(m_dir->filePath(QStringLiteral("a")), true);
    makeTestServer(m_dir->filePath(QStringLiteral("b")), false);
    openWindow(m_dir->filePath(QStringLiteral("a")));
    m_dialog->show();
    countBox(TableId::Monsters, false)->setValue(1);
    lockBox(TableId::Monsters, false)->click();
    countBox(TableId::Items, true)->setValue(2);
    lockBox(TableId::Items, true)->click();
    m_dialog->hide();

    DataGrid *monsters = pageOf(*m_window, TableId::Monsters)->grid();
    DataGrid *items = pageOf(*m_window, TableId::Items)->grid();
    // A new load, in another form, and then of another server.
    m_window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
    QCOMPARE(m_window->state().connectionMode, std::optional(StorageForm::Sqlite));
    QCOMPARE(monsters->rightFrozenColumns(), 1);
    QCOMPARE(items->leftFrozenColumns(), 2);
    folderBoxOf(*m_window)->setText(m_dir->filePath(QStringLiteral("b")));
    QCOMPARE(pageOf(*m_window, TableId::Items)->dataset()->recordCount(), 3);
    QCOMPARE(monsters->rightFrozenColumns(), 1);
    QCOMPARE(items->leftFrozenColumns(), 2);
    // The overlay shows the last monster column.
    QTableView *right = monsters->frozenViews().at(1);
    QVERIFY(right->isVisibleTo(monsters));
    QVERIFY(!right->isColumnHidden(3));
    QVERIFY(right->isColumnHidden(2));

    // Restarting the program freezes them again from the store.
    m_window.reset();
    openWindow(m_dir->filePath(QStringLiteral("b")));
    QCOMPARE(pageOf(*m_window, TableId::Monsters)->grid()->rightFrozenColumns(), 1);
    QCOMPARE(pageOf(*m_window, TableId::Items)->grid()->leftFrozenColumns(), 2);
    QCOMPARE(pageOf(*m_window, TableId::Skills)->grid()->leftFrozenColumns(), 0);
}

void TestFrozenColumnsDialog::countsLimitedToTheColumns()
{
    makeTestServer(m_dir->filePath(QStringLiteral("s")), false);
    openWindow(m_dir->filePath(QStringLiteral("s")));
    // Written behind the dialog's back while it is hidden; showing it must read the store again.
    m_window->settings().writeInteger(Setting::frozenCount(QStringLiteral("技能表"), false), 3);
    m_dialog->show();
    for (TableId table : allTables) {
        // The limit is one less than the number of columns, so a side can never freeze the whole
        // table.
        QCOMPARE(countBox(table, true)->maximum(), 3);
        QCOMPARE(countBox(table, true)->minimum(), 0);
    }
    QCOMPARE(countBox(TableId::Skills, false)->value(), 3);
    QSpinBox *count = countBox(TableId::Items, true);
    count->setFocus();
    count->selectAll();
    // 9 lies above the maximum of 3. The box has to bring it down to the limit instead of ignoring
    // the key.
    QTest::keyClicks(count, QStringLiteral("9"));
    QTest::keyClick(count, Qt::Key_Enter);
    QCOMPARE(count->value(), 3);
}

void TestFrozenColumnsDialog::realItemsTable()
{
    const QString original = QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server/Mud2/DB/StdItems.DB");
    // The sample data is optional, so its absence skips the test instead of failing it.
    if (!QFileInfo(original).isFile())
        QSKIP("the sample servers are not there");
    const QString db = m_dir->filePath(QStringLiteral("gee/Mud2/DB"));
    QVERIFY(QDir().mkpath(db));
    // Working on a copy keeps the sample itself unchanged.
    QVERIFY(QFile::copy(original, db + QStringLiteral("/StdItems.DB")));
    openWindow(m_dir->filePath(QStringLiteral("gee")));
    QCOMPARE(pageOf(*m_window, TableId::Items)->dataset()->fieldCount(), 58);
    m_dialog->show();
    // 58 fields allow at most 57 frozen columns, on either side.
    QCOMPARE(countBox(TableId::Items, true)->maximum(), 57);
    QCOMPARE(countBox(TableId::Items, false)->maximum(), 57);
}

void TestFrozenColumnsDialog::typedCountSurvivesReactivation()
{
    makeTestServer(m_dir->filePath(QStringLiteral("s")), false);
    openWindow(m_dir->filePath(QStringLiteral("s")));
    m_dialog->show();
    QSpinBox *count = countBox(TableId::Monsters, true);
    count->selectAll();
    // The 2 is typed without Enter and without leaving the box, so the value is still in the
    // middle of being edited.
    QTest::keyClicks(count, QStringLiteral("2"));
    QCOMPARE(count->value(), 2);
    // The user turns to another window and comes back.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(m_dialog, &deactivate);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(m_dialog, &activate);
    QCOMPARE(count->value(), 2);
    // Locking must use the typed count, both for the grid and for the store.
    lockBox(TableId::Monsters, true)->click();
    QCOMPARE(pageOf(*m_window, TableId::Monsters)->grid()->leftFrozenColumns(), 2);
    QCOMPARE(m_window->settings().readInteger(QStringLiteral("怪物表左侧锁定数")), 2);
}

void TestFrozenColumnsDialog::emptyCountBecomesZero()
{
    makeTestServer(m_dir->filePath(QStringLiteral("s")), false);
    openWindow(m_dir->filePath(QStringLiteral("s")));
    m_window->settings().writeInteger(QStringLiteral("物品表右侧锁定数"), 2);
    m_dialog->show();
    QSpinBox *count = countBox(TableId::Items, false);
    QCOMPARE(count->value(), 2);
    count->setFocus();
    count->selectAll();
    QTest::keyClick(count, Qt::Key_Delete);
    // Only the text is empty at this point; a QSpinBox settles its value when editing ends.
    QCOMPARE(count->text(), QString());
    // Leaving the box stores its count; the grid keeps its columns until the next lock.
    lockBox(TableId::Items, true)->setFocus();
    // The event is sent by hand because setFocus() has an effect only in an active window, which a
    // test run cannot rely on.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(count, &out);
    // By default a QSpinBox goes back to its last value, here 2, when left empty; this box has to
    // give 0 and store it.
    QCOMPARE(count->value(), 0);
    QCOMPARE(m_window->settings().readInteger(QStringLiteral("物品表右侧锁定数")), 0);
}

void TestFrozenColumnsDialog::openedFromTheMenu()
{
    openWindow(QString());
    QAction *item = nullptr;
    // The action is searched by its visible text, so renaming the menu entry breaks this test.
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("锁定数据"))
            item = action;
    }
    QVERIFY(item);
    bool shownModal = false;
    // The timer has to be started before trigger(), which does not return while the modal dialog
    // is open. It fires in the dialog's own event loop, notes the state and rejects the dialog so
    // that trigger() can return. If the dialog never opens, the flag stays false and the test
    // fails.
    QTimer::singleShot(0, m_dialog, [this, &shownModal] {
        shownModal = m_dialog->isVisible() && m_dialog->isModal();
        m_dialog->reject();
    });
    item->trigger();
    QVERIFY(shownModal);
}

QTEST_MAIN(TestFrozenColumnsDialog)
#include "tst_frozencolumnsdialog.moc"
