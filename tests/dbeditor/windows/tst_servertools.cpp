// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's server tools: the monsters' drop-list panel, the quick version switch
// (TForm10) and "加载数据库".
#include "common/gbkcodec.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/paradox/paradoxtable.h"
#include "fakeserverwindows.h"
#include "filebytes.h"
#include "promptrecorder.h"
#include "shell/settingnames.h"
#include "widgets/datagrid.h"
#include "widgets/folderedit.h"
#include "windowparts.h"
#include "windows/droplistpanel.h"
#include "windows/mainwindow.h"
#include "windows/tablepage.h"
#include "windows/versiondialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One schema serves all three tables. The rows built in makeServer() follow this order, and
// versionSwitch() reads the name back as field 1, so Name must stay second.
const QList<Field> fields = {{QStringLiteral("Idx"), FieldType::Long, 0, true},
    {QStringLiteral("Name"), FieldType::Alpha, 30, false}};

/// A server directory whose three tables hold `names`, with a GBK Config.ini naming `gameName`
/// and, when `dropLists` is set, a MonItems folder holding 鸡.txt.
void makeServer(
    const QString &server, const QStringList &names, const QString &gameName, bool dropLists)
{
    // mkpath() makes the server's root on the way to the table folder. Config.ini is written into
    // that root further down, so this step has to come first.
    const QString db = server + QStringLiteral("/Mud2/DB/");
    QDir().mkpath(db);
    for (const QString &table :
        {QStringLiteral("StdItems"), QStringLiteral("Monster"), QStringLiteral("Magic")}) {
        const QString path = db + table + QStringLiteral(".DB");
        Paradox::createTable(path, table, fields);
        auto storage = Paradox::openTable(path);
        // Idx counts from 1 while the row position counts from 0: the names 鸡 and 鹿 become the
        // rows (1, 鸡) and (2, 鹿).
        for (qsizetype i = 0; i < names.size(); ++i) {
            Row row {{qint64(i + 1), names[i]}, 0};
            storage->insertRow(i, row);
        }
    }
    QFile ini(server + QStringLiteral("/Config.ini"));
    // The encoded result is dereferenced directly, so `gameName` must have a GBK form. The name
    // and the directory written here come back in the window titles that reload() expects.
    if (ini.open(QIODevice::WriteOnly))
        ini.write(*Gbk::encode(QStringLiteral("[GameConf]\r\nGameName=") + gameName
            + QStringLiteral("\r\nGameDirectory=D:\\MirServer\\\r\n")));
    if (dropLists) {
        QDir().mkpath(server + QStringLiteral("/Mir200/Envir/MonItems"));
        // The list is 鸡.txt whatever `names` holds, so a server without that monster still has the
        // file. Its line is there twice so that a test can see duplicates survive loading.
        QFile list(server + QStringLiteral("/Mir200/Envir/MonItems/鸡.txt"));
        if (list.open(QIODevice::WriteOnly))
            list.write(*Gbk::encode(QStringLiteral("1/2 鸡肉\r\n1/2 鸡肉\r\n")));
    }
}

/// Clicks the first cell of `row`, as the user does.
void clickRow(DataGrid *grid, int row)
{
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the grid itself. The row has to be laid out and on the current tab, which makeWindow() and
    // monsterGrid() see to.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// Each test writes real server directories with makeServer(), opens a MainWindow on one, drives
// its widgets by object name and then compares the files on disk, the stored settings and the
// recorded prompts. init() and cleanup() run around every test function, so nothing is carried
// from one test to the next.
class TestServerTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void dropListPanel();
    void dropListBelongsToTheLoad();
    void dropListRefusals();
    void dropListLinkedOutOfTheServer();
    void versionDialog();
    void versionSwitch();
    void reload();

private:
    std::unique_ptr<MainWindow> makeWindow(const QString &server);
    // Only builds a path under the test's directory and creates nothing, so it also serves for
    // folders that must not exist, such as "none" and "nothing".
    QString serverPath(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    // Switches to the monsters' tab before handing out the grid, because a mouse click needs the
    // page to be the visible one.
    DataGrid *monsterGrid(MainWindow &window)
    {
        window.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        return pageOf(window, TableId::Monsters)->grid();
    }

    // Replaced by init() for each test; the directory of the test before is deleted with its old
    // object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed: Prompt::install() receives the ownership in init(). Use it only until cleanup()
    // takes the recorder out again.
    PromptRecorder *m_prompt = nullptr;
};

// The settings file lives in the new temporary directory, so a flag or version list stored by one
// test is not found by the next. The variable has to be set before a test makes its window.
void TestServerTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    auto prompt = std::make_unique<PromptRecorder>();
    // The plain pointer is taken before the move, which leaves `prompt` empty.
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
}

