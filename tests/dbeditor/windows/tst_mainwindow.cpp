// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/paradox/paradoxtable.h"
#include "data/recordmodel.h"
#include "exchange/tablelayouts.h"
#include "promptrecorder.h"
#include "refusedpaths.h"
#include "shell/backupschedule.h"
#include "shell/captions.h"
#include "shell/itemcategories.h"
#include "shell/settingnames.h"
#include "shell/settingsinitialiser.h"
#include "shell/texthelpers.h"
#include "widgets/datagrid.h"
#include "widgets/folderedit.h"
#include "windowparts.h"
#include "windows/backupdialog.h"
#include "windows/categorynotebook.h"
#include "windows/iteminfopanel.h"
#include "windows/itempanelcontroller.h"
#include "windows/mainwindow.h"
#include "windows/schemeeditor.h"
#include "windows/tablepage.h"
#include <QTreeWidget>

#include <QListWidget>
#include <QTableView>

#include <QTableWidget>

#include <QCheckBox>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The columns are few on purpose for some tests: there is no Shape field, so itemPanel() sees the
// item description stop half-way. Tests address the columns by position, Name as 1 and StdMode as
// 2.
const QList<Field> fields = {{QStringLiteral("Idx"), FieldType::Long, 0, true},
    {QStringLiteral("Name"), FieldType::Alpha, 30, false},
    {QStringLiteral("StdMode"), FieldType::Short, 0, true}};

/// A server directory with Paradox tables and, when asked, an SQLite file; names carry `tag`.
void makeServer(const QString &server, const QString &tag, bool sqlite)
{
    const QString db = server + QStringLiteral("/Mud2/DB/");
    QDir().mkpath(db);
    // All three tables get the same rows. The tests count on the details: one name holds an
    // apostrophe for the quoting of filters, one alone contains 龙, and the StdMode values are 5, 5
    // and 6.
    for (const QString &table :
        {QStringLiteral("StdItems"), QStringLiteral("Monster"), QStringLiteral("Magic")}) {
        const QList<Row> rows = {Row {{qint64(1), tag + QStringLiteral("木剑"), qint64(5)}, 0},
            Row {{qint64(2), tag + QStringLiteral("O'Neil"), qint64(5)}, 0},
            Row {{qint64(3), tag + QStringLiteral("屠龙"), qint64(6)}, 0}};
        const QString path = db + table + QStringLiteral(".DB");
        Paradox::createTable(path, table, fields);
        auto storage = Paradox::openTable(path);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Row row = rows[i];
            storage->insertRow(i, row);
        }
        if (sqlite) {
            // The same GEEM2.DB is opened again for each table, and gets one table in each pass.
            auto file = openSqliteFile(db + QStringLiteral("GEEM2.DB"), true);
            file->execute(
                QStringLiteral("Create table %1(Idx integer,Name string(30),StdMode integer)")
                    .arg(table));
            // The single row is named after its table, so the name tells which form was loaded:
            // `sq-StdItems` comes from SQLite, the tag with 木剑 from Paradox.
            Row row {{qint64(9), QStringLiteral("sq-") + table, qint64(1)}, 0};
            file->openTable(table)->insertRow(0, row);
        }
    }
}

} // namespace

// Every test starts with an empty temporary directory and a prompt recorder. The order inside a
// test matters: servers and stored settings are written first, then makeWindow() creates the
// window that reads them. Tests clear the recorder after loading when they want to count the
// messages of a later step alone.
class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartInitialises();
    void versionMessages_data();
    void versionMessages();
    void loadsAndFollowsTheFolderBox();
    void storageFormSwitch();
    void refusedSettingsStillLoadTheServer_data();
    void refusedSettingsStillLoadTheServer();
    void fuzzyAndFieldSearch();
    void searchStateSurvivesModeSwitches();
    void errorHandler();
    void categoryFilterText_data();
    void categoryFilterText();
    void categoryFilters();
    void captionsFollowTheItemRow();
    void captionRules();
    void schemeEditorRoundTrip();
    void itemPanel();
    void recordViewFollowsTheForm();
    void reinitialiseCancelled();
    void errorsStayInTheStatusBar_data();
    void errorsStayInTheStatusBar();
    void readOnlyTableSaysWhy();
    void damagedTableSaysSoOnItsPage();
    void refusedValueIsWorded();
    void itemPanelFitsDescriptionAndCategories();
    void firstWindowFitsTheScreen_data();
    void firstWindowFitsTheScreen();
    void manualBackupOfTheLoadedDatabase_data();
    void manualBackupOfTheLoadedDatabase();
    void failedBackupsAreTold();
    void periodicBackup();
    void periodicBackupKeepsTheNewestOnly();
    void backupWindowFromTheMenu();

private:
    // Without a server the window takes the folder from its settings.
    std::unique_ptr<MainWindow> makeWindow(const QString &server = {});
    // Gives a path inside the temporary directory and creates nothing, so it also serves for
    // folders that must not exist.
    QString serverPath(const char *name) const { return m_dir->filePath(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Not owned: Prompt::install() took the recorder over in init(). The pointer must not be used
    // once cleanup() has run.
    PromptRecorder *m_prompt = nullptr;
};

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Comes before any SettingsStore or MainWindow of the test, so that none of them works on
    // settings outside the temporary directory.
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    auto prompt = std::make_unique<PromptRecorder>();
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
}

void TestMainWindow::cleanup()
{
    Prompt::install(nullptr);
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
    // One test sets this variable. Clearing it here, and not in that test, also covers a test that
    // returned early at a failed check.
    qunsetenv("TARNEL_DBEDITOR_USER_SETTINGS");
}

std::unique_ptr<MainWindow> TestMainWindow::makeWindow(const QString &server)
{
    auto window = std::make_unique<MainWindow>(server);
    window->show();
    return window;
}

void TestMainWindow::firstStartInitialises()
{
    // The temporary directory holds no settings yet, which makes this a first start: the version
    // and the default folder are written.
    auto window = makeWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tarnel数据库编辑器 V3.0.0.153 内部版"));
    QCOMPARE(window->settings().readText(Setting::version), QStringLiteral("3.0.0.153"));
    QCOMPARE(folderBoxOf(*window)->text(), QStringLiteral("D:\\MirServer"));
    // Nothing at D:\MirServer here: the load says so in a message box (mode 0).
    QCOMPARE(m_prompt->texts(), QStringList {QStringLiteral("读取失败，请检查数据库是否存在！！")});
    QCOMPARE(statusPanelOf(*window, 0)->text(), QStringLiteral("数据库连接方式："));
}

void TestMainWindow::versionMessages_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("serverAfter");
    // The parts are compared as numbers: 99 is lower than the program's 153, although the text
    // \"99\" would sort after \"153\".
    QTest::newRow("older settings") << "3.0.0.99"
                                    << "当前配置文件版本号较低，建议初始化以获得更多功能！"
                                    << "E:\\Kept";
    QTest::newRow("newer settings") << "3.0.0.200"
                                    << "当前版本较低，某些功能可能无法使用！"
                                    << "E:\\Kept";
    // A version without four parts cannot be compared. The settings are initialised again, and the
    // stored E:\\Kept gives way to the default folder.
    QTest::newRow("other shape initialises") << "3.1"
                                             << ""
                                             << "D:\\MirServer";
}

void TestMainWindow::versionMessages()
{
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, serverAfter);
    {
        // The store lives in its own block so that it is closed before the window opens the
        // settings.
        SettingsStore store;
        InitialiseSettings(store, stored, true);
        // Written after the initialisation, which would overwrite it. Whether this value survives
        // tells if the window initialised the settings again.
        store.writeText(Setting::serverDirectory, QStringLiteral("E:\\Kept"));
    }
    auto window = makeWindow();
    const QStringList texts = m_prompt->texts();
    // The case without a version message cannot expect an empty list, because the load may still
    // report that no database was found.
    if (message.isEmpty())
        QVERIFY(!texts.contains(QStringLiteral("当前版本较低，某些功能可能无法使用！")));
    else
        QCOMPARE(texts.value(0), message);
    // Checked in all three cases: kept in the first two, reset to the default in the last.
    QCOMPARE(folderBoxOf(*window)->text(), serverAfter);
}

