// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/pickers.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "promptrecorder.h"
#include "shell/backupschedule.h"
#include "shell/settingnames.h"
#include "testserver.h"
#include "widgets/datagrid.h"
#include "windowparts.h"
#include "windows/dropdowneditors.h"
#include "windows/iteminfopanel.h"
#include "windows/mainwindow.h"
#include "windows/settingsdialog.h"
#include "windows/tablepage.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Editor = DropDownEditors::Editor;
// Registers Editor with the meta-type system, so that the table of fieldEditorSwitches() can hold
// it in a column and QFETCH can read it back.
Q_DECLARE_METATYPE(Editor)

namespace {

/// Answers the file choosers with a fixed path and records the filters asked for.
class FixedPickers final : public Pickers
{
public:
    // The answer of pickOpenFile(). An empty path stands for a chooser the user cancelled.
    QString file;
    // One entry for each pickOpenFile() call, in call order. A cancelled call leaves its entry
    // too, as the filter is noted before the path is returned.
    QStringList filters;

    // This and the font, folder and save choosers answer as a cancelled one would and note
    // nothing, so `filters` counts the open-file choosers alone.
    QColor pickColour(QWidget *, const QColor &) override { return {}; }
    std::optional<QFont> pickFont(QWidget *, const QFont &) override { return std::nullopt; }
    QString pickFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString pickOpenFile(
        QWidget *, const QString &, const QString &, const QString &filter) override
    {
        filters << filter;
        return file;
    }
    QString pickSaveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fillingStoresAndLoadsNothing();
    void periodSavedAndLimited();
    void backupSwitchesFollowTheStore();
    void keptBackupsFollowTheStore();
    void promptAndItemInfoModes();
    void storageFormLoadsWithoutNotice_data();
    void storageFormLoadsWithoutNotice();
    void recordViewFollowsEveryLoad();
    void databaseNames();
    void downKeyAndImportBackup();
    void fieldEditorSwitches_data();
    void fieldEditorSwitches();
    void fixedControls();
    void openedFromTheMenu();

private:
    // Builds the server folder and the window, then finds the dialog. With `sqlite` there is
    // SQLite data beside the Paradox tables, without it Paradox alone. The control accessors below
    // work only after this call, since they dereference m_dialog.
    void openWindow(bool sqlite);
    // The raw settings file, empty when it can't be opened. Two equal snapshots show that the
    // file's content did not change in between.
    QByteArray storeBytes() const;

    // The dialog's controls, by their objectNames.
    template<typename T>
    T *control(const char *name) const
    {
        return partOf<T>(*m_dialog, name);
    }
    // Minutes and seconds are two halves of one stored number: a backupPeriod of 630 seconds shows
    // as 10 and 30.
    QSpinBox *minutesBox() const { return control<QSpinBox>("periodMinutes"); }
    QSpinBox *secondsBox() const { return control<QSpinBox>("periodSeconds"); }
    QPushButton *saveButton() const { return control<QPushButton>("savePeriod"); }
    QSpinBox *keptBackupsBox() const { return control<QSpinBox>("keptPeriodicBackups"); }
    QCheckBox *autoBackupBox() const { return control<QCheckBox>("autoBackupOn"); }
    QCheckBox *importBackupBox() const { return control<QCheckBox>("backupOnImport"); }
    QCheckBox *downKeyBox() const { return control<QCheckBox>("downKeyAppends"); }
    QLineEdit *accessNameBox() const { return control<QLineEdit>("accessName"); }
    QLineEdit *sqliteNameBox() const { return control<QLineEdit>("sqliteName"); }
    QPushButton *chooseAccessButton() const { return control<QPushButton>("chooseAccess"); }
    QPushButton *chooseSqliteButton() const { return control<QPushButton>("chooseSqlite"); }
    /// "无提示", "信息框", "右下角" for -1 to 1.
    QRadioButton *promptButton(int mode) const
    {
        // Modes start at -1, hence the shift by one: -1 takes names[0] and 1 takes names[2]. A
        // mode outside -1 to 1 would index past the array.
        static const char *const names[] = {"promptNone", "promptBox", "promptCorner"};
        return control<QRadioButton>(names[mode + 1]);
    }
    /// "文本模式", "修改模式" for 0 and 1.
    QRadioButton *infoButton(int mode) const
    {
        return control<QRadioButton>(mode == 0 ? "infoText" : "infoEdit");
    }
    /// "BDE", "Access", "SQLite", "MySQL" for 1 to 4.
    QRadioButton *formButton(int form) const
    {
        // Form numbers start at 1, so form 3 takes names[2], "formSqlite". Zero or anything above
        // 4 is out of bounds.
        static const char *const names[] = {"formBde", "formAccess", "formSqlite", "formMySql"};
        return control<QRadioButton>(names[form - 1]);
    }
    /// The "开启" (on) or "关闭" (off) button of a field editor's switch.
    QRadioButton *fieldSwitch(DropDownEditors::Editor editor, bool on) const
    {
        // Holds only the common stem of each button pair; the suffix is added below. Colour
        // switched off becomes "colourOff".
        static const QMap<DropDownEditors::Editor, QByteArray> names = {
            {DropDownEditors::Editor::StdMode, "stdMode"},
            {DropDownEditors::Editor::Anicount, "anicount"},
            {DropDownEditors::Editor::Colour, "colour"}, {DropDownEditors::Editor::Need, "need"}};
        return control<QRadioButton>((names.value(editor) + (on ? "On" : "Off")).constData());
    }