// QtTest calls this even when a failed check has returned early from the test, so fake server
// windows never reach the next one. The test's window is a local and is already destroyed by then.
void TestServerTools::cleanup()
{
    Prompt::install(nullptr);
    ServerWindows::install(nullptr);
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

// The window is shown at once because the tests click at real cell positions and ask whether its
// dialog is visible.
std::unique_ptr<MainWindow> TestServerTools::makeWindow(const QString &server)
{
    auto window = std::make_unique<MainWindow>(server);
    window->show();
    return window;
}

void TestServerTools::dropListPanel()
{
    const QString server = serverPath("gee");
    makeServer(server, {QStringLiteral("鸡"), QStringLiteral("鹿")}, QStringLiteral("GeeM2"), true);
    auto window = makeWindow(server);
    DropListPanel *panel = partOf<DropListPanel>(*window, "DropListPanel");
    TablePage *monsters = pageOf(*window, TableId::Monsters);
    auto *box = window->findChild<QCheckBox *>(QStringLiteral("KZL2"));
    QCOMPARE(box->text(), QStringLiteral("显示怪物爆率"));
    // isVisibleTo() asks whether the panel would show if its page did. The monsters' tab has not
    // been opened yet, so isVisible() could not tell a hidden panel from a hidden page.
    QVERIFY(!panel->isVisibleTo(monsters));
    box->click();
    QVERIFY(panel->isVisibleTo(monsters));
    // The flag is stored by the click itself, without waiting for the window to close.
    QVERIFY(window->settings().readFlag(Setting::monstersLeftPanel));
    QCOMPARE(dropButtonOf(*panel)->text(), QStringLiteral("保存爆率"));
    // No monster has been clicked yet, so the button has its save caption but nothing to act on.
    QVERIFY(!dropButtonOf(*panel)->isEnabled());

    DataGrid *grid = monsterGrid(*window);
    clickRow(grid, 0);
    QCOMPARE(dropNameOf(*panel)->text(), QStringLiteral("鸡"));
    // The file's CRLF breaks arrive as plain line feeds, and the repeated line is kept.
    QCOMPARE(dropTextOf(*panel)->toPlainText(), QStringLiteral("1/2 鸡肉\n1/2 鸡肉\n"));
    QVERIFY(dropTextOf(*panel)->isEnabled());
    QCOMPARE(dropButtonOf(*panel)->text(), QStringLiteral("保存爆率"));
    QVERIFY(dropButtonOf(*panel)->isEnabled());
    // A list keeps its lines as they are; a notice wraps at the panel's edge (below).
    QCOMPARE(dropTextOf(*panel)->lineWrapMode(), QPlainTextEdit::NoWrap);

    // Moving with the keys does not load; unsaved edits go without a question on a click.
    dropTextOf(*panel)->setPlainText(QStringLiteral("1/9 鸡蛋"));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(dropNameOf(*panel)->text(), QStringLiteral("鸡"));
    clickRow(grid, 1);
    QCOMPARE(dropNameOf(*panel)->text(), QStringLiteral("鹿"));
    QCOMPARE(dropTextOf(*panel)->toPlainText(), QStringLiteral("该怪物未发现任何爆率！"));
    QCOMPARE(dropTextOf(*panel)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // The notice sits in the same box as a list would, so the box is disabled to keep the notice
    // from being edited as if it were one.
    QVERIFY(!dropTextOf(*panel)->isEnabled());
    QCOMPARE(dropButtonOf(*panel)->text(), QStringLiteral("创建爆率"));
    QVERIFY(dropButtonOf(*panel)->isEnabled());

    const QString deer = server + QStringLiteral("/Mir200/Envir/MonItems/鹿.txt");
    // For a monster without a file the button works in two steps: the first click creates an empty
    // list and opens the box for editing, and the next one saves the text.
    dropButtonOf(*panel)->click();
    QCOMPARE(bytesOf(deer), QByteArray());
    QCOMPARE(dropTextOf(*panel)->toPlainText(), QString());
    QVERIFY(dropTextOf(*panel)->isEnabled());
    QCOMPARE(dropButtonOf(*panel)->text(), QStringLiteral("保存爆率"));
    dropTextOf(*panel)->setPlainText(QStringLiteral("1/1 肉\n1/50 鹿血"));
    dropButtonOf(*panel)->click();
    // Each line is written with CRLF, the last one too, although the text in the box had no final
    // break.
    QCOMPARE(bytesOf(deer), *Gbk::encode(QStringLiteral("1/1 肉\r\n1/50 鹿血\r\n")));
    // The edit "1/9 鸡蛋" was dropped by the click on the other row, and saving 鹿 left this file
    // alone.
    QCOMPARE(bytesOf(server + QStringLiteral("/Mir200/Envir/MonItems/鸡.txt")),
        *Gbk::encode(QStringLiteral("1/2 鸡肉\r\n1/2 鸡肉\r\n")));
    QVERIFY(m_prompt->shown.isEmpty());

    box->click();
    QVERIFY(!panel->isVisibleTo(monsters));
    QVERIFY(!window->settings().readFlag(Setting::monstersLeftPanel));
}

void TestServerTools::dropListBelongsToTheLoad()
{
    const QString one = serverPath("one");
    const QString two = serverPath("two");
    // The first server has a list for 鸡 but only the monster 卫士, so its click yields a path with
    // no file behind it and the button offers to create one.
    makeServer(one, {QStringLiteral("卫士")}, QStringLiteral("One"), true);
    makeServer(two, {QStringLiteral("鸡")}, QStringLiteral("Two"), true);
    const QString oneList = one + QStringLiteral("/Mir200/Envir/MonItems/");
    const QString twoList = two + QStringLiteral("/Mir200/Envir/MonItems/");
    auto window = makeWindow(one);
    DropListPanel *panel = partOf<DropListPanel>(*window, "DropListPanel");
    clickRow(monsterGrid(*window), 0);
    QCOMPARE(panel->filePath(), oneList + QStringLiteral("卫士.txt"));
    QCOMPARE(dropButtonOf(*panel)->text(), QStringLiteral("创建爆率"));

    // Another server is loaded: nothing of the first one's monster stays to be created or saved.
    folderBoxOf(*window)->setText(two);
    // Setting the folder box's text is enough to load the other server, and the panel has to be
    // empty before any row is clicked.
    QCOMPARE(dropNameOf(*panel)->text(), QString());
    QVERIFY(panel->filePath().isEmpty());
    QVERIFY(!dropButtonOf(*panel)->isEnabled());
    QVERIFY(!dropTextOf(*panel)->isEnabled());
    // Called directly, past the disabled button: the panel itself must do nothing while it has no
    // path. Both folders still hold only 鸡.txt, so 卫士.txt was made in neither.
    panel->createOrSave();
    QCOMPARE(QDir(oneList).entryList(QDir::Files), QStringList {QStringLiteral("鸡.txt")});
    QCOMPARE(QDir(twoList).entryList(QDir::Files), QStringList {QStringLiteral("鸡.txt")});

    // A click now shows the loaded server's list, and a save goes there.
    clickRow(monsterGrid(*window), 0);
    QCOMPARE(panel->filePath(), twoList + QStringLiteral("鸡.txt"));
    dropTextOf(*panel)->setPlainText(QStringLiteral("1/3 鸡肉\n"));
    dropButtonOf(*panel)->click();
    // The text already ended in a line feed, and the save does not add a second break.
    QCOMPARE(
        bytesOf(twoList + QStringLiteral("鸡.txt")), *Gbk::encode(QStringLiteral("1/3 鸡肉\r\n")));
    QCOMPARE(bytesOf(oneList + QStringLiteral("鸡.txt")),
        *Gbk::encode(QStringLiteral("1/2 鸡肉\r\n1/2 鸡肉\r\n")));

    // The folder box moving on clears the panel too, whether or not the folder holds a server.
    folderBoxOf(*window)->setText(serverPath("nothing"));
    QCOMPARE(dropNameOf(*panel)->text(), QString());
    QVERIFY(panel->filePath().isEmpty());
    QVERIFY(!dropButtonOf(*panel)->isEnabled());
}

void TestServerTools::dropListRefusals()
{
    const QString server = serverPath("gee");
    // Row 0 has a usable name, row 1 one with path parts and row 2 an empty one. The row numbers
    // in the clicks below rely on this order.
    makeServer(server, {QStringLiteral("鸡"), QStringLiteral("../../鸡"), QString()},
        QStringLiteral("GeeM2"), true);
    const QString gom = serverPath("gom");
    makeServer(gom, {QStringLiteral("鸡")}, QStringLiteral("三峡传奇"), false);
    auto window = makeWindow(server);
    DropListPanel *panel = partOf<DropListPanel>(*window, "DropListPanel");
    DataGrid *grid = monsterGrid(*window);
    clickRow(grid, 0);
    // The panel must be filled first, or the checks below could not tell a kept or cleared panel
    // from one that was never set.
    QVERIFY(!panel->filePath().isEmpty());

    // An empty name changes nothing.
    clickRow(grid, 2);
    QCOMPARE(dropNameOf(*panel)->text(), QStringLiteral("鸡"));

    // A name with path parts: the panel is cleared and says why; nothing can be saved.
    clickRow(grid, 1);
    QCOMPARE(dropNameOf(*panel)->text(), QStringLiteral("../../鸡"));
    QVERIFY(panel->filePath().isEmpty());
    QVERIFY(dropTextOf(*panel)->toPlainText().contains(QStringLiteral("不能用作文件名")));
    QVERIFY(!dropButtonOf(*panel)->isEnabled());
    panel->createOrSave();
    // From MonItems, "../../鸡" climbs past Envir to Mir200, so this is where a file would land if
    // the name were joined on as it is.
    QVERIFY(!QFile::exists(server + QStringLiteral("/Mir200/鸡.txt")));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("鸡.txt"))));

    // A server without the drop-list folder: said, and the folder is not made.
    folderBoxOf(*window)->setText(gom);
    // The same grid object serves the newly loaded server, so the pointer taken earlier is still
    // good.
    clickRow(grid, 0);
    QCOMPARE(dropTextOf(*panel)->toPlainText(),
        QStringLiteral("未找到爆率目录：")
            + QDir::toNativeSeparators(gom + QStringLiteral("/Mir200/Envir/MonItems")));
    QVERIFY(!dropButtonOf(*panel)->isEnabled());
    // The check is on the topmost missing folder, so no part of the path may have been created.
    QVERIFY(!QFileInfo::exists(gom + QStringLiteral("/Mir200")));

    // A list made by another program after the load is not overwritten by "创建爆率".
    folderBoxOf(*window)->setText(server);
    // The file goes away after the load and before the click. The panel looks at the disk when the
    // row is clicked, so it offers to create the list.
    QFile::remove(server + QStringLiteral("/Mir200/Envir/MonItems/鸡.txt"));
    clickRow(grid, 0);
    QCOMPARE(dropButtonOf(*panel)->text(), QStringLiteral("创建爆率"));
    QFile other(server + QStringLiteral("/Mir200/Envir/MonItems/鸡.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("1/7 x\r\n");
    // Closing flushes the line to disk before the panel tries to create the same file.
    other.close();
    dropButtonOf(*panel)->click();
    QCOMPARE(bytesOf(other.fileName()), QByteArray("1/7 x\r\n"));
    // The refusal leaves the panel as it was, with the create caption.
    QCOMPARE(dropButtonOf(*panel)->text(), QStringLiteral("创建爆率"));
    // This is the first prompt of the test: the refusals above were told in the panel's text box,
    // without a message.
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY(m_prompt->texts().front().startsWith(QStringLiteral("爆率文件已存在，未覆盖")));

    // Text without a GBK form is refused with a message; the file keeps its bytes.
    clickRow(grid, 0);
    // The row was clicked again so that the panel finds the file now on disk and the button saves.
    // The character lies outside what GBK can encode, so the text cannot be converted.
    dropTextOf(*panel)->setPlainText(QStringLiteral("1/7 ") + QString::fromUcs4(U"\U0001F600"));
    dropButtonOf(*panel)->click();
    QCOMPARE(bytesOf(other.fileName()), QByteArray("1/7 x\r\n"));
    QCOMPARE(m_prompt->shown.size(), 2);
}

void TestServerTools::dropListLinkedOutOfTheServer()
{
#ifdef Q_OS_WIN
    QSKIP("links need rights on Windows");
#else
    const QString server = serverPath("gee");
    makeServer(server, {QStringLiteral("鸡")}, QStringLiteral("GeeM2"), true);
    const QString outside = serverPath("outside.txt");
    QFile secret(outside);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret\r\n");
    secret.close();
    auto window = makeWindow(server);
    DropListPanel *panel = partOf<DropListPanel>(*window, "DropListPanel");
    DataGrid *grid = monsterGrid(*window);
    clickRow(grid, 0);
    QVERIFY(dropButtonOf(*panel)->isEnabled());

    // The list became a link out of the server after it was shown: the save is refused, said.
    const QString list = server + QStringLiteral("/Mir200/Envir/MonItems/鸡.txt");
    // QFile::link() does not replace an existing file, so the list is removed first. Its first
    // argument is the target and its second the link's name.
    QVERIFY(QFile::remove(list));
    QVERIFY(QFile::link(outside, list));
    dropTextOf(*panel)->setPlainText(QStringLiteral("1/9 偷"));
    m_prompt->shown.clear();
    dropButtonOf(*panel)->click();
    QCOMPARE(m_prompt->texts().size(), 1);
    QVERIFY2(m_prompt->texts().first().startsWith(QStringLiteral("爆率文件不在爆率目录中")),
        qPrintable(m_prompt->texts().first()));
    // A write that followed the link would have changed this file.
    QCOMPARE(bytesOf(outside), QByteArray("secret\r\n"));

    // A server whose drop-list folder is a link to another server's: said when the row is
    // clicked, and nothing can be written there.
    const QString other = serverPath("other");
    // Made without a drop-list folder so that the link can take its place; only the parent Envir
    // is created. The link's target does hold 鸡.txt, so the refusal below is not for want of a
    // list.
    makeServer(other, {QStringLiteral("鸡")}, QStringLiteral("Other"), false);
    QVERIFY(QDir().mkpath(other + QStringLiteral("/Mir200/Envir")));
    QVERIFY(QFile::link(server + QStringLiteral("/Mir200/Envir/MonItems"),
        other + QStringLiteral("/Mir200/Envir/MonItems")));
    folderBoxOf(*window)->setText(other);
    clickRow(monsterGrid(*window), 0);
    QVERIFY2(dropTextOf(*panel)->toPlainText().contains(QStringLiteral("本服务端之外")),
        qPrintable(dropTextOf(*panel)->toPlainText()));
    QVERIFY(!dropButtonOf(*panel)->isEnabled());
    QVERIFY(panel->filePath().isEmpty());
#endif
}

// Follows the list through adding, refusing, marking and deleting, and compares the stored
// settings after the changes, since the two settings must stay in step with the rows.
void TestServerTools::versionDialog()
{
    const QString gee = serverPath("gee");
    makeServer(gee, {QStringLiteral("鸡")}, QStringLiteral("GeeM2"), false);
    const QString bare = serverPath("bare");
    QDir().mkpath(bare);
    auto window = makeWindow(gee);
    VersionDialog *dialog = partOf<VersionDialog>(*window, "TForm10");
    QCOMPARE(dialog->objectName(), QStringLiteral("TForm10"));
    auto *folder = partOf<FolderEdit>(*dialog, "PathDir");
    auto *grid = partOf<QTableWidget>(*dialog, "NextGrid1");
    auto *menu = partOf<QMenu>(*dialog, "PopupMenu1");
    QVERIFY(folder && grid && menu);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("版本快速选择"));

    // "快速版本切换" opens the dialog; its folder box starts empty.
    bool opened = false;
    // The timer is armed before the click because click() returns only once the dialog has closed.
    // The lambda runs in the dialog's event loop, notes that it is visible and rejects it; without
    // that the test would hang.
    QTimer::singleShot(0, dialog, [&] {
        opened = dialog->isVisible();
        dialog->reject();
    });
    window->findChild<QPushButton *>(QStringLiteral("Button12"))->click();
    QVERIFY(opened);
    QCOMPARE(folder->text(), QString());
    QCOMPARE(grid->rowCount(), 0);
    for (QAction *action : menu->actions())
        QVERIFY(action->isSeparator() || !action->isEnabled());
    // Opening over an empty list leaves them disabled.
    Q_EMIT grid->customContextMenuRequested(QPoint(5, 5));
    menu->hide();
    QVERIFY(!menu->actions().front()->isEnabled());

    auto *add = dialog->findChild<QPushButton *>(QStringLiteral("AddVersion"));
    // Four additions follow: a folder that does not exist, two good ones and the first again with
    // a trailing slash. The first and the last are refused, which leaves two rows.
    folder->setText(serverPath("none"));
    add->click();
    QCOMPARE(m_prompt->texts().value(0), QStringLiteral("版本不存在，请重新选择！"));
    folder->setText(gee);
    add->click();
    folder->setText(bare);
    add->click();
    folder->setText(gee + QStringLiteral("/"));
    add->click();
    QCOMPARE(m_prompt->texts().value(1), QStringLiteral("请勿重复添加！"));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("GeeM2"));
    // This folder has no Config.ini, so it is accepted with an empty name.
    QCOMPARE(grid->item(1, 2)->text(), QString());
    QCOMPARE(window->settings().readText(Setting::versionListPaths), gee + u',' + bare + u',');
    // Every entry ends in a comma, also an empty one: "GeeM2" and "" are stored as "GeeM2,,",
    // which keeps the names aligned with the paths.
    QCOMPARE(window->settings().readText(Setting::versionListNames), QStringLiteral("GeeM2,,"));

    // The menu's items are enabled the first time it opens over rows.
    Q_EMIT grid->customContextMenuRequested(QPoint(5, 5));
    const QList<QAction *> actions = menu->actions();
    menu->hide();
    QCOMPARE(actions.size(), 5);
    QVERIFY(actions[4]->isEnabled());
    actions[4]->trigger(); // "删除" with nothing marked
    QCOMPARE(grid->rowCount(), 2);
    actions[0]->trigger(); // "全选"
    QVERIFY(dialog->isChecked(0) && dialog->isChecked(1));
    actions[1]->trigger(); // "反选"
    // Inverting after everything was marked leaves nothing marked, so the deletion below takes
    // only row 1.
    QVERIFY(!dialog->isChecked(0) && !dialog->isChecked(1));
    dialog->setChecked(1, true);
    actions[4]->trigger();
    QCOMPARE(grid->rowCount(), 1);
    // The deletion is stored at once, with the path and its name removed together.
    QCOMPARE(window->settings().readText(Setting::versionListPaths), gee + u',');
    QCOMPARE(window->settings().readText(Setting::versionListNames), QStringLiteral("GeeM2,"));
}