void TestMainWindow::loadsAndFollowsTheFolderBox()
{
    makeServer(serverPath("one"), QStringLiteral("a-"), false);
    makeServer(serverPath("two"), QStringLiteral("b-"), false);
    auto window = makeWindow(serverPath("one"));
    Dataset *items = pageOf(*window, TableId::Items)->dataset();
    QVERIFY(items);
    // Field 1 is the name, and after a load the first record is current.
    QCOMPARE(items->fieldText(1), QStringLiteral("a-木剑"));
    QCOMPARE(statusPanelOf(*window, 1)->text(), QStringLiteral("BDE数据库"));
    QVERIFY(window->findChild<QAction *>(QStringLiteral("B1"))->isChecked());
    QCOMPARE(statusPanelOf(*window, 3)->text(), QStringLiteral("手动备份"));

    // Setting the text is enough to load; no button is pressed. The folder typed is the Mud2
    // folder inside the server, and the tables are found from there too, while the setting keeps
    // the text as it was typed.
    folderBoxOf(*window)->setText(serverPath("two") + QStringLiteral("/Mud2"));
    QCOMPARE(pageOf(*window, TableId::Monsters)->dataset()->fieldText(1), QStringLiteral("b-木剑"));
    QCOMPARE(window->settings().readText(Setting::serverDirectory),
        serverPath("two") + QStringLiteral("/Mud2"));
    // The third page followed as well: one change of the folder reloads all the tables.
    QCOMPARE(pageOf(*window, TableId::Skills)->grid()->model()->rowCount(), 3);
}

void TestMainWindow::storageFormSwitch()
{
    // The directory holds both forms, so the switch changes what is read and not where it is read
    // from.
    makeServer(serverPath("gee"), QStringLiteral("p-"), true);
    auto window = makeWindow(serverPath("gee"));
    m_prompt->shown.clear();
    window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
    QCOMPARE(window->state().connectionMode, StorageForm::Sqlite);
    QCOMPARE(
        pageOf(*window, TableId::Items)->dataset()->fieldText(1), QStringLiteral("sq-StdItems"));
    QCOMPARE(statusPanelOf(*window, 1)->text(), QStringLiteral("SQLite数据库"));
    // The whole list is compared, so a second message during the switch would fail here.
    QCOMPARE(m_prompt->texts(),
        QStringList {QStringLiteral("程序已切换至SQLite连接\r\n如需修改，请手动选择模式！\r\n如数据"
                                    "库文件不存在，将自定切换至Paradox数据库读取")});
    // The new form has its own name column type, and the grid must still give it this width.
    QCOMPARE(pageOf(*window, TableId::Items)->grid()->columnWidth(1), 200);

    // Access is stored, but there is no Access file: SQLite stays, the notice still comes.
    window->findChild<QAction *>(QStringLiteral("A1"))->trigger();
    QCOMPARE(window->state().connectionMode, StorageForm::Sqlite);
    // The menu mark follows the form in use and not the entry just clicked.
    QVERIFY(window->findChild<QAction *>(QStringLiteral("S3"))->isChecked());
    QCOMPARE(m_prompt->shown.size(), 2);
    QVERIFY(m_prompt->texts().last().startsWith(QStringLiteral("程序已切换至Access连接")));

    // The form already stored: nothing is loaded, no notice.
    window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
    QCOMPARE(m_prompt->shown.size(), 2);
}

void TestMainWindow::refusedSettingsStillLoadTheServer_data()
{
    QTest::addColumn<bool>("userStore");
    QTest::newRow("nothing can be kept") << false;
    // Both cases refuse the main store; they differ in whether a second, per-user file is there to
    // take the settings.
    QTest::newRow("per-user store takes over") << true;
}

void TestMainWindow::refusedSettingsStillLoadTheServer()
{
    QFETCH(bool, userStore);
    // The machine-wide store lies below a regular file: every write is refused, even root's.
    qputenv("TARNEL_DBEDITOR_SETTINGS",
        RefusedPaths::belowRegularFile(m_dir->path(), QStringLiteral("settings.ini")).toUtf8());
    // Set before the window is created, and only in this case, so the other one has nowhere to
    // keep its settings.
    if (userStore)
        qputenv(
            "TARNEL_DBEDITOR_USER_SETTINGS", m_dir->filePath(QStringLiteral("user.ini")).toUtf8());
    makeServer(serverPath("gee"), QStringLiteral("p-"), true);
    // Picks the messages about the store by how they begin, as loading and switching add others.
    // It reads the recorder at each call and so follows a clear().
    const auto storeMessages = [this] {
        return m_prompt->texts().filter(QRegularExpression(QStringLiteral("^设置不能写入")));
    };
    {
        // The block destroys this window before the second start below, as two runs of the program
        // would be.
        auto window = makeWindow(serverPath("gee"));
        QVERIFY(pageOf(*window, TableId::Items)->dataset());
        QCOMPARE(
            pageOf(*window, TableId::Items)->dataset()->fieldText(1), QStringLiteral("p-木剑"));
        QCOMPARE(statusPanelOf(*window, 1)->text(), QStringLiteral("BDE数据库"));
        // Starting writes settings more than once, yet the refusal is told one time. The wording
        // then says whether the per-user store took over or nothing is kept.
        QCOMPARE(storeMessages().size(), 1);
        QVERIFY2(storeMessages()[0].contains(
                     userStore ? QStringLiteral("当前用户") : QStringLiteral("不会保留")),
            qPrintable(storeMessages()[0]));

        // The form chosen is the form loaded, whether or not the store could keep it.
        window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
        QCOMPARE(window->state().connectionMode, StorageForm::Sqlite);
        QCOMPARE(pageOf(*window, TableId::Items)->dataset()->fieldText(1),
            QStringLiteral("sq-StdItems"));
        QVERIFY(m_prompt->texts().last().startsWith(QStringLiteral("程序已切换至SQLite连接")));
        // The switch wrote the form as well, and the message is still not repeated.
        QCOMPARE(storeMessages().size(), 1);
    }

    // The next start finds what the per-user store kept, without a word; with nothing kept it
    // starts afresh and says so again.
    m_prompt->shown.clear();
    // No server is given, so the folder shown can come from nothing but the settings.
    auto again = makeWindow();
    if (userStore) {
        QCOMPARE(folderBoxOf(*again)->text(), serverPath("gee"));
        QCOMPARE(again->state().connectionMode, StorageForm::Sqlite);
        QCOMPARE(
            pageOf(*again, TableId::Items)->dataset()->fieldText(1), QStringLiteral("sq-StdItems"));
        QCOMPARE(m_prompt->texts(), QStringList());
    } else {
        QCOMPARE(folderBoxOf(*again)->text(), QStringLiteral("D:\\MirServer"));
        QCOMPARE(storeMessages().size(), 1);
    }
}

