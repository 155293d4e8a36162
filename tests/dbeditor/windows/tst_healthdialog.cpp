// SPDX-License-Identifier: GPL-3.0-or-later
// The data check window: findings grouped by kind, a double click to the row or drop-list line,
// a kind copied as the command line prints it.
#include "clirun.h"
#include "common/gbkcodec.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "exchange/tablelayouts.h"
#include "filebytes.h"
#include "promptrecorder.h"
#include "widgets/datagrid.h"
#include "windowparts.h"
#include "windows/droplistpanel.h"
#include "windows/healthdialog.h"
#include "windows/mainwindow.h"
#include "windows/tablepage.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Columns of the Monster and Magic tables. makeServer() writes its three values by position, so a
// column added or moved here needs the matching change in the row it builds.
const QList<Field> Fields = {{QStringLiteral("Idx"), FieldType::Long, 0, true},
    {QStringLiteral("Name"), FieldType::Alpha, 30, false},
    {QStringLiteral("StdMode"), FieldType::Short, 0, false}};

/// Items with a repeated name in row 3, monsters 鸡 and 鹿, and the drop lists of 鸡 (an item
/// that does not exist in line 3) and of 幽灵, a monster that does not exist.
void makeServer(const QString &server)
{
    // The folder layout below the server directory matters: both the window and the `check`
    // command are given only the server directory and find the tables and lists from there.
    const QString db = server + QStringLiteral("/Mud2/DB/");
    QVERIFY(QDir().mkpath(db));
    const QList<std::pair<QString, QStringList>> tables
        = {{QStringLiteral("StdItems"), {"木剑", "铁剑", "木剑", "布衣"}},
            {QStringLiteral("Monster"), {"鹿", "鸡"}}, {QStringLiteral("Magic"), {"火球术"}}};
    for (const auto &[table, names] : tables) {
        // The items in the engine's whole layout: moving to an item describes it.
        const bool items = table == QLatin1String("StdItems");
        // Both layouts must begin with index, name and StdMode, because the rows below are filled
        // at positions 0, 1 and 2 whichever layout was taken.
        const QList<Field> fields
            = items ? TableLayouts::paradoxFields(Engine::Gee, table) : Fields;
        const QString path = db + table + QStringLiteral(".DB");
        Paradox::createTable(path, table, fields);
        auto storage = Paradox::openTable(path);
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Every column starts as 0, so the wide item layout leaves no field empty. The index
            // counts from 0 while findings count rows from 1: the second 木剑 has index 2 and is
            // reported as row 3.
            Row row {QList<QVariant>(fields.size(), qint64(0)), 0};
            row.values[0] = qint64(i);
            row.values[1] = names[i];
            row.values[2] = qint64(5);
            storage->insertRow(i, row);
        }
    }
    const QString lists = server + QStringLiteral("/Mir200/Envir/MonItems/");
    QVERIFY(QDir().mkpath(lists));
    writeFile(lists + QStringLiteral("鸡.txt"),
        *Gbk::encode(QStringLiteral("1/2 木剑\r\n1/3 铁剑\r\n1/50 屠龙\r\n1/9 布衣\r\n")));
    // The item on this line exists, so the file is reported for its missing monster alone. 鹿 has
    // no list at all, and the tests expect no finding for that.
    writeFile(lists + QStringLiteral("幽灵.txt"), *Gbk::encode(QStringLiteral("1/10 木剑\r\n")));
}