    // Replaced only by the next init(), so the folder with the settings and server files outlives
    // the window that uses them.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed: install() takes over the recorder, and the pointer must not be used once cleanup()
    // has installed null. The same goes for m_pickers.
    PromptRecorder *m_prompt = nullptr;
    FixedPickers *m_pickers = nullptr;
    std::unique_ptr<MainWindow> m_window;
    // Belongs to m_window and dies with it. Null until openWindow() has found it.
    SettingsDialog *m_dialog = nullptr;
};

void TestSettingsDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to be set before openWindow() builds the window, so that its settings land in this
    // test's own folder and no choice carries over from one test to the next.
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    auto prompt = std::make_unique<PromptRecorder>();
    // Taken before the move, which leaves the unique_ptr empty.
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
    auto pickers = std::make_unique<FixedPickers>();
    m_pickers = pickers.get();
    Pickers::install(std::move(pickers));
}

void TestSettingsDialog::cleanup()
{
    // m_dialog is still null when a test ended before openWindow() got as far as finding it.
    if (m_dialog)
        m_dialog->hide();
    // The window goes first, while the prompt, the pickers and the environment variable it was
    // built with are still in place.
    m_window.reset();
    // The dialog was destroyed along with the window; a pointer left behind would make the next
    // cleanup() touch a dead object if that test failed early.
    m_dialog = nullptr;
    Pickers::install(nullptr);
    Prompt::install(nullptr);
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

void TestSettingsDialog::openWindow(bool sqlite)
{
    // Comes before the window is built, because the items page is expected to have its dataset as
    // soon as the window is shown.
    makeTestServer(m_dir->filePath(QStringLiteral("server")), sqlite);
    m_window = std::make_unique<MainWindow>(m_dir->filePath(QStringLiteral("server")));
    m_window->show();
    QVERIFY(pageOf(*m_window, TableId::Items)->dataset());
    m_dialog = partOf<SettingsDialog>(*m_window, "TForm2");
    QVERIFY(m_dialog);
    QCOMPARE(m_dialog->objectName(), QStringLiteral("TForm2"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("软件设置"));
}

QByteArray TestSettingsDialog::storeBytes() const
{
    QFile file(m_dir->filePath(QStringLiteral("settings.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Setting a control from the store can fire the same signals as a user's click. This test holds
// show() to filling the controls without saving, loading a table or restarting a timer.
void TestSettingsDialog::fillingStoresAndLoadsNothing()
{
    openWindow(true);
    SettingsStore &store = m_window->settings();
    store.writeInteger(Setting::promptMode, 1);
    store.writeInteger(Setting::backupPeriod, 630);
    store.writeFlag(Setting::autoBackup, true);
    store.writeFlag(Setting::stdModeDropDown, false);
    store.writeFlag(Setting::backupBeforeImport, false);
    store.writeFlag(Setting::downKeyAppends, false);
    store.writeText(Setting::accessFileName, QStringLiteral("Other.MDB"));
    // Brings the stored period into the schedule. The tick after it takes the countdown from 630
    // to 629, a value that a restart during show() would put back to 630.
    m_window->BF_ZX();
    m_window->backupSchedule()->countdownTick();
    // Another form is stored than the one open: filling must not load it.
    store.writeInteger(Setting::connectionMode, 3);
    // Both the snapshot and the spy come after the last write above, so whatever they catch was
    // caused by show().
    const QByteArray before = storeBytes();
    QSignalSpy loads(&m_window->dataModule(), &DataModule::bindingsChanged);

    m_dialog->show();
    QCOMPARE(loads.size(), 0);
    QCOMPARE(storeBytes(), before);
    QCOMPARE(m_window->backupSchedule()->countdown(), 629); // the timers were not restarted
    QCOMPARE(m_window->state().promptMode, 1);
    QVERIFY(promptButton(1)->isChecked());
    QVERIFY(infoButton(0)->isChecked());
    QVERIFY(formButton(1)->isChecked()); // the form open, not the stored one
    // 630 seconds split into 10 full minutes and a rest of 30.
    QCOMPARE(minutesBox()->value(), 10);
    QCOMPARE(secondsBox()->value(), 30);
    QVERIFY(!saveButton()->isEnabled());
    QVERIFY(autoBackupBox()->isChecked());
    QVERIFY(!importBackupBox()->isChecked());
    QVERIFY(!downKeyBox()->isChecked());
    QVERIFY(fieldSwitch(Editor::StdMode, false)->isChecked());
    // The colour switch is not written above, unlike the item class switch, so it shows its
    // starting value, on. The SQLite name below is a starting value as well.
    QVERIFY(fieldSwitch(Editor::Colour, true)->isChecked());
    QCOMPARE(accessNameBox()->text(), QStringLiteral("Other.MDB"));
    QCOMPARE(sqliteNameBox()->text(), QStringLiteral("GEEM2.DB"));

    // Showing again refills from what changed meanwhile, again without writing.
    m_dialog->hide();
    store.writeInteger(Setting::promptMode, -1);
    m_dialog->show();
    QVERIFY(promptButton(-1)->isChecked());
    // Showing the dialog is enough to bring the window's state in line with the store; no button
    // was clicked.
    QCOMPARE(m_window->state().promptMode, -1);
    QCOMPARE(loads.size(), 0);
}

// Editing the two boxes only enables the save button. Saving writes minutes * 60 + seconds and
// restarts the countdown, while the backup timer keeps its interval until BF_ZX runs. The second
// half checks the upper limit of the period.
void TestSettingsDialog::periodSavedAndLimited()
{
    openWindow(false);
    // Switched on so that BF_ZX starts the backup timer with the initial 600 seconds, the interval
    // that is still expected after saving.
    m_window->settings().writeFlag(Setting::autoBackup, true);
    m_window->BF_ZX();
    m_dialog->show();
    secondsBox()->setValue(30);
    QVERIFY(saveButton()->isEnabled());
    // The boxes start at 10 and 0 for the initial 600 seconds, so the 30 seconds are the real
    // change here.
    minutesBox()->setValue(10);
    QCOMPARE(m_window->settings().readInteger(Setting::backupPeriod), 600); // not before "保存"
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    QVERIFY(!saveButton()->isEnabled());
    QCOMPARE(m_window->settings().readInteger(Setting::backupPeriod), 630);
    // The countdown and its status panel jump to the new period at once, 10 * 60 + 30 = 630.
    QCOMPARE(m_window->backupSchedule()->countdown(), 630);
    QCOMPARE(statusPanelOf(*m_window, 5)->text(), QStringLiteral("630 秒"));
    // The running timer takes the new period at the next BF_ZX.
    QCOMPARE(m_window->backupSchedule()->backupTimer()->interval(), 600000);

    // The longest period the timer holds: 35791 minutes and 23 seconds.
    QCOMPARE(minutesBox()->maximum(), 35791);
    // Set before the minutes, while 59 is still allowed. Reaching the top minute must then pull an
    // already entered 59 down to 23.
    secondsBox()->setValue(59);
    minutesBox()->setValue(99999999);
    QCOMPARE(minutesBox()->value(), 35791);
    QCOMPARE(secondsBox()->value(), 23);
    saveButton()->click();
    QCOMPARE(m_window->settings().readInteger(Setting::backupPeriod), 2147483);
    m_window->BF_ZX();
    // 2147483 * 1000 stays 647 below the largest int; one more second would overflow it.
    QCOMPARE(m_window->backupSchedule()->backupTimer()->interval(), 2147483000);
    // Below the top minute the seconds get their full range back.
    minutesBox()->setValue(1);
    QCOMPARE(secondsBox()->maximum(), 59);
}

// One click has to reach the store, the schedule with its countdown timer, the menu item's check
// mark and status panels 2 to 5. The second half goes the other way, from the menu to the dialog.
void TestSettingsDialog::backupSwitchesFollowTheStore()
{
    openWindow(false);
    QAction *menu = partOf<QAction>(*m_window, "AutoBackupAction");
    QCOMPARE(statusPanelOf(*m_window, 3)->text(), QStringLiteral("手动备份"));
    m_dialog->show();
    autoBackupBox()->click();
    QVERIFY(m_window->settings().readFlag(Setting::autoBackup));
    QVERIFY(m_window->backupSchedule()->running());
    QVERIFY(m_window->backupSchedule()->countdownTimer()->isActive());
    QVERIFY(menu->isChecked());
    QCOMPARE(statusPanelOf(*m_window, 2)->text(), QStringLiteral("备份状态："));
    QCOMPARE(statusPanelOf(*m_window, 3)->text(), QStringLiteral("自动备份中"));
    QCOMPARE(statusPanelOf(*m_window, 4)->text(), QStringLiteral("备份周期："));
    // No period was stored, so the countdown begins at the initial 600 seconds.
    QCOMPARE(statusPanelOf(*m_window, 5)->text(), QStringLiteral("600 秒"));

    autoBackupBox()->click();
    QVERIFY(!m_window->settings().readFlag(Setting::autoBackup));
    QVERIFY(!m_window->backupSchedule()->running());
    QVERIFY(!m_window->backupSchedule()->countdownTimer()->isActive());
    QVERIFY(!menu->isChecked());
    // Switched off is not the same as never switched on: panel 3 read "手动备份" at the start and
    // reads "未启动" now, and the countdown shows 0 instead of the period.
    QCOMPARE(statusPanelOf(*m_window, 3)->text(), QStringLiteral("未启动"));
    QCOMPARE(statusPanelOf(*m_window, 5)->text(), QStringLiteral("0 秒"));

    // The menu item turns the stored switch over; the dialog shows it at its next showing.
    menu->trigger();
    QVERIFY(menu->isChecked());
    QVERIFY(m_window->backupSchedule()->running());
    m_dialog->hide();
    m_dialog->show();
    QVERIFY(autoBackupBox()->isChecked());
    menu->trigger();
    QVERIFY(!menu->isChecked());
    QVERIFY(!m_window->settings().readFlag(Setting::autoBackup));
}

// Unlike the backup period, this number is stored as soon as the box changes, with no save button
// in between.
void TestSettingsDialog::keptBackupsFollowTheStore()
{
    openWindow(false);
    m_dialog->show();
    // A store from before the option keeps every backup.
    QCOMPARE(keptBackupsBox()->value(), 0);
    // The box shows this word in place of the number 0, while value() stays 0.
    QCOMPARE(keptBackupsBox()->text(), QStringLiteral("全部"));
    keptBackupsBox()->setValue(7);
    QCOMPARE(m_window->settings().readInteger(Setting::keptPeriodicBackups), 7);
    // Written past the dialog, which picks it up when it is shown again.
    m_window->settings().writeInteger(Setting::keptPeriodicBackups, 3);
    m_dialog->hide();
    m_dialog->show();
    QCOMPARE(keptBackupsBox()->value(), 3);
}

// Each click has to arrive in both the store and the window's state. For the item info mode the
// panel must also swap its list for the record view and back.
void TestSettingsDialog::promptAndItemInfoModes()
{
    openWindow(false);
    m_dialog->show();
    // Visits every mode, each different from the one before it, so from the second round on the
    // click moves the choice to another button.
    for (int mode : {1, -1, 0}) {
        promptButton(mode)->click();
        QCOMPARE(m_window->settings().readInteger(Setting::promptMode), mode);
        QCOMPARE(m_window->state().promptMode, mode);
    }
    ItemInfoPanel *info = partOf<ItemInfoPanel>(*m_window, "ItemInfoPanel");
    infoButton(1)->click();
    QCOMPARE(m_window->settings().readInteger(Setting::itemInfoMode), 1);
    QCOMPARE(m_window->state().itemInfoMode, 1);
    // isHidden() asks for the widget's own flag, so the answer does not depend on whether its
    // parents are on screen.
    QVERIFY(!partOf<QTableView>(*info, "DBVertGridEh1")->isHidden());
    QVERIFY(partOf<QListWidget>(*info, "ListBox1")->isHidden());
    // The record view has rows only while it is in use: 4 in edit mode, 0 after the return to text
    // mode.
    QCOMPARE(partOf<QTableView>(*info, "DBVertGridEh1")->model()->rowCount(), 4);
    infoButton(0)->click();
    QCOMPARE(m_window->settings().readInteger(Setting::itemInfoMode), 0);
    QCOMPARE(m_window->state().itemInfoMode, 0);
    QVERIFY(partOf<QTableView>(*info, "DBVertGridEh1")->isHidden());
    QVERIFY(!partOf<QListWidget>(*info, "ListBox1")->isHidden());
    QCOMPARE(partOf<QTableView>(*info, "DBVertGridEh1")->model()->rowCount(), 0);
}

// `form` is the button clicked and `opened` the form that really loads. `firstName` proves where
// the rows came from: "p-1" is Paradox data, "sq-StdItems" SQLite data.
void TestSettingsDialog::storageFormLoadsWithoutNotice_data()
{
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("SQLite") << true << 3 << 3 << "sq-StdItems";
    // Access (2) has no file here. With SQLite data present the load ends at SQLite (3); in the
    // rows below, with Paradox tables alone, it ends at Paradox (1).
    QTest::newRow("Access without its file falls back to SQLite")
        << true << 2 << 3 << "sq-StdItems";
    QTest::newRow("Access with only Paradox tables") << false << 2 << 1 << "p-1";
    QTest::newRow("SQLite with only Paradox tables") << false << 3 << 1 << "p-1";
}

// A click loads at once and without a prompt, even when the wanted form is missing and another one
// opens.
void TestSettingsDialog::storageFormLoadsWithoutNotice()
{
    QFETCH(bool, sqlite);
    QFETCH(int, form);
    QFETCH(int, opened);
    QFETCH(QString, firstName);
    openWindow(sqlite);
    m_dialog->show();
    // Drops whatever was shown while the window opened, so that the final check sees only prompts
    // caused by the click.
    m_prompt->shown.clear();
    formButton(form)->click();
    QCOMPARE(m_window->state().connectionMode, StorageForms::fromModeNumber(opened));
    // The form that opened is stored, not the one asked for: clicking Access with only SQLite data
    // there stores 3, not 2.
    QCOMPARE(m_window->settings().readInteger(Setting::connectionMode), opened);
    QCOMPARE(pageOf(*m_window, TableId::Items)->dataset()->fieldText(1), firstName);
    QVERIFY(m_prompt->shown.isEmpty());
    // The button keeps showing the choice until the next showing.
    QVERIFY(formButton(form)->isChecked());
    m_dialog->hide();
    m_dialog->show();
    QVERIFY(formButton(opened)->isChecked());
}

// The record view must show the new data after every load, whether it was started from the dialog
// or from the window's actions.
void TestSettingsDialog::recordViewFollowsEveryLoad()
{
    openWindow(true);
    m_window->findChild<QCheckBox *>(QStringLiteral("KZL1"))->click();
    m_dialog->show();
    // Edit mode comes first, since the record model has no rows in text mode.
    infoButton(1)->click();
    auto *info = partOf<ItemInfoPanel>(*m_window, "ItemInfoPanel");
    // Fetched once and used across all the loads below, so the view has to keep this model and
    // change its content.
    QAbstractItemModel *record = partOf<QTableView>(*info, "DBVertGridEh1")->model();
    // Row 1 stands for field 1, the one fieldText(1) reads at the end.
    QCOMPARE(record->data(record->index(1, 0)).toString(), QStringLiteral("p-1"));

    formButton(3)->click();
    QCOMPARE(record->data(record->index(1, 0)).toString(), QStringLiteral("sq-StdItems"));
    m_dialog->hide();
    m_window->findChild<QAction *>(QStringLiteral("B1"))->trigger();
    QCOMPARE(record->data(record->index(1, 0)).toString(), QStringLiteral("p-1"));
    m_window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
    QCOMPARE(record->data(record->index(1, 0)).toString(), QStringLiteral("sq-StdItems"));
    // An edit in the record view reaches the table the grid shows.
    QVERIFY(record->setData(record->index(1, 0), QStringLiteral("edited")));
    Dataset *items = pageOf(*m_window, TableId::Items)->dataset();
    items->post();
    QCOMPARE(items->fieldText(1), QStringLiteral("edited"));
}

// A name typed or chosen goes straight into the store, and a chosen path is cut down to its file
// name.
void TestSettingsDialog::databaseNames()
{
    openWindow(false);
    m_dialog->show();
    accessNameBox()->clear();
    // Sent as key presses, so the edits arrive as a user's would. Every key is stored: "ab" first,
    // then "a" after Backspace.
    QTest::keyClicks(accessNameBox(), QStringLiteral("ab"));
    QCOMPARE(m_window->settings().readText(Setting::accessFileName), QStringLiteral("ab"));
    QTest::keyClick(accessNameBox(), Qt::Key_Backspace);
    QCOMPARE(m_window->settings().readText(Setting::accessFileName), QStringLiteral("a"));

    // The folder must be dropped: only "Mine.db" may reach the box and the store.
    m_pickers->file = QStringLiteral("/elsewhere/folder/Mine.db");
    chooseSqliteButton()->click();
    QCOMPARE(sqliteNameBox()->text(), QStringLiteral("Mine.db"));
    QCOMPARE(m_window->settings().readText(Setting::sqliteFileName), QStringLiteral("Mine.db"));
    m_pickers->file = QStringLiteral("C:/x/Hero.mdb");
    chooseAccessButton()->click();
    QCOMPARE(m_window->settings().readText(Setting::accessFileName), QStringLiteral("Hero.mdb"));
    m_pickers->file.clear(); // cancelled
    chooseAccessButton()->click();
    QCOMPARE(m_window->settings().readText(Setting::accessFileName), QStringLiteral("Hero.mdb"));
    // Three choosers in call order, SQLite once and Access twice. The cancelled one counts, though
    // it left "Hero.mdb" in place.
    QCOMPARE(m_pickers->filters,
        QStringList({"SQLite数据库(*.DB)", "Accesees数据库(*.mdb)", "Accesees数据库(*.mdb)"}));
    // The names take effect at the next load, not now.
    QCOMPARE(m_window->state().connectionMode, std::optional(StorageForm::Paradox));
}

// Both switches start on, so the first click turns each off and the second turns it on again.
void TestSettingsDialog::downKeyAndImportBackup()
{
    openWindow(false);
    m_dialog->show();
    QVERIFY(downKeyBox()->isChecked());
    downKeyBox()->click();
    QVERIFY(!m_window->settings().readFlag(Setting::downKeyAppends));
    DataGrid *grid = pageOf(*m_window, TableId::Monsters)->grid();
    // One switch governs the grids of all tables, not just the page in front.
    for (TableId table : allTables)
        QVERIFY(!pageOf(*m_window, table)->grid()->appendAllowed());
    // The Down key on the last row appends nothing now.
    grid->setFocus();
    // Row 2 is the last of three records. If appending were still allowed, the Down key would make
    // the count 4.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->dataset()->recordCount(), 3);
    downKeyBox()->click();
    QVERIFY(m_window->settings().readFlag(Setting::downKeyAppends));
    for (TableId table : allTables)
        QVERIFY(pageOf(*m_window, table)->grid()->appendAllowed());

    importBackupBox()->click();
    // The store and the running state are checked separately, since a switch that reached only one
    // of them would work either now or after a restart, but not both.
    QVERIFY(!m_window->settings().readFlag(Setting::backupBeforeImport));
    QVERIFY(!m_window->state().backupBeforeImport);
    importBackupBox()->click();
    QVERIFY(m_window->settings().readFlag(Setting::backupBeforeImport));
    QVERIFY(m_window->state().backupBeforeImport);
}

// Ties an editor to the setting that stores its switch and to the items field whose column it
// serves.
void TestSettingsDialog::fieldEditorSwitches_data()
{
    QTest::addColumn<Editor>("editor");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("field");
    QTest::newRow("item class") << Editor::StdMode << Setting::stdModeDropDown << "StdMode";
    QTest::newRow("colour") << Editor::Colour << Setting::colourDropDown << "Color";
}

// Switching off must detach the editor at once, and switching on must bring it back to the same
// column.
void TestSettingsDialog::fieldEditorSwitches()
{
    QFETCH(Editor, editor);
    QFETCH(QString, setting);
    QFETCH(QString, field);
    openWindow(false);
    DataGrid *grid = pageOf(*m_window, TableId::Items)->grid();
    // Looked up by field name; the field's index doubles as the grid column.
    const int column = grid->dataset()->fieldIndex(field);
    // The editor is attached before the dialog was ever shown, because the switches start on.
    QCOMPARE(partOf<DropDownEditors>(*m_window, "DropDownEditors")->attachedColumn(editor), column);
    m_dialog->show();
    fieldSwitch(editor, false)->click();
    QVERIFY(!m_window->settings().readFlag(setting));
    QCOMPARE(partOf<DropDownEditors>(*m_window, "DropDownEditors")->attachedColumn(editor), -1);
    // Without a delegate of its own the column falls back to the grid's general one.
    QCOMPARE(grid->itemDelegateForColumn(column), nullptr);
    fieldSwitch(editor, true)->click();
    QVERIFY(m_window->settings().readFlag(setting));
    QCOMPARE(partOf<DropDownEditors>(*m_window, "DropDownEditors")->attachedColumn(editor), column);
}

// Checks what the dialog is built with, so it never needs to be shown.
void TestSettingsDialog::fixedControls()
{
    openWindow(false);
    QVERIFY(!formButton(4)->isEnabled());
    QCOMPARE(formButton(4)->text(), QStringLiteral("MySQL"));
    const QList<QGroupBox *> groups = m_dialog->findChildren<QGroupBox *>();
    int spare = 0;
    QStringList titles;
    for (QGroupBox *group : groups) {
        titles << group->title();
        if (group->title() == QStringLiteral("备用")) {
            ++spare;
            // findChildren() searches all levels, so not even a nested widget may sit in a spare
            // group.
            QVERIFY(group->findChildren<QWidget *>().isEmpty());
        }
    }
    QCOMPARE(spare, 2);
    // Only the presence of each title counts; their order and further groups don't matter. A
    // missing title is named in the failure message.
    for (const char *title :
        {"自动备份", "提示设置", "物品信息显示设置", "其他备份", "数据库连接模式切换",
            "数据库名称设置（若无特殊需求，请勿修改）", "其他（鼠标悬停可查看改具体使用方法）",
            "开启分类号设置", "开启触发号设置", "开启选择颜色值", "开启条件设置"})
        QVERIFY2(titles.contains(QString::fromUtf8(title)), title);
}

// The menu item must open the dialog modally, so trigger() does not return until the dialog is
// closed.
void TestSettingsDialog::openedFromTheMenu()
{
    openWindow(false);
    QAction *item = nullptr;
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("软 件 设 置"))
            item = action;
    }
    QVERIFY(item);
    bool shownModal = false;
    // Queued before trigger(), because nothing after that call runs while the dialog is open. The
    // timer fires in the dialog's own event loop, notes what it sees and rejects the dialog, which
    // lets trigger() return.
    QTimer::singleShot(0, m_dialog, [this, &shownModal] {
        shownModal = m_dialog->isVisible() && m_dialog->isModal();
        m_dialog->reject();
    });
    item->trigger();
    QVERIFY(shownModal);
}

// Creates the QApplication that the widgets in these tests need.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