void TestMainWindow::fuzzyAndFieldSearch()
{
    makeServer(serverPath("s"), QString(), false);
    auto window = makeWindow(serverPath("s"));
    TablePage *items = pageOf(*window, TableId::Items);
    auto *box = window->findChild<QLineEdit *>(QStringLiteral("SearchEdit1"));
    // The fuzzy search runs as the text changes. Of the three names 屠龙 alone contains 龙.
    box->insert(QStringLiteral("龙"));
    QCOMPARE(items->dataset()->recordCount(), 1);
    box->clear();
    QCOMPARE(items->dataset()->recordCount(), 3);

    // Field search before a title was chosen: only the message.
    window->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->click();
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("Button2"))->isEnabled());
    // In field search typing does not filter by itself; the search waits for the button. Without a
    // chosen field the button gives the message and leaves all three rows in place.
    box->setText(QStringLiteral("x"));
    m_prompt->shown.clear();
    window->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    QCOMPARE(m_prompt->texts(), QStringList {QStringLiteral("请单击要搜索字段标题名称！")});
    QCOMPARE(items->dataset()->recordCount(), 3);

    // Stands for the click on a column title that names the field to search.
    items->chooseSearchField(QStringLiteral("Name"));
    box->setText(QStringLiteral("O'Neil"));
    window->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    // An apostrophe in the value is doubled, so that it does not end the quoted text early: O'Neil
    // becomes 'O''Neil'.
    QCOMPARE(items->dataset()->filter(), QStringLiteral("Name='O''Neil'"));
    QCOMPARE(items->dataset()->recordCount(), 1);
    // One click undoes both the text in the box and the filter on the table.
    window->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
    QCOMPARE(box->text(), QString());
    QCOMPARE(items->dataset()->recordCount(), 3);
}

void TestMainWindow::searchStateSurvivesModeSwitches()
{
    makeServer(serverPath("s"), QString(), false);
    auto window = makeWindow(serverPath("s"));
    auto *skillsBox = window->findChild<QLineEdit *>(QStringLiteral("SearchEdit3"));
    auto *itemsBox = window->findChild<QLineEdit *>(QStringLiteral("SearchEdit1"));
    TablePage *skills = pageOf(*window, TableId::Skills);
    // Search state belongs to a page. The skills page is used here, and the items box is checked
    // further down to have stayed empty.
    skillsBox->setText(QStringLiteral("木"));
    QCOMPARE(skills->dataset()->recordCount(), 1);

    window->findChild<QRadioButton *>(QStringLiteral("RadioButton6"))->click();
    QCOMPARE(skillsBox->text(), QString());
    QCOMPARE(skills->dataset()->recordCount(), 3); // the grid's search is cancelled
    skills->chooseSearchField(QStringLiteral("StdMode"));
    // StdMode 6 belongs to the third row alone, whereas the fuzzy text 木 matched the first. The
    // two modes therefore show different rows as well as different texts.
    skillsBox->setText(QStringLiteral("6"));
    skills->fieldSearch();
    QCOMPARE(skills->dataset()->recordCount(), 1);

    window->findChild<QRadioButton *>(QStringLiteral("RadioButton5"))->click();
    // Each mode remembers its own text: 木 comes back with fuzzy search and 6 with field search.
    QCOMPARE(skillsBox->text(), QStringLiteral("木"));
    QCOMPARE(itemsBox->text(), QString());
    // Back in field search the remembered filter goes on the shown table, quoted.
    window->findChild<QRadioButton *>(QStringLiteral("RadioButton6"))->click();
    QCOMPARE(skillsBox->text(), QStringLiteral("6"));
    // The value is quoted although StdMode is a number field, and the filter is back without a new
    // press on the search button.
    QCOMPARE(skills->dataset()->filter(), QStringLiteral("StdMode='6'"));
}

void TestMainWindow::errorHandler()
{
    auto window = makeWindow();
    m_prompt->shown.clear();
    // A mistyped value is no reason for a box; errorsStayInTheStatusBar() covers where such a
    // message goes.
    window->handleError(
        QStringLiteral("'abc' is not a valid integer"), ToolkitError::Kind::InvalidValue);
    QVERIFY(m_prompt->shown.isEmpty());
    // The kind alone selects the sharing conflict text, as the message given here says nothing of
    // the sort.
    window->handleError(QStringLiteral("table held"), ToolkitError::Kind::Locked);
    QVERIFY(m_prompt->texts().value(0).startsWith(QStringLiteral("共享冲突")));
    // Here the kind is General, and the code inside the message text makes the difference: the
    // handler changes the stored connection mode. The wording of engine errors is therefore part
    // of what the handler relies on.
    window->handleError(QStringLiteral("BDE error $2108"), ToolkitError::Kind::General);
    QCOMPARE(window->settings().readInteger(Setting::connectionMode), 2);
    // One box for the locked table and one for the engine error; the refused value added none.
    QCOMPARE(m_prompt->shown.size(), 2);
}

void TestMainWindow::errorsStayInTheStatusBar_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<ToolkitError::Kind>("kind");
    // Whether a message box must appear besides the line in the status bar.
    QTest::addColumn<bool>("box");
    QTest::addColumn<QString>("status");
    // The status line is the message behind a prefix chosen by its kind: 输入未被接受 for a refused
    // value, 修改没有保存 for a conflict, a read-only or a held table, 操作失败 for damage.
    QTest::newRow("refused value")
        << QStringLiteral("字段 Ac 不能接受值 'x1'：不是整数") << ToolkitError::Kind::InvalidValue
        << false << QStringLiteral("输入未被接受：字段 Ac 不能接受值 'x1'：不是整数");
    QTest::newRow("changed elsewhere")
        << QStringLiteral("数据表 StdItems 的这一行 在读取之后已被其他程序修改")
        << ToolkitError::Kind::Conflict << false
        << QStringLiteral("修改没有保存：数据表 StdItems 的这一行 在读取之后已被其他程序修改");
    QTest::newRow("read only") << QStringLiteral("此平台上的Access数据库只能读取，不能修改")
                               << ToolkitError::Kind::ReadOnly << false
                               << QStringLiteral(
                                      "修改没有保存：此平台上的Access数据库只能读取，不能修改");
    // The status bar has one line, so the CRLF inside the message becomes a single space.
    QTest::newRow("damaged, two lines")
        << QStringLiteral("文件 StdItems.DB 已损坏\r\n记录块超出文件")
        << ToolkitError::Kind::Damaged << false
        << QStringLiteral("操作失败：文件 StdItems.DB 已损坏 记录块超出文件");
    // The engine conditions keep their box and are in the status bar as well.
    QTest::newRow("held by another program")
        << QStringLiteral("文件 Magic.DB 正被其他程序写入") << ToolkitError::Kind::Locked << true
        << QStringLiteral("修改没有保存：文件 Magic.DB 正被其他程序写入");
}

void TestMainWindow::errorsStayInTheStatusBar()
{
    QFETCH(QString, message);
    QFETCH(ToolkitError::Kind, kind);
    QFETCH(bool, box);
    QFETCH(QString, status);
    auto window = makeWindow();
    // The window was opened without a database and has already reported that; this drops the
    // report before counting.
    m_prompt->shown.clear();
    window->handleError(message, kind);
    QCOMPARE(m_prompt->shown.size(), box ? 1 : 0);
    QCOMPARE(window->errorStatus(), status);
    auto *line = window->findChild<QLabel *>(QStringLiteral("ErrorStatus"));
    QVERIFY(line->isVisible());
    QVERIFY(line->styleSheet().contains(QStringLiteral("color")));
    // It stays while nothing happens, and goes with the next action.
    QCoreApplication::processEvents();
    QCOMPARE(window->errorStatus(), status);
    // Any key in the grid counts as the next action, even a cursor key on a page without a table.
    QTest::keyClick(pageOf(*window, TableId::Items)->grid(), Qt::Key_Right);
    QCOMPARE(window->errorStatus(), QString());
}