// Looks through the menu bar and its submenus for an action whose text equals `text` exactly.
// Gives nullptr when there is none, so the caller has to check.
QAction *menuAction(MainWindow &window, const QString &text)
{
    for (QAction *action : window.menuBar()->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

/// The tree's entry of the finding of `kind` at `position` of `place`.
QTreeWidgetItem *entryOf(
    HealthDialog &dialog, const QString &kind, const QString &place, qint64 position)
{
    // The tree has two levels, a heading for each kind with its findings below. Kind, place and
    // position must all match, and the first match is returned; nullptr means that the dialog
    // lists no such finding.
    QTreeWidget *tree = partOf<QTreeWidget>(dialog, "HealthFindings");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *heading = tree->topLevelItem(i);
        for (int c = 0; c < heading->childCount(); ++c) {
            const HealthFinding *finding = dialog.findingOf(heading->child(c));
            if (finding && finding->kind == kind && finding->place == place
                && finding->position == position)
                return heading->child(c);
        }
    }
    return nullptr;
}

// Double-clicks an entry below a heading. The item must have a parent: a heading passed here would
// dereference null.
void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // An entry under a collapsed heading has no rectangle to click. The rectangle is read after
    // expanding and scrolling, as both move it, and it is in viewport coordinates, which is why
    // the events go to the viewport.
    item->parent()->setExpanded(true);
    tree->scrollToItem(item);
    const QPoint centre = tree->visualItemRect(item).center();
    // A real double click starts with a press on the same entry; the view needs it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

// Each test gets a fresh server and settings file from init(), then opens the main window and the
// check dialog through openWindow(). The window is a local of the test, so it is destroyed before
// cleanup() takes the prompt recorder away.
class TestHealthDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void findingsByKind();
    void doubleClickGoesToTheRow();
    void doubleClickOpensTheDropListLine();
    void kindCopiedAsTheCommandLinePrintsIt();
    void sampleServerAsTheCommandLineSeesIt();

private:
    std::unique_ptr<MainWindow> openWindow();
    std::unique_ptr<QTemporaryDir> m_dir;
    // The directory openWindow() loads. init() points it at the made server; a test that wants
    // other data must change it before calling openWindow().
    QString m_server;
    // Not owned: the recorder is handed to Prompt::install(), and this pointer may be used only
    // until cleanup() replaces it.
    PromptRecorder *m_prompt = nullptr;
};

void TestHealthDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Must be set before a window is created, so that the settings of the test go into its own
    // temporary directory.
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    auto prompt = std::make_unique<PromptRecorder>();
    // The plain pointer is taken before the move, after which `prompt` is empty.
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
    m_server = m_dir->filePath(QStringLiteral("server"));
    makeServer(m_server);
}