void TestServerTools::versionSwitch()
{
    QStringList servers;
    for (const char *name : {"s1", "s2", "s3", "s4", "s5"}) {
        // Each server gets a monster and a game name made from its own folder, such as "s3-鸡" and
        // "S3", so the checks can tell which one is loaded.
        makeServer(serverPath(name), {QString::fromLatin1(name) + QStringLiteral("-鸡")},
            QString::fromLatin1(name).toUpper(), false);
        servers << serverPath(name);
    }
    auto window = makeWindow(servers[0]);
    // A stored list with fewer names than paths.
    window->settings().writeText(Setting::versionListPaths, servers.join(u',') + u',');
    window->settings().writeText(Setting::versionListNames, QStringLiteral("S1,S2,S3,"));
    VersionDialog *dialog = partOf<VersionDialog>(*window, "TForm10");
    auto *folder = partOf<FolderEdit>(*dialog, "PathDir");
    auto *grid = partOf<QTableWidget>(*dialog, "NextGrid1");
    QVERIFY(folder && grid);
    dialog->show();
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->item(4, 2)->text(), QString());

    // Switching closes the dialog, puts the path in the main window's folder box, which loads that
    // server, and moves the entry to the front of the stored list.
    dialog->switchTo(2);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(folderBoxOf(*window)->text(), servers[2]);
    QCOMPARE(pageOf(*window, TableId::Monsters)->dataset()->fieldText(1), QStringLiteral("s3-鸡"));
    const QStringList order = {servers[2], servers[0], servers[1], servers[3], servers[4]};
    QCOMPARE(window->settings().readText(Setting::versionListPaths), order.join(u',') + u',');
    // The names move with their paths: S3 comes first, S1 and S2 follow, and the two empty names
    // now have their own commas.
    QCOMPARE(window->settings().readText(Setting::versionListNames), QStringLiteral("S3,S1,S2,,,"));

    // A folder whose name holds a comma is stored quoted and comes back whole.
    const QString comma = serverPath("a,b");
    makeServer(comma, {QStringLiteral("x")}, QStringLiteral("逗号"), false);
    dialog->show();
    folder->setText(comma);
    dialog->findChild<QPushButton *>(QStringLiteral("AddVersion"))->click();
    // Hiding and showing again makes the dialog read the list back from the settings, so the rows
    // below come from the stored text and not from the addition.
    dialog->hide();
    dialog->show();
    QCOMPARE(grid->rowCount(), 6);
    QCOMPARE(grid->item(5, 1)->text(), comma);
    QCOMPARE(grid->item(5, 2)->text(), QStringLiteral("逗号"));
    dialog->hide();
}