void TestMainWindow::readOnlyTableSaysWhy()
{
    makeServer(serverPath("ro"), QStringLiteral("r-"), false);
    const QString items = serverPath("ro") + QStringLiteral("/Mud2/DB/StdItems.DB");
    // Takes the write permission from the item table alone, and before the window opens it.
    QFile::setPermissions(items, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    auto window = makeWindow(serverPath("ro"));
    TablePage *page = pageOf(*window, TableId::Items);
    // The first half guards the second: without a dataset the test fails here and does not crash.
    QVERIFY(page->dataset() && page->dataset()->isReadOnly());
    QVERIFY(page->note().startsWith(QStringLiteral("只读：")));
    QVERIFY(page->note().contains(QStringLiteral("StdItems.DB")));
    // One read-only table puts a note on its own page and not on the others.
    QVERIFY(pageOf(*window, TableId::Monsters)->note().isEmpty());
    m_prompt->shown.clear();

    DataGrid *grid = page->grid();
    grid->setFocus();
    // Puts the cursor into the name of the first row, so that the key press below is an attempt to
    // edit it.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_X);
    // The first try says why in a box, and the status bar says it too.
    QCOMPARE(m_prompt->texts(), QStringList {page->dataset()->readOnlyReason()});
    QVERIFY(window->errorStatus().contains(QStringLiteral("StdItems.DB")));
    // A second attempt must not raise the box again: the count stays at 1 while the status bar
    // still gives the reason.
    QTest::keyClick(grid, Qt::Key_Y);
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY(window->errorStatus().contains(QStringLiteral("只读")));
    // Not a sharing conflict, and nothing changed.
    QVERIFY(!window->errorStatus().contains(QStringLiteral("共享冲突")));
    QCOMPARE(page->dataset()->fieldText(1), QStringLiteral("r-木剑"));
}

void TestMainWindow::damagedTableSaysSoOnItsPage()
{
    makeServer(serverPath("bad"), QStringLiteral("d-"), false);
    const QString items = serverPath("bad") + QStringLiteral("/Mud2/DB/StdItems.DB");
    QFile file(items);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Cutting 700 bytes off the end leaves a file that is shorter than its own contents require.
    // It is closed before the window tries to read it.
    QVERIFY(file.resize(file.size() - 700));
    file.close();
    auto window = makeWindow(serverPath("bad"));
    TablePage *page = pageOf(*window, TableId::Items);
    // A table that cannot be opened leaves its page without a dataset, so code working with a page
    // has to allow for null.
    QCOMPARE(page->dataset(), nullptr);
    QVERIFY(page->note().startsWith(QStringLiteral("不能打开：")));
    QVERIFY(page->note().contains(QStringLiteral("StdItems.DB")));
    // The table of this page is intact, and still the page carries a note: the damaged table
    // affects the whole load.
    QVERIFY(!pageOf(*window, TableId::Skills)->note().isEmpty());
    QVERIFY(window->errorStatus().contains(QStringLiteral("StdItems.DB")));
    // A good directory afterwards clears the notes.
    makeServer(serverPath("good"), QStringLiteral("g-"), false);
    folderBoxOf(*window)->setText(serverPath("good"));
    // The page object is the same one after the reload and has a dataset again, so a page pointer
    // may be kept across loads.
    QVERIFY(page->dataset());
    QCOMPARE(page->note(), QString());
}

void TestMainWindow::refusedValueIsWorded()
{
    makeServer(serverPath("v"), QStringLiteral("v-"), false);
    auto window = makeWindow(serverPath("v"));
    DataGrid *grid = pageOf(*window, TableId::Items)->grid();
    // StdMode takes whole numbers, so x1 is refused. setData() reports that by returning false,
    // and the reason reaches the status bar.
    QVERIFY(!grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("x1")));
    QVERIFY(window->errorStatus().contains(QStringLiteral("StdMode")));
    QVERIFY(window->errorStatus().contains(QStringLiteral("x1")));
    QCOMPARE(pageOf(*window, TableId::Items)->dataset()->fieldText(2), QStringLiteral("5"));
    // The refused value must not leave the row half edited: the old 5 is still there and the
    // dataset is out of edit mode.
    QCOMPARE(pageOf(*window, TableId::Items)->dataset()->state(), Dataset::State::Browse);
}

void TestMainWindow::itemPanelFitsDescriptionAndCategories()
{
    makeServer(serverPath("fit"), QString(), false);
    auto window = makeWindow(serverPath("fit"));
    // Sizes and positions are settled only once the window is really on screen, and the checks
    // below measure them.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->findChild<QCheckBox *>(QStringLiteral("KZL1"))->click();
    QWidget *side = partOf<QWidget>(*window, "SidePanel1");
    // The layout follows the click with a delay, so the check is repeated until the panel has a
    // width.
    QTRY_VERIFY(side->isVisible() && side->width() > 0);
    // 20 lines of a weapon description at the list's line height, whole.
    auto *info = partOf<ItemInfoPanel>(*window, "ItemInfoPanel");
    QListWidget *lines = partOf<QListWidget>(*info, "ListBox1");
    lines->clear();
    for (int i = 0; i < 20; ++i)
        lines->addItem(QStringLiteral("第%1行").arg(i + 1));
    // Item 19 is the last of the 20 lines. When its lower edge lies inside the viewport, the whole
    // description is readable without scrolling.
    QTRY_VERIFY(lines->visualItemRect(lines->item(19)).bottom() < lines->viewport()->height());
    // Every category page can be chosen at a glance, and a choice shows its page.
    auto *chooser = window->findChild<QWidget *>(QStringLiteral("CategoryPages"));
    const QList<QToolButton *> pages = chooser->findChildren<QToolButton *>();
    QCOMPARE(pages.size(), 7);
    for (QToolButton *button : pages) {
        QVERIFY(button->isVisible());
        // The corner is translated into the panel's coordinates, which catches a button that is
        // visible in itself but cut off by the panel's edge.
        QVERIFY(side->rect().contains(button->mapTo(side, button->rect().bottomRight())));
        QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(button->text()));
    }
    // The last of the seven buttons, index 6, must bring up page 6: buttons and pages share their
    // order.
    pages.at(6)->click();
    QCOMPARE(partOf<CategoryNotebook>(*window, "TabbedNotebook1")->currentIndex(), 6);

    // The sizes are kept for the next start.
    auto *split = window->findChild<QSplitter *>(QStringLiteral("ItemPanelSplit"));
    const QList<int> sizes = split->sizes();
    split->setSizes({sizes[0] + 40, sizes[1] - 40});
    // setSizes() does not emit splitterMoved(), which comes from dragging the handle. The test
    // emits it itself so that the window stores the sizes.
    Q_EMIT split->splitterMoved(sizes[0] + 40, 1);
    const QStringList stored = window->settings().readText(Setting::itemsPanelSizes).split(',');
    QCOMPARE(stored.size(), 3);
    // The stored text holds three numbers, and the second is the height of the upper part. It is
    // compared with what the splitter really took, as that may differ from the 40 pixels asked
    // for.
    QCOMPARE(stored[1].toInt(), split->sizes()[0]);
    // The first window has to be gone before the second one starts, so that the second reads
    // finished settings.
    window.reset();
    auto again = makeWindow(serverPath("fit"));
    QVERIFY(QTest::qWaitForWindowExposed(again.get()));
    // The categories keep their height; the description takes the rest of the panel.
    QTRY_COMPARE(again->findChild<QSplitter *>(QStringLiteral("ItemPanelSplit"))->sizes().value(1),
        stored[2].toInt());
}

void TestMainWindow::firstWindowFitsTheScreen_data()
{
    QTest::addColumn<QString>("storedPanel");
    QTest::newRow("first start") << QString();
    QTest::newRow("panel stored larger than any screen") << QStringLiteral("9000,9000,9000");
}