void TestHealthDialog::cleanup()
{
    Prompt::install(nullptr);
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

// Opens the dialog by its menu entry, as a user would. If the entry is missing the window is
// returned without the dialog, and the test fails when it looks for it.
std::unique_ptr<MainWindow> TestHealthDialog::openWindow()
{
    auto window = std::make_unique<MainWindow>(m_server);
    window->show();
    QAction *check = menuAction(*window, QStringLiteral("数据检查"));
    if (check)
        check->trigger();
    return window;
}

void TestHealthDialog::findingsByKind()
{
    auto window = openWindow();
    HealthDialog *dialog = partOf<HealthDialog>(*window, "HealthDialog");
    QVERIFY(dialog->isVisible());
    // The dialog must not block the main window: the double-click tests work with both at once.
    QVERIFY(!dialog->isModal());
    QTreeWidget *tree = partOf<QTreeWidget>(*dialog, "HealthFindings");
    QCOMPARE(tree->topLevelItemCount(), 3);
    const QStringList headings = {tree->topLevelItem(0)->text(0), tree->topLevelItem(1)->text(0),
        tree->topLevelItem(2)->text(0)};
    // A heading is made of the kind's wording, its count and its identifier. The order counts too,
    // since kindCopiedAsTheCommandLinePrintsIt() pairs heading i with output line i.
    QCOMPARE(headings,
        (QStringList {"爆率中的物品不存在（1 处）  drop-unknown-item",
            "爆率文件没有对应的怪物（1 处）  drop-unknown-monster",
            "名称重复（1 处）  duplicate-name"}));
    // The columns are place, position, field and value. Of the two rows named 木剑 the later one,
    // row 3, is the one reported.
    const QTreeWidgetItem *entry = tree->topLevelItem(2)->child(0);
    QCOMPARE(entry->text(0), QStringLiteral("StdItems"));
    QCOMPARE(entry->text(1), QStringLiteral("3"));
    QCOMPARE(entry->text(2), QStringLiteral("Name"));
    QCOMPARE(entry->text(3), QStringLiteral("木剑"));
    QCOMPARE(partOf<QLabel>(*dialog, "HealthSummary")->text(),
        QStringLiteral("发现 3 处问题，双击一处可转到它所在的行。"));
    QVERIFY(m_prompt->shown.isEmpty());
    QVERIFY(window->errorStatus().isEmpty());
}

void TestHealthDialog::doubleClickGoesToTheRow()
{
    auto window = openWindow();
    HealthDialog *dialog = partOf<HealthDialog>(*window, "HealthDialog");
    // Starting on another tab makes the double click change the tab itself.
    tabsOf(*window)->setCurrentIndex(int(TableId::Skills));
    QTreeWidgetItem *entry
        = entryOf(*dialog, QStringLiteral("duplicate-name"), QStringLiteral("StdItems"), 3);
    QVERIFY(entry);
    doubleClick(partOf<QTreeWidget>(*dialog, "HealthFindings"), entry);
    QCOMPARE(tabsOf(*window)->currentIndex(), int(TableId::Items));
    TablePage *items = pageOf(*window, TableId::Items);
    // Record numbers count from 1 and model rows from 0, so record 3 is grid row 2.
    QCOMPARE(items->dataset()->recNo(), 3);
    QCOMPARE(items->grid()->currentIndex().row(), 2);

    // Under a search that hides the row the grid stays, and the window says why.
    items->dataset()->setRecNo(1);
    // 铁剑 is the name of row 2 alone. The filtered table has one record, and row 3 cannot be
    // reached.
    items->searchTextChanged(QStringLiteral("铁剑"));
    QCOMPARE(items->dataset()->recordCount(), 1);
    doubleClick(partOf<QTreeWidget>(*dialog, "HealthFindings"), entry);
    QCOMPARE(items->dataset()->recNo(), 1);
    QVERIFY2(partOf<QLabel>(*dialog, "HealthSummary")
                 ->text()
                 .contains(QStringLiteral("第 3 行现在不能显示")),
        qPrintable(partOf<QLabel>(*dialog, "HealthSummary")->text()));
    // With the search gone the same tree entry works again, so a double click must not rebuild the
    // tree and leave `entry` dangling.
    items->searchTextChanged(QString());
    doubleClick(partOf<QTreeWidget>(*dialog, "HealthFindings"), entry);
    QCOMPARE(items->dataset()->recNo(), 3);
    QCOMPARE(items->grid()->currentIndex().row(), 2);
    QVERIFY2(window->errorStatus().isEmpty(), qPrintable(window->errorStatus()));
}

void TestHealthDialog::doubleClickOpensTheDropListLine()
{
    auto window = openWindow();
    HealthDialog *dialog = partOf<HealthDialog>(*window, "HealthDialog");
    TablePage *monsters = pageOf(*window, TableId::Monsters);
    // The panel starts closed, which shows that the double click below is what opens it.
    QVERIFY(!partOf<QWidget>(*window, "SidePanel2")->isVisibleTo(window.get()));
    QTreeWidgetItem *entry
        = entryOf(*dialog, QStringLiteral("drop-unknown-item"), QStringLiteral("鸡.txt"), 3);
    QVERIFY(entry);
    doubleClick(partOf<QTreeWidget>(*dialog, "HealthFindings"), entry);
    QCOMPARE(tabsOf(*window)->currentIndex(), int(TableId::Monsters));
    QVERIFY(partOf<QWidget>(*window, "SidePanel2")->isVisibleTo(window.get()));
    QVERIFY(partOf<QCheckBox>(*window, "KZL2")->isChecked());
    // The grid is on the monster's row, the panel shows its list with the line selected.
    QCOMPARE(monsters->dataset()->recNo(), 2);
    DropListPanel *panel = partOf<DropListPanel>(*window, "DropListPanel");
    QCOMPARE(dropNameOf(*panel)->text(), QStringLiteral("鸡"));
    QVERIFY(dropTextOf(*panel)->isEnabled());
    QCOMPARE(dropTextOf(*panel)->textCursor().blockNumber(), 2);
    QCOMPARE(dropTextOf(*panel)->textCursor().selectedText(), QStringLiteral("1/50 屠龙"));

    // A list whose monster does not exist still opens; the grid stays where it was.
    QTreeWidgetItem *ghost
        = entryOf(*dialog, QStringLiteral("drop-unknown-monster"), QStringLiteral("幽灵.txt"), 0);
    // Position 0 was asked for because this finding concerns the file as a whole and has no line.
    QVERIFY(ghost);
    doubleClick(partOf<QTreeWidget>(*dialog, "HealthFindings"), ghost);
    QCOMPARE(dropNameOf(*panel)->text(), QStringLiteral("幽灵"));
    // The file has CRLF line ends, but a plain text edit gives its text back with single line
    // feeds.
    QCOMPARE(dropTextOf(*panel)->toPlainText(), QStringLiteral("1/10 木剑\n"));
    QCOMPARE(monsters->dataset()->recNo(), 2);
    QVERIFY(m_prompt->shown.isEmpty());
}

void TestHealthDialog::kindCopiedAsTheCommandLinePrintsIt()
{
    auto window = openWindow();
    HealthDialog *dialog = partOf<HealthDialog>(*window, "HealthDialog");
    // The command checks the same directory while the window still has it open. With findings
    // present its exit code is 1.
    const CliRun run = cli({"check", "--dir", m_server});
    QCOMPARE(run.exit, 1);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // One line for each finding. Each of the three kinds has one finding here, so line i is also
    // the whole text that copying heading i must give.
    QCOMPARE(lines.size(), 3);
    QTreeWidget *tree = partOf<QTreeWidget>(*dialog, "HealthFindings");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        // The heading or one of its entries: either copies the whole kind.
        QTreeWidgetItem *heading = tree->topLevelItem(i);
        // Headings 0 and 2 are copied through their first entry and heading 1 through itself, so
        // both ways are covered.
        tree->setCurrentItem(i % 2 ? heading : heading->child(0));
        dialog->findChild<QPushButton *>(QStringLiteral("HealthCopy"))->click();
        // split() removed the line feeds, so one is put back: the copied text ends with a line
        // break as the printed line does.
        QCOMPARE(QGuiApplication::clipboard()->text(), lines[i] + u'\n');
    }
}