void TestServerTools::reload()
{
    const QString server = serverPath("gee");
    makeServer(server, {QStringLiteral("鸡")}, QStringLiteral("测试服"), false);
    // The window is opened on the table folder and not on the server's root; the titles below
    // still carry the name from the root's Config.ini.
    auto window = makeWindow(server + QStringLiteral("/Mud2/DB"));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("Button13"));
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    m_prompt->shown.clear();

    // Where no Windows server can run, the platform's services find nothing: the notice, with
    // the titles looked for.
    button->click();
    // Four titles are looked for, built from the GameName and GameDirectory that makeServer()
    // wrote.
    QCOMPARE(m_prompt->texts(),
        QStringList {
            QStringLiteral("暂不支持加载该类型引擎，请手动加载\r\n"
                           "没有找到正在运行的服务端窗口，已查找的窗口标题：\r\n"
                           "“测试服 [无限版]”\r\n“GeeM2引擎控制台-测试服 [D:\\MirServer\\]”\r\n"
                           "“测试服 [商业版]”\r\n“GameOfMir引擎控制台 [测试服 D:\\MirServer\\]”")});
    QVERIFY(button->isEnabled());

    auto fake = std::make_unique<FakeServerWindows>();
    // Taken before the fake is moved into ServerWindows, to read afterwards what was posted.
    FakeServerWindows *windows = fake.get();
    // The title equals the first of the four in the notice above, so this window is the one found.
    const auto gee = windows->add({0, L"TFrmMain", L"测试服 [无限版]", {}});
    ServerWindows::install(std::move(fake));
    for (int page : {0, 1, 2}) {
        tabs->setCurrentIndex(page);
        button->click();
    }
    // Each tab posts its own number to the window found: tab 0 gives 4, tab 1 gives 6 and tab 2
    // gives 5. The numbers do not follow the tab order.
    const std::vector<std::pair<ServerWindows::Handle, unsigned>> expected
        = {{gee, 4u}, {gee, 6u}, {gee, 5u}};
    QVERIFY(windows->posted == expected);
    // Still only the notice from before the fake was installed: the three successful requests show
    // no message.
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY(button->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in this
// source file, so its moc output has to be included after it.
QTEST_MAIN(TestServerTools)
#include "tst_servertools.moc"