void TestMainWindow::firstWindowFitsTheScreen()
{
    QFETCH(QString, storedPanel);
    makeServer(serverPath("fit"), QString(), false);
    {
        SettingsStore store;
        InitialiseSettings(store, ProgramVersion(), true);
        // Opens the item panel from the start, so its width takes part in the very first layout.
        store.writeFlag(Setting::itemsLeftPanel, true);
        // For the first case nothing is stored, and the window has to work with its own sizes.
        if (!storedPanel.isEmpty())
            store.writeText(Setting::itemsPanelSizes, storedPanel);
    }
    auto window = makeWindow(serverPath("fit"));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The part of the screen left free by task bars and docks.
    const QRect available = window->screen()->availableGeometry();
    // Frame and title bar included, whatever the screen this run was given.
    QTRY_VERIFY2(available.contains(window->frameGeometry()),
        qPrintable(QStringLiteral("%1x%2 at %3,%4 on %5x%6")
                       .arg(window->frameGeometry().width())
                       .arg(window->frameGeometry().height())
                       .arg(window->frameGeometry().x())
                       .arg(window->frameGeometry().y())
                       .arg(available.width())
                       .arg(available.height())));
    QStatusBar *status = window->statusBar();
    QVERIFY(status->isVisible());
    // A window can fit while its status bar is pushed out at the bottom, so the bar is placed in
    // screen coordinates and checked by itself.
    QVERIFY(available.contains(QRect(status->mapToGlobal(QPoint()), status->size())));
    // The first six panels must show their text uncut. Panel 6, which holds the failure of a
    // periodic backup, is left out.
    for (int i = 0; i < 6; ++i) {
        const QLabel *panel = statusPanelOf(*window, i);
        QVERIFY(panel->width() >= panel->fontMetrics().horizontalAdvance(panel->text()));
    }
    // The grid keeps room beside a side panel however wide it was stored.
    const QWidget *side = partOf<QWidget>(*window, "SidePanel1");
    QTRY_VERIFY(side->isVisible());
    // With 9000 stored for the panel these limits decide: the grid keeps at least a quarter of the
    // window and the panel takes two thirds at most.
    QVERIFY(pageOf(*window, TableId::Items)->grid()->width() >= window->width() / 4);
    QVERIFY(side->width() <= window->width() * 2 / 3);
    // A long error does not push the window past the screen.
    window->handleError(QString(400, QChar(0x9519)), ToolkitError::Kind::General);
    // 400 wide characters are longer than the screen. The status line has to cut them and must not
    // raise the window's minimum width.
    QTRY_VERIFY(available.contains(window->frameGeometry()));
}

void TestMainWindow::reinitialiseCancelled()
{
    auto window = makeWindow();
    // Differs from the default folder, so an initialisation that ran in spite of the cancel would
    // show.
    window->settings().writeText(Setting::serverDirectory, QStringLiteral("E:\\Mine"));
    // The answer is queued before the call, because the question is asked and answered inside
    // reinitialise().
    m_prompt->answers.enqueue(Prompt::Answer::Cancel);
    window->reinitialise();
    QVERIFY(window->isVisible());
    QCOMPARE(window->settings().readText(Setting::serverDirectory), QStringLiteral("E:\\Mine"));
    // A cancelled question must not leave the request to start again behind.
    QVERIFY(!window->state().restartOnClose);
}

void TestMainWindow::categoryFilterText_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("filter");
    QTest::newRow("none") << QStringList {} << "";
    QTest::newRow("necklaces") << QStringList {"ZB7"} << "Stdmode=19 or Stdmode=20 or Stdmode=21";
    // ZB9 is given before ZB1, yet the terms of ZB1 come first: the text follows the order of the
    // category list, so the same set of boxes gives the same filter.
    QTest::newRow("list order, not click order")
        << QStringList {"ZB9", "ZB1"} << "Stdmode=5 or Stdmode=6 or Stdmode=22 or Stdmode=23";
    // The terms are joined without brackets. The Shape limits belong to Stdmode 7 alone as long as
    // `and` binds more tightly than `or`.
    QTest::newRow("weapons and blood stones") << QStringList {
        "ZB17", "ZB1"} << "Stdmode=5 or Stdmode=6 or Stdmode=7 and Shape>=1 and Shape<=3";
    QTest::newRow("gee jewel box") << QStringList {
        "Geezy4"} << "Overlap=2 or Overlap=3 or Overlap=5 or Overlap=6 or Overlap=7";
}

void TestMainWindow::categoryFilterText()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, filter);
    // filterText() takes one flag for each category, at the category's position in all(). The
    // names of the boxes are turned into those positions here.
    QList<bool> checked(ItemCategories::all().size(), false);
    for (const QString &box : boxes) {
        for (qsizetype i = 0; i < checked.size(); ++i) {
            if (QLatin1String(ItemCategories::all()[i].checkBox) == box)
                checked[i] = true;
        }
    }
    QCOMPARE(ItemCategories::filterText(checked), filter);
    // Adding or removing a category changes this number, and with it the length of the flag list
    // that callers pass.
    QCOMPARE(ItemCategories::all().size(), 46);
}

void TestMainWindow::categoryFilters()
{
    makeServer(serverPath("c"), QString(), false);
    auto window = makeWindow(serverPath("c"));
    Dataset *items = pageOf(*window, TableId::Items)->dataset();
    auto *weapons = window->findChild<QCheckBox *>(QStringLiteral("ZB1"));
    auto *box = window->findChild<QLineEdit *>(QStringLiteral("SearchEdit1"));
    weapons->click();
    // The filter spells the field Stdmode while the table has StdMode; field names in filters must
    // match regardless of case. The three rows have 5, 5 and 6, so all of them stay.
    QCOMPARE(items->filter(), QStringLiteral("Stdmode=5 or Stdmode=6"));
    QCOMPARE(items->recordCount(), 3);
    window->findChild<QCheckBox *>(QStringLiteral("ZB1"))->click();
    window->findChild<QCheckBox *>(QStringLiteral("ZB2"))->click(); // helmets: none here
    // Weapons were unticked first, so StdMode 15 alone is asked for, and no row has it.
    QCOMPARE(items->recordCount(), 0);
    window->findChild<QCheckBox *>(QStringLiteral("ZB1"))->click();
    box->insert(QStringLiteral("龙")); // the grid's search on top of the categories
    // Ticked categories widen the choice, while the search narrows it. All three rows pass the
    // categories and only 屠龙 passes the search too.
    QCOMPARE(items->recordCount(), 1);

    // A category on a field the table lacks: no message, the box stays ticked, nothing changes.
    m_prompt->shown.clear();
    const QString before = items->filter();
    // The filter text holds the categories alone: the fuzzy search for 龙 is applied besides it and
    // does not appear here.
    QCOMPARE(before, QStringLiteral("Stdmode=5 or Stdmode=6 or Stdmode=15"));
    auto *shenyou = window->findChild<QCheckBox *>(QStringLiteral("Geezy1"));
    shenyou->click();
    QVERIFY(shenyou->isChecked());
    QVERIFY(m_prompt->shown.isEmpty());
    QCOMPARE(items->filter(), before);
    // Unticked again so that it plays no part in the states compared below.
    shenyou->click();

    // Field search parks the categories; fuzzy search brings them back.
    window->findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->click();
    // The notebook is disabled and its boxes are cleared, but the choice is remembered apart from
    // them, or it could not return with fuzzy search.
    QVERIFY(!partOf<CategoryNotebook>(*window, "TabbedNotebook1")->isEnabled());
    QVERIFY(!weapons->isChecked());
    QVERIFY(!items->isFiltered());
    window->findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->click();
    QVERIFY(weapons->isChecked());
    // Restored are the ticks, the filter made of them and the search text, which together give the
    // one row seen before.
    QCOMPARE(items->filter(), before);
    QCOMPARE(box->text(), QStringLiteral("龙"));
    QCOMPARE(items->recordCount(), 1);

    // Show all: categories off, the search text stays.
    window->findChild<QPushButton *>(QStringLiteral("ShowAllCategories"))->click();
    QVERIFY(!weapons->isChecked());
    QCOMPARE(box->text(), QStringLiteral("龙"));
    // Still one row, now by the search alone. Emptying the box then brings back all three.
    QCOMPARE(items->recordCount(), 1);
    box->clear();
    QCOMPARE(items->recordCount(), 3);
}