void TestHealthDialog::sampleServerAsTheCommandLineSeesIt()
{
    const QString sample = QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server");
    if (!QDir(sample).exists())
        QSKIP("the real server files are not beside the project");
    // A copy, as the editor opens its tables for writing.
    m_server = m_dir->filePath(QStringLiteral("gee"));
    QDirIterator files(sample, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        // The relative path keeps the folder tree of the sample, which the lookup of tables and
        // drop lists depends on.
        const QString to = m_server + u'/' + QDir(sample).relativeFilePath(from);
        QVERIFY(QDir().mkpath(QFileInfo(to).path()));
        QVERIFY(QFile::copy(from, to));
        // QFile::copy() carries the permissions over. A read-only sample would otherwise leave
        // tables that open read-only.
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    auto window = openWindow();
    QString shown;
    // All findings are joined in the dialog's own order and compared with the whole output, so a
    // different order fails as well as a different finding.
    for (const HealthFinding &finding : partOf<HealthDialog>(*window, "HealthDialog")->findings())
        shown += finding.line() + u'\n';
    const CliRun run = cli({"check", "--dir", m_server, "--form", "paradox"});
    QCOMPARE(run.exit, 1);
    QCOMPARE(shown, run.out);
}

QTEST_MAIN(TestHealthDialog)
#include "tst_healthdialog.moc"