void TestMainWindow::captionsFollowTheItemRow()
{
    const QString db = serverPath("cap") + QStringLiteral("/Mud2/DB/");
    QDir().mkpath(db);
    // The full layout is needed, as the captions depend on columns that the short table of
    // makeServer() does not have.
    for (const QString &table : TableLayouts::tableNames())
        TableLayouts::createParadoxTable(Engine::Gee, table, db + table + QStringLiteral(".DB"));
    {
        auto items = Paradox::openTable(db + QStringLiteral("StdItems.DB"));
        const int fieldCount = int(items->fields().size());
        int pos = 0;
        // Rows 1 to 4 get these StdMode values in order. The other fields stay empty, since the
        // captions are chosen by StdMode.
        for (qint64 stdMode : {5, 15, 95, 100}) {
            Row row {QList<QVariant>(fieldCount), 0};
            row.values[0] = qint64(pos);
            row.values[2] = stdMode;
            items->insertRow(pos++, row);
        }
    }
    auto window = makeWindow(serverPath("cap"));
    DataGrid *grid = pageOf(*window, TableId::Items)->grid();
    // Reads the header again at each call, so it shows the captions of the moment.
    auto title = [grid](int column) {
        return grid->model()->headerData(column, Qt::Horizontal).toString();
    };
    QCOMPARE(title(3), QStringLiteral("Shape"));

    window->findChild<QCheckBox *>(QStringLiteral("ZW1"))->click();
    // Ticking the box brings the general captions. Those that fit the current row come with the
    // call of DBGridEhShowCN() below.
    QCOMPARE(title(3), QStringLiteral("无"));
    // Columns count from 0, so the captions cover 0 to 23, and column 24 is the first to keep its
    // field name.
    QCOMPARE(title(24), QStringLiteral("Color")); // beyond the 24 captions
    QVERIFY(window->settings().readFlag(Setting::itemsChinese));

    Dataset *items = pageOf(*window, TableId::Items)->dataset();
    // Each entry gives a record and the captions expected in columns 3 and 10. Record 3 has
    // StdMode 95, for which there is no caption set, so it still shows what record 2 brought;
    // record 4 changes column 3 again.
    const QList<std::pair<int, QStringList>> rows = {{1, {"装配外观", "幸运"}},
        {2, {"隐藏属性", "防御下限"}}, {3, {"隐藏属性", "防御下限"}}, {4, {"无", "防御下限"}}};
    for (const auto &[recNo, expected] : rows) {
        items->setRecNo(recNo);
        // The test calls this itself after moving, so that the captions are up to date when they
        // are read.
        window->DBGridEhShowCN();
        QCOMPARE(title(3), expected[0]);
        QCOMPARE(title(10), expected[1]);
    }

    window->findChild<QCheckBox *>(QStringLiteral("ZW1"))->click();
    QCOMPARE(title(3), QStringLiteral("Shape"));
    QVERIFY(!window->settings().readFlag(Setting::itemsChinese));

    // A load brings the stored state back: the monsters box on shows its captions.
    window->settings().writeFlag(Setting::monstersChinese, true);
    // The flag was changed in the settings behind the window's back. Loading again is what makes
    // the check box and the captions follow it.
    window->LinK_DB();
    QVERIFY(window->findChild<QCheckBox *>(QStringLiteral("ZW2"))->isChecked());
    const DatasetModel *monsterModel = pageOf(*window, TableId::Monsters)->grid()->model();
    QCOMPARE(monsterModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("怪物名称"));
}

void TestMainWindow::captionRules()
{
    const QStringList current = {"a", "b", "c", "d"};
    // An empty caption replaces the old one like any other. Position 3 lies beyond the new list
    // and keeps \"d\".
    QCOMPARE(Captions::applied(current, {"x", "", "z"}, 4), (QStringList {"x", "", "z", "d"}));
    // The number limits how many positions may change: with 2, the captions from \"z\" on are
    // ignored, and the result does not grow.
    QCOMPARE(Captions::applied(current, {"x", "y", "z", "w", "v"}, 2),
        (QStringList {"x", "y", "c", "d"}));
    // A larger limit does not pad the result: one caption for no columns gives a list of one.
    QCOMPARE(Captions::applied({}, {"x"}, 3), QStringList {"x"});
    // Low values such as 0 and 89 name themselves, 95 and negative values have no name, and 500000
    // is the last value that gives 物品. No name is an expected result and no error.
    QCOMPARE(Captions::itemRowValueName(QStringLiteral("0")),
        std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(Captions::itemRowValueName(QStringLiteral("89")),
        std::optional<QString>(QStringLiteral("89")));
    QCOMPARE(Captions::itemRowValueName(QStringLiteral("95")), std::nullopt);
    QCOMPARE(Captions::itemRowValueName(QStringLiteral("-1")), std::nullopt);
    QCOMPARE(Captions::itemRowValueName(QStringLiteral("500000")),
        std::optional<QString>(QStringLiteral("物品")));
    QCOMPARE(Captions::itemRowValueName(QStringLiteral("500001")), std::nullopt);
    // Text that is not a number, the empty text included, is an error and throws, unlike a number
    // without a name.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, Captions::itemRowValueName(QStringLiteral("abc")));
    QVERIFY_THROWS_EXCEPTION(ToolkitError, Captions::itemRowValueName(QString()));
}

void TestMainWindow::schemeEditorRoundTrip()
{
    makeServer(serverPath("sch"), QString(), false);
    auto window = makeWindow(serverPath("sch"));
    SchemeEditor *editor = partOf<SchemeEditor>(*window, "TForm8");
    // Fills the list of schemes and the captions from the settings, which the checks below read.
    editor->reload();
    auto *list = partOf<QTableWidget>(*editor, "NextGrid1");
    auto *name = partOf<QLineEdit>(*editor, "Edit1");
    QVERIFY(list && name);
    // Without schemes of the user's own the list has one row, the built-in scheme, and that one is
    // in use.
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("内置中文"));
    QCOMPARE(editor->checkedName(), QStringLiteral("内置中文"));
    auto *items = partOf<QTableWidget>(*editor, "ProfGrid1");
    QCOMPARE(items->rowCount(), 75 + 3);
    // Row 0 holds the field name and row 1 its caption in the chosen scheme. Row 1 is the one
    // edited below.
    QCOMPARE(items->item(0, 2)->text(), QStringLiteral("Name"));
    QCOMPARE(items->item(1, 2)->text(), QStringLiteral("名称"));

    // Names: empty, taken (case of Latin letters ignored), then a new one.
    m_prompt->shown.clear();
    // Four attempts give three messages: the empty name and the blank one are refused with the
    // same text, My is taken in silence, and my is then refused as a duplicate.
    editor->addScheme();
    name->setText(QStringLiteral("  "));
    editor->addScheme();
    name->setText(QStringLiteral("My"));
    editor->addScheme();
    name->setText(QStringLiteral("my"));
    editor->addScheme();
    QCOMPARE(m_prompt->texts(),
        (QStringList {QStringLiteral("对不起！请填写一个新名称"),
            QStringLiteral("对不起！请填写一个新名称"), QStringLiteral("对不起，该名称已存在！")}));
    // Typed key by key behind the \"my\" left in the box. The slash and the star are not let in,
    // so the rest adds up to \"myabc\".
    QTest::keyClicks(name, QStringLiteral("a/b*c"));
    QCOMPARE(name->text(), QStringLiteral("myabc"));
    // The built-in scheme and My: none of the refused attempts left a row behind.
    QCOMPARE(list->rowCount(), 2);

    // Select it, change a caption, save and apply: the main grid shows it.
    editor->selectRow(1);
    QCOMPARE(editor->checkedName(), QStringLiteral("My"));
    QCOMPARE(items->item(1, 2)->text(), QStringLiteral("名称")); // filled from the built-in
    items->item(1, 2)->setText(QStringLiteral("物品名"));
    // Saving comes before the box is ticked, so the grid takes its captions from the edited scheme
    // when it switches to Chinese.
    editor->saveAndApply();
    window->findChild<QCheckBox *>(QStringLiteral("ZW1"))->click();
    const DatasetModel *itemModel = pageOf(*window, TableId::Items)->grid()->model();
    QCOMPARE(itemModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("物品名"));
    // The scheme in use is stored as a backslash followed by its name.
    QCOMPARE(window->settings().readText(Setting::captionSchemePath), QStringLiteral("\\My"));

    // The built-in row cannot go; the custom one leaves the list.
    editor->selectRow(0);
    m_prompt->shown.clear();
    editor->deleteChecked();
    QCOMPARE(m_prompt->texts(), QStringList {QStringLiteral("对不起，无法删除默认内置方案")});
    editor->selectRow(1);
    editor->deleteChecked();
    QCOMPARE(list->rowCount(), 1);
    // The name is gone from the settings too, so the scheme does not come back at the next start.
    QCOMPARE(window->settings().readText(Setting::customSchemeNames), QString());
}

void TestMainWindow::itemPanel()
{
    makeServer(serverPath("panel"), QString(), false);
    auto window = makeWindow(serverPath("panel"));
    auto *box = window->findChild<QCheckBox *>(QStringLiteral("KZL1"));
    ItemInfoPanel *info = partOf<ItemInfoPanel>(*window, "ItemInfoPanel");
    box->click();
    // isVisibleTo() asks whether the panel is shown within the window and does not depend on the
    // window being on screen.
    QVERIFY(partOf<QWidget>(*window, "SidePanel1")->isVisibleTo(window.get()));
    QVERIFY(window->settings().readFlag(Setting::itemsLeftPanel));

    Dataset *items = pageOf(*window, TableId::Items)->dataset();
    items->setRecNo(3);
    // This table has no Shape field: the rebuild stops there, the lines before it stay.
    auto *panel = partOf<ItemPanelController>(*window, "ItemPanelController");
    // The lines are added one after another, so those made before the missing field remain: number
    // and name are still there after the exception.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, panel->rebuildItemInfo());
    QCOMPARE(info->lines().value(0), QStringLiteral("编    号：3"));
    QCOMPARE(info->lines().value(1), QStringLiteral("物品名称：屠龙"));

    // Edit mode: the record view shows the current row and edits it.
    window->settings().writeInteger(Setting::itemInfoMode, 1);
    // The mode is applied when the panel opens. Closing and opening it again makes the change take
    // effect.
    box->click();
    box->click();
    QVERIFY(partOf<QTableView>(*info, "DBVertGridEh1")->isVisibleTo(window.get()));
    QVERIFY(!partOf<QListWidget>(*info, "ListBox1")->isVisibleTo(window.get()));
    // The record view is turned on its side: each field is a row with its name in the vertical
    // header, and the values stand in column 0. Row 2 is therefore StdMode.
    QAbstractItemModel *record = partOf<QTableView>(*info, "DBVertGridEh1")->model();
    QCOMPARE(record->rowCount(), 3);
    QCOMPARE(record->headerData(1, Qt::Vertical).toString(), QStringLiteral("Name"));
    QCOMPARE(record->data(record->index(1, 0)).toString(), QStringLiteral("屠龙"));
    QVERIFY(record->setData(record->index(2, 0), QStringLiteral("7")));
    // setData() changes the row being edited, and post() writes it to the table.
    items->post();
    QCOMPARE(items->fieldText(2), QStringLiteral("7"));

    box->click();
    QVERIFY(!window->settings().readFlag(Setting::itemsLeftPanel));
    QVERIFY(!partOf<QWidget>(*window, "SidePanel1")->isVisibleTo(window.get()));
}

namespace {
// Lists all files and folders below `dir`, hidden ones included, as sorted relative paths. Two
// such lists can be compared to show that nothing else was created.
QStringList entriesBelow(const QString &dir)
{
    QStringList out;
    QDirIterator it(
        dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}
} // namespace

void TestMainWindow::manualBackupOfTheLoadedDatabase_data()
{
    QTest::addColumn<QString>("typed"); // what the folder box holds after the server directory
    QTest::addColumn<QString>("form"); // menu item of the storage form
    QTest::addColumn<QStringList>("files");
    // The three rows name the same database by different folders. Each must put its backups into
    // the Back folder beside the tables.
    QTest::newRow("server directory")
        << ""
        << "B1" << QStringList({"Magic.DB", "Monster.DB", "StdItems.DB"});
    QTest::newRow("its Mud2 folder")
        << "/Mud2"
        << "B1" << QStringList({"Magic.DB", "Monster.DB", "StdItems.DB"});
    QTest::newRow("the database directory, SQLite") << "/Mud2/DB"
                                                    << "S3" << QStringList {"GEEM2.DB"};
}

void TestMainWindow::manualBackupOfTheLoadedDatabase()
{
    QFETCH(QString, typed);
    QFETCH(QString, form);
    QFETCH(QStringList, files);
    // Both forms are present in every case, so the file list also shows that a backup leaves out
    // the form that is not loaded.
    makeServer(serverPath("s"), QString(), true);
    auto window = makeWindow(serverPath("s") + typed);
    window->findChild<QAction *>(form)->trigger();
    const QString db = serverPath("s") + QStringLiteral("/Mud2/DB");
    // Taken after loading and before the first backup, so the difference found later is the work
    // of the backups alone.
    const QStringList before = entriesBelow(serverPath("s"));
    m_prompt->shown.clear();

    QAction *manual = nullptr;
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("手动备份"))
            manual = action;
    }
    manual->trigger();
    // The second backup follows at once, most likely within the same second. It must get a folder
    // of its own and not write into the first.
    manual->trigger();
    const QStringList folders
        = QDir(db + QStringLiteral("/Back")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 2);
    // Collects every path the two backups may have added, for the comparison of the whole tree
    // below.
    QStringList added;
    for (const QString &folder : folders) {
        QVERIFY2(folder.startsWith(QStringLiteral("手动_")), qPrintable(folder));
        QCOMPARE(QDir(db + QStringLiteral("/Back/") + folder).entryList(QDir::Files), files);
        added << QStringLiteral("Mud2/DB/Back/") + folder;
        for (const QString &file : files)
            added << QStringLiteral("Mud2/DB/Back/") + folder + u'/' + file;
    }
    QCOMPARE(m_prompt->texts().size(), 2);
    // The message names the folder it wrote. entryList() sorts by name, so the first message
    // matches the first folder only if later backups sort behind earlier ones.
    QCOMPARE(m_prompt->texts().value(0),
        QStringLiteral("备份完成！\r\n")
            + QDir::toNativeSeparators(db + QStringLiteral("/Back/") + folders.value(0)));
    // Nothing else appeared: no folders below the typed text, no second "Mud2/DB".
    QStringList expected = before + added + QStringList {"Mud2/DB/Back"};
    // Both lists have to be sorted the same way before they can be compared.
    expected.sort();
    QCOMPARE(entriesBelow(serverPath("s")), expected);
    // A folder typed afterwards that loads nothing is what the box shows: the server loaded
    // before is not backed up in its place, and nothing is made below the typed text.
    folderBoxOf(*window)->setText(serverPath("typed"));
    m_prompt->shown.clear();
    manual->trigger();
    QVERIFY(m_prompt->texts().value(0).startsWith(QStringLiteral("备份失败！\r\n")));
    QCOMPARE(entriesBelow(serverPath("s")), expected);
    QVERIFY(!QFileInfo::exists(serverPath("typed")));
    for (const QString &file : files) {
        if (form == QLatin1String("B1")) {
            // A Paradox table is copied byte for byte.
            QFile a(db + u'/' + file);
            QFile b(db + QStringLiteral("/Back/") + folders.value(0) + u'/' + file);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            QCOMPARE(b.readAll(), a.readAll());
        }
    }
    // The SQLite copy is judged by what it holds: it has to open by itself and give the row
    // written by makeServer().
    if (form == QLatin1String("S3")) {
        auto copy = openSqliteFile(
            db + QStringLiteral("/Back/") + folders.value(0) + QStringLiteral("/GEEM2.DB"));
        QCOMPARE(Dataset(copy->openTable(QStringLiteral("StdItems"))).fieldText(1),
            QStringLiteral("sq-StdItems"));
    }
}

void TestMainWindow::failedBackupsAreTold()
{
    auto window = makeWindow(serverPath("nothing"));
    m_prompt->shown.clear();
    // Reports failure through its result and shows nothing, as the count of one message after
    // manualBackup() confirms.
    QVERIFY(!window->AutoBack(QStringLiteral("导入_")).ok());
    window->manualBackup();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown[0].icon, Prompt::Icon::Warning);
    QVERIFY(m_prompt->texts()[0].startsWith(QStringLiteral("备份失败！\r\n")));
    // The prompt mode does not silence a failure.
    window->state().promptMode = -1;
    window->manualBackup();
    QCOMPARE(m_prompt->shown.size(), 2);
    // A failed backup must not create the missing server directory on its way.
    QVERIFY(!QFileInfo::exists(serverPath("nothing")));
}

void TestMainWindow::periodicBackup()
{
    makeServer(serverPath("s"), QString(), false);
    {
        SettingsStore store;
        InitialiseSettings(store, ProgramVersion(), true);
        store.writeFlag(Setting::autoBackup, true);
        // The period is stored in seconds and the timer runs in milliseconds: 65 becomes an
        // interval of 65000.
        store.writeInteger(Setting::backupPeriod, 65);
    }
    auto window = makeWindow(serverPath("s"));
    // The load found the switch on.
    QVERIFY(window->backupSchedule()->running());
    QCOMPARE(window->backupSchedule()->backupTimer()->interval(), 65000);
    QCOMPARE(statusPanelOf(*window, 3)->text(), QStringLiteral("自动备份中"));
    QVERIFY(partOf<QAction>(*window, "AutoBackupAction")->isChecked());

    const QString back = serverPath("s") + QStringLiteral("/Mud2/DB/Back");
    // The tick is called directly, so the test does not wait for the timer.
    window->backupSchedule()->backupTick();
    QStringList folders = QDir(back).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    // A manual backup starts with 手动_, a periodic one with the year. The leading digit is what
    // sets the two apart.
    QVERIFY(folders[0].front().isDigit()); // no prefix
    QCOMPARE(statusPanelOf(*window, 6)->text(), QString());

    // The tables are gone: the status bar says the backup failed, nothing is written.
    for (const char *table : {"Magic.DB", "Monster.DB", "StdItems.DB"})
        QVERIFY(QFile::rename(serverPath("s") + QStringLiteral("/Mud2/DB/") + QLatin1String(table),
            serverPath(table)));
    // A failure of a periodic backup goes into panel 6 and raises no box, because nobody may be
    // there to answer it. The count below shows that no empty folder was left either.
    window->backupSchedule()->backupTick();
    QVERIFY(statusPanelOf(*window, 6)->text().startsWith(QStringLiteral("自动备份失败：")));
    QCOMPARE(QDir(back).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    QVERIFY(m_prompt->shown.isEmpty());
    for (const char *table : {"Magic.DB", "Monster.DB", "StdItems.DB"})
        QVERIFY(QFile::rename(serverPath(table),
            serverPath("s") + QStringLiteral("/Mud2/DB/") + QLatin1String(table)));
    // With the tables back the next tick succeeds, and that clears the failure from the status
    // bar.
    window->backupSchedule()->backupTick();
    QCOMPARE(statusPanelOf(*window, 6)->text(), QString());
    QCOMPARE(QDir(back).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

void TestMainWindow::periodicBackupKeepsTheNewestOnly()
{
    makeServer(serverPath("s"), QString(), false);
    {
        SettingsStore store;
        InitialiseSettings(store, ProgramVersion(), true);
        // The limit concerns periodic backups. The periodic switch stays untouched here, as the
        // test calls the ticks itself.
        store.writeInteger(Setting::keptPeriodicBackups, 2);
    }
    auto window = makeWindow(serverPath("s"));
    const QString back = serverPath("s") + QStringLiteral("/Mud2/DB/Back");
    // Dates in 2000 make both folders older than anything the test writes. The manual one is a
    // second older still, so deleting by age alone would take it first.
    const QString manual = QStringLiteral("手动_2000年01月01日00时00分00秒");
    const QString oldest = QStringLiteral("2000年01月01日00时00分01秒");
    for (const QString &name : {manual, oldest}) {
        QVERIFY(QDir().mkpath(back + u'/' + name));
        QVERIFY(QFile::copy(serverPath("s") + QStringLiteral("/Mud2/DB/Magic.DB"),
            back + u'/' + name + QStringLiteral("/Magic.DB")));
    }
    // One manual folder, the old periodic one and the new one make three. Two periodic backups are
    // just what the limit allows, so nothing is deleted yet.
    window->backupSchedule()->backupTick();
    QCOMPARE(QDir(back).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
    // This makes a third periodic backup, one over the limit, and the oldest of them has to go.
    // The total is three again.
    window->backupSchedule()->backupTick();
    const QStringList folders = QDir(back).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The oldest periodic backup went; the manual one, older still, stays.
    QCOMPARE(folders.size(), 3);
    QVERIFY(folders.contains(manual));
    QVERIFY(!folders.contains(oldest));
}

void TestMainWindow::backupWindowFromTheMenu()
{
    makeServer(serverPath("s"), QString(), false);
    auto window = makeWindow(serverPath("s"));
    // Made before the window is opened, so that the list has exactly one entry to show.
    window->manualBackup();
    QAction *item = nullptr;
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("备份管理"))
            item = action;
    }
    QVERIFY(item);
    item->trigger();
    BackupDialog *dialog = partOf<BackupDialog>(*window, "BackupDialog");
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("备份管理"));
    auto *backups = partOf<QTreeWidget>(*dialog, "BackupList");
    QCOMPARE(backups->topLevelItemCount(), 1);
    QVERIFY(backups->topLevelItem(0)->text(0).startsWith(QStringLiteral("手动_")));
    dialog->hide();
}

void TestMainWindow::recordViewFollowsTheForm()
{
    makeServer(serverPath("gee"), QStringLiteral("p-"), true);
    auto window = makeWindow(serverPath("gee"));
    window->settings().writeInteger(Setting::itemInfoMode, 1);
    // The mode is stored first, because it is read when the panel is shown.
    partOf<ItemPanelController>(*window, "ItemPanelController")->showItemPanel(true);
    auto *info = partOf<ItemInfoPanel>(*window, "ItemInfoPanel");
    auto *record = qobject_cast<RecordModel *>(partOf<QTableView>(*info, "DBVertGridEh1")->model());
    QVERIFY(record);
    // The record view and the page must share one dataset object, so that an edit in either is
    // seen in the other.
    QCOMPARE(record->dataset(), pageOf(*window, TableId::Items)->dataset());

    // After a switch the record view edits the table the page shows, not the closed one.
    window->findChild<QAction *>(QStringLiteral("S3"))->trigger();
    QVERIFY(record->dataset());
    // Compared with the dataset the page has now. Each switch of the form puts a new one in place,
    // so a view that kept its old pointer would fail here or read a closed table.
    QCOMPARE(record->dataset(), pageOf(*window, TableId::Items)->dataset());
    QCOMPARE(record->data(record->index(1, 0)).toString(), QStringLiteral("sq-StdItems"));
    window->findChild<QAction *>(QStringLiteral("B1"))->trigger();
    QCOMPARE(record->dataset(), pageOf(*window, TableId::Items)->dataset());
    // Row 1 is the name. Going back to Paradox shows that the view follows every switch and not
    // just the first.
    QCOMPARE(record->data(record->index(1, 0)).toString(), QStringLiteral("p-木剑"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
