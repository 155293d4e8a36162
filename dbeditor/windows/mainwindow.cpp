// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/mainwindow.h"

#include "backups/backupcatalog.h"
#include "common/errorguard.h"
#include "common/prompt.h"
#include "common/ui/systemopener.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/serverpaths.h"
#include "data/storagemessages.h"
#include "data/tabledescriptor.h"
#include "shell/backupschedule.h"
#include "shell/captions.h"
#include "shell/connectionmode.h"
#include "shell/engineerrors.h"
#include "shell/errorrouting.h"
#include "shell/notify.h"
#include "shell/serverreloader.h"
#include "shell/settingnames.h"
#include "shell/settingsinitialiser.h"
#include "shell/texthelpers.h"
#include "widgets/datagrid.h"
#include "widgets/faqwindow.h"
#include "widgets/folderedit.h"
#include "windows/backupdialog.h"
#include "windows/backuphost.h"
#include "windows/conversiondialog.h"
#include "windows/dropdowneditors.h"
#include "windows/droplistpanel.h"
#include "windows/exportdialog.h"
#include "windows/frozencolumnsdialog.h"
#include "windows/healthdialog.h"
#include "windows/healthhost.h"
#include "windows/importdialog.h"
#include "windows/itempanelcontroller.h"
#include "windows/roweditor.h"
#include "windows/roweditorhost.h"
#include "windows/schemeeditor.h"
#include "windows/screenfit.h"
#include "windows/settingsdialog.h"
#include "windows/tablepage.h"
#include "windows/versiondialog.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <tuple>

namespace {
// Length of the unticked list that the constructor gives the search state, so that a fuzzy search
// entered before any field search has a list of states to restore.
constexpr int categoryActionCount = 46;

/// The place of a storage form's item in the menu ("B1", "A1", "S3").
int formIndex(StorageForm form)
{
    // Mode numbers count from 1 and array places from 0. The result indexes m_formActions and the
    // connection names in switchStorageForm, so the numbers must run Paradox 1, Access 2, SQLite
    // 3.
    return StorageForms::modeNumber(form) - 1;
}
} // namespace

// Builds the window in an order its parts depend on, then waits for the first show event to load
// anything. Dialogs and helpers get callbacks that look up the current folder, page or dataset
// when called, so they stay right after a reload. Data module signals bring new datasets, status
// texts and the connection form back to the pages, the status bar and the menu. Errors raised
// under ErrorGuard end in handleError.
MainWindow::MainWindow(const QString &serverOverride, QWidget *parent)
    : QMainWindow(parent)
    , m_data(m_store, m_state)
    , m_serverOverride(serverOverride)
    , m_backups(new BackupSchedule(m_store, this))
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(tr("Tarnel数据库编辑器（内部版）"));
    m_search.savedCategories = QList<bool>(categoryActionCount, false);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *top = new QWidget(central);
    buildTopPanel(top);
    layout->addWidget(top);
    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    const QStringList captions = {tr("物 品 数 据 库"), tr("怪 物 数 据 库"), tr("技 能 数 据 库")};
    for (TableId table : allTables) {
        // Captions, pages and tabs are all placed by the number of the TableId. Other methods cast
        // the current tab index straight back to a TableId, so tabs must not be reordered or
        // inserted on their own.
        auto *tablePage = new TablePage(table, m_search.pages[int(table)], m_tabs);
        m_pages[int(table)] = tablePage;
        m_tabs->addTab(tablePage, captions[int(table)]);
    }
    layout->addWidget(m_tabs, 1);
    setCentralWidget(central);
    // Needs the folder box from buildTopPanel, and creates the edit menu and the auto-backup
    // action that buildRowEditor and buildDialogs use later.
    buildMenu();
    // The labels must exist before buildDialogs and the data module connections below take their
    // addresses.
    buildStatusBar();
    m_faq = new FaqWindow(this);
    m_schemeEditor = new SchemeEditor(
        m_store,
        [this](TableId table) {
            const Dataset *dataset = page(table)->dataset();
            return dataset ? dataset->fieldNames() : QStringList();
        },
        this);
    connect(m_schemeEditor, &SchemeEditor::builtInCopied, this, [this] {
        // Tables showing field names are left alone. Each remaining table has a guard of its own,
        // so a failure in one does not keep the next from getting its new captions.
        for (TableId table : allTables) {
            if (page(table)->isChinese())
                ErrorGuard::run(
                    [this, table] { ApplyCaptions(table, describe(table).captionRow); });
        }
    });
    m_conversion = new ConversionDialog(
        m_data, m_state, [this] { return m_folder->text(); }, this);
    m_conversion->setBackup([this](const QString &prefix) { return AutoBack(prefix); });
    // The controller keeps a reference to savedCategories and not a copy, so the ticks it puts
    // aside are stored in this window's search state.
    m_itemPanel = new ItemPanelController(
        *page(TableId::Items), m_data, m_store, m_state, m_search.savedCategories, this);
    m_itemPanel->setObjectName(QStringLiteral("ItemPanelController"));
    m_dropDowns = new DropDownEditors(page(TableId::Items)->grid(), m_store, this);
    buildDialogs();
    buildExchangeDialogs();
    m_health = new HealthDialog(healthHost(), this);
    m_backupDialog = new BackupDialog(BackupHost::of(m_data), this);

    // The skills page's side panel is empty; its box only shows it and remembers.
    connect(page(TableId::Skills), &TablePage::sidePanelToggled, this, [this](bool shown) {
        page(TableId::Skills)->showSidePanel(shown);
        m_store.writeFlag(Setting::skillsLeftPanel, shown);
    });
    buildServerTools();
    buildRowEditor();

    for (TableId table : allTables) {
        connect(page(table), &TablePage::chineseToggled, this, [this, table](bool on) {
            ErrorGuard::run([this, table, on] { switchChinese(table, on); });
        });
    }
    DataGrid *itemsGrid = page(TableId::Items)->grid();
    // Captions and description share one guard. When the caption step throws, the description is
    // not rebuilt for that row.
    auto itemRowChosen = [this] {
        ErrorGuard::run([this] {
            DBGridEhShowCN();
            m_itemPanel->rebuildItemInfo();
        });
    };
    connect(itemsGrid, &DataGrid::cellClicked, this, itemRowChosen);
    connect(itemsGrid, &DataGrid::keyReleased, this, [itemRowChosen](int key) {
        // Up and Down change the current row without a click, so their release counts as choosing
        // a row. Reacting to the release means that holding a key down does not rebuild the
        // description for each row passed.
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            itemRowChosen();
    });

    // Connected before the window is first shown, so the signals of the first load already reach
    // the pages.
    connect(&m_data, &DataModule::bindingsChanged, this, &MainWindow::bindPages);
    connect(&m_data, &DataModule::statusChanged, m_status[1], &QLabel::setText);
    connect(&m_data, &DataModule::connectionModeChanged, this, &MainWindow::setConnectionChecked);
    connect(&m_data, &DataModule::fileTablesOpened, this, &MainWindow::widenNameColumns);
    // Set after the status bar is built, because handleError writes to the error label.
    ErrorGuard::setHandler(
        [this](const QString &message, ToolkitError::Kind kind) { handleError(message, kind); });
    // The error line stays until the user's next action.
    qApp->installEventFilter(this);
    // The order matters: the window takes its wished size, is cut to the screen, and then the side
    // panel is sized, since restoreSizes limits the panel by the window's final width.
    resize(preferredSize());
    fitOnScreen();
    m_itemPanel->restoreSizes();
}

// Installed on the application, so it sees key and mouse presses for other windows of the program
// too. It clears the error line and passes the event on, so no press is lost. Auto-repeated keys
// do not count, or a key held down when an error appears would wipe the message at once.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // A click on the line itself (to copy it) is no next action.
        if (m_errorStatus && !m_errorStatus->isHidden() && watched != m_errorStatus
            && !(event->type() == QEvent::KeyPress
                && static_cast<QKeyEvent *>(event)->isAutoRepeat())) {
            m_errorStatus->clear();
            m_errorStatus->hide();
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Gives an empty text when no error is showing.
QString MainWindow::errorStatus() const
{
    return m_errorStatus->isHidden() ? QString() : m_errorStatus->text();
}

// The handler and the event filter point at this window and are removed first. The pages are child
// widgets and are deleted after the members, m_data among them, so they must let go of their
// datasets here while those still exist.
MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    ErrorGuard::setHandler({});
    for (TablePage *tablePage : m_pages)
        tablePage->setDataset(nullptr);
}

void MainWindow::buildTopPanel(QWidget *top)
{
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(tr("服务端目录："), top));
    m_folder = new FolderEdit(top);
    m_folder->setObjectName(QStringLiteral("PathDir"));
    row->addWidget(m_folder, 1);
    // Each entry carries the address of a member pointer, and the loop fills that member with the
    // button it makes.
    const QList<std::tuple<QPushButton **, const char *, QString>> buttons = {
        {&m_versionButton, "Button12", tr("快速版本切换")},
        {&m_reloadButton, "Button13", tr("加载数据库")},
        {&m_importButton, "Button14", tr("导入数据")},
        {&m_exportButton, "Button15", tr("导出数据")},
    };
    for (const auto &[member, name, caption] : buttons) {
        auto *button = new QPushButton(caption, top);
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
        *member = button;
    }
    m_reloadButton->setToolTip(tr("先找GEE引擎的服务端窗口，再找GOM引擎的；"
                                  "窗口标题由服务器根目录Config.ini中的GameName得出"));
    auto *hidden = new QPushButton(top);
    hidden->setObjectName(QStringLiteral("Button18"));
    hidden->hide();
    // A change of the folder text starts a load by itself, so code that sets the text after
    // startup need not call LinK_DB.
    connect(m_folder, &FolderEdit::textChanged, this, &MainWindow::serverDirectoryChanged);
}

// Swaps the height the page split asks for with the height the side panel needs, when that is
// larger. With a hint of 700, a split of 400 and a panel of 620, the window gets 700 - 400 + 620 =
// 920. With a panel of 300 it stays at 700. The item panel must already exist.
QSize MainWindow::preferredSize()
{
    // Applies the style and its fonts first, as the measurements below depend on them.
    ensurePolished();
    const QSize panel = m_itemPanel->preferredSize();
    const QSize pageSplit = page(TableId::Items)->splitSizeHint();
    const QSize hint = sizeHint();
    const int height
        = hint.height() - pageSplit.height() + std::max(panel.height(), pageSplit.height());
    // Beside the panel, room for about 64 characters of grid.
    const int width = panel.width() + fontMetrics().horizontalAdvance(QString(64, QChar(0x6C49)));
    return {std::max(width, hint.width()), height};
}

// Runs in the constructor with an estimated frame and again after the first show with the real
// one. Does nothing when the window has no screen.
void MainWindow::fitOnScreen()
{
    const QScreen *shown = screen();
    if (!shown)
        return;
    QMargins frame;
    // A visible window whose frame equals its contents has not been framed yet, so that case also
    // takes the estimate.
    if (isVisible() && frameGeometry() != geometry()) {
        // Each margin is the distance from frame to contents: contents starting at x 108 in a
        // frame starting at 100 give a left margin of 8.
        frame = QMargins(geometry().left() - frameGeometry().left(),
            geometry().top() - frameGeometry().top(), frameGeometry().right() - geometry().right(),
            frameGeometry().bottom() - geometry().bottom());
    } else {
        // Before the window manager framed it: a title bar as the style draws one.
        const int edge = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        frame = QMargins(edge,
            edge + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), edge, edge);
    }
    const QRect fitted = fitToScreen(geometry(), shown->availableGeometry(), frame);
    if (fitted != geometry())
        setGeometry(fitted);
}

// The cases go from worst to mildest and the first match wins: a table that failed to open, one
// that was closed, one that is read only. The last case clears the note, so a table that recovers
// does not keep an old message.
void MainWindow::updatePageNotes()
{
    for (TableId table : allTables) {
        const QString failure = m_data.openError(table);
        const Dataset *dataset = m_data.currentDataset(table);
        if (!failure.isEmpty())
            page(table)->setNote(failure, true);
        else if (dataset && dataset->isClosed())
            page(table)->setNote(dataset->readOnlyReason(), true);
        else if (dataset && dataset->isReadOnly())
            page(table)->setNote(tr("只读：%1").arg(dataset->readOnlyReason()), false);
        else
            page(table)->setNote(QString(), false);
    }
}

// Links the backup schedule and the settings dialog to the parts that show or carry out their
// changes. It needs the status labels and the auto-backup action, so it runs after buildStatusBar
// and buildMenu.
void MainWindow::buildDialogs()
{
    connect(m_backups, &BackupSchedule::backupDue, this, &MainWindow::periodicBackup);
    connect(m_backups, &BackupSchedule::stateChanged, m_status[3], &QLabel::setText);
    connect(m_backups, &BackupSchedule::countdownChanged, m_status[5], &QLabel::setText);
    connect(m_backups, &BackupSchedule::switchChanged, m_autoBackupAction, &QAction::setChecked);

    m_settingsDialog = new SettingsDialog(m_store, m_state, this);
    connect(m_settingsDialog, &SettingsDialog::connectionFormChosen, this,
        [this] { ErrorGuard::run([this] { LinK_DB(); }); });
    connect(m_settingsDialog, &SettingsDialog::itemInfoModeChosen, this, [this](int mode) {
        ErrorGuard::run([this, mode] { m_itemPanel->setItemInfoMode(mode); });
    });
    // Takes effect in the open grids at once. ApplyStoredViewSettings does the same from the store
    // after a load.
    connect(m_settingsDialog, &SettingsDialog::downKeyAppendsChanged, this, [this](bool on) {
        for (TableId table : allTables)
            page(table)->grid()->setAppendAllowed(on);
    });
    connect(m_settingsDialog, &SettingsDialog::autoBackupSwitched, this,
        [this] { ErrorGuard::run([this] { BF_ZX(); }); });
    connect(
        m_settingsDialog, &SettingsDialog::periodSaved, m_backups, &BackupSchedule::setCountdown);
    connect(m_settingsDialog, &SettingsDialog::fieldEditorSwitched, this,
        [this](DropDownEditors::Editor editor) {
            ErrorGuard::run([this, editor] {
                // One editor is attached for each switch reported, while LinK_DB attaches them all
                // together after a load.
                switch (editor) {
                case DropDownEditors::Editor::Colour:
                    m_dropDowns->AttachColorEditor();
                    break;
                case DropDownEditors::Editor::Anicount:
                    m_dropDowns->AttachAnicountEditor();
                    break;
                case DropDownEditors::Editor::StdMode:
                    m_dropDowns->AttachStdModeEditor();
                    break;
                case DropDownEditors::Editor::Need:
                    m_dropDowns->AttachNeedEditor();
                    break;
                }
            });
        });

    // The grids are listed in the order items, monsters, skills, the order of the tabs.
    m_frozenColumns = new FrozenColumnsDialog(m_store,
        {page(TableId::Items)->grid(), page(TableId::Monsters)->grid(),
            page(TableId::Skills)->grid()},
        this);
}

// The common way to a backup for the manual, periodic, import and conversion callers, which differ
// in the prefix they pass. It shows nothing itself: the result goes back, and each caller decides
// how to tell the user.
Outcome<BackupFolder> MainWindow::AutoBack(const QString &prefix)
{
    const auto loaded = m_data.loadedDatabase();
    if (!loaded) {
        return Outcome<BackupFolder>::failed(
            ToolkitError::Kind::Missing, tr("尚未加载数据库，没有可备份的文件"));
    }
    return DatabaseBackup::AutoBack(*loaded, prefix);
}

void MainWindow::BF_ZX()
{
    m_backups->BF_ZX();
}

void MainWindow::manualBackup()
{
    const Outcome<BackupFolder> result = AutoBack(tr("手动_"));
    if (result.ok()) {
        // Success goes through Notify with the user's prompt mode, unlike the failure below, which
        // goes straight to the prompt.
        Notify(tr("备份完成！\r\n%1").arg(QDir::toNativeSeparators(result.value().folder)),
            m_state.promptMode, 1);
    } else {
        // A failed backup is always told, whatever the prompt mode.
        Prompt::instance().message(
            this, tr("提示"), tr("备份失败！\r\n%1").arg(result.message()), Prompt::Icon::Warning);
    }
}

// Runs on the schedule's signal with an empty prefix and shows no box. A failure is told in the
// last status panel, so a user at work is not interrupted.
void MainWindow::periodicBackup()
{
    // A table in the middle of a renumbering is not copied half written; the next tick backs up.
    if (m_rowEditor->busy())
        return;
    const Outcome<BackupFolder> result = AutoBack(QString());
    if (result.ok()) {
        // Missing on stores older than the option: every backup is kept.
        const int keep = m_store.readText(Setting::keptPeriodicBackups).toInt();
        // Old backups are looked for two levels above the new one. For a result in
        // /data/backups/day/time, the first absolutePath() gives /data/backups/day and the second
        // gives /data/backups. The count comes from text, so an empty or unreadable setting
        // becomes 0.
        BackupCatalog::removeOldPeriodic(
            QFileInfo(QFileInfo(result.value().folder).absolutePath()).absolutePath(), keep);
    }
    if (!result.ok()) {
        m_status[6]->setText(tr("自动备份失败：%1").arg(result.message()));
        m_backupFailureShown = true;
    } else if (m_backupFailureShown) {
        // The flag records that the panel holds a backup failure. It is cleared by the first
        // success after a failure, and other successes do not touch the panel.
        m_status[6]->clear();
        m_backupFailureShown = false;
    }
}

void MainWindow::toggleAutoBackup()
{
    // The new value goes into the store first, because BF_ZX takes no argument that could carry
    // it.
    m_store.writeFlag(Setting::autoBackup, !m_store.readFlag(Setting::autoBackup));
    BF_ZX();
}

void MainWindow::buildServerTools()
{
    TablePage *monsters = page(TableId::Monsters);
    m_dropList = new DropListPanel(monsters);
    monsters->addToSidePanel(m_dropList);
    // As on the skills page, the box shows the panel and remembers the choice. The items page is
    // handled by ItemPanelController, which also restores sizes and mode.
    connect(monsters, &TablePage::sidePanelToggled, this, [this](bool shown) {
        page(TableId::Monsters)->showSidePanel(shown);
        m_store.writeFlag(Setting::monstersLeftPanel, shown);
    });
    // Only a click loads: moving with the keys leaves the list shown.
    connect(monsters->grid(), &DataGrid::cellClicked, this,
        [this] { ErrorGuard::run([this] { loadDropList(); }); });

    m_versions = new VersionDialog(m_store, this);
    // Choosing a version only sets the folder text. The text change then starts the load.
    connect(m_versions, &VersionDialog::versionChosen, m_folder, &FolderEdit::setText);
    connect(m_versionButton, &QPushButton::clicked, this, [this] { m_versions->exec(); });
    connect(m_reloadButton, &QPushButton::clicked, this,
        [this] { ErrorGuard::run([this] { reloadServerTable(); }); });
}

// Takes the monster name from the current row of the page's dataset. With no table or no rows the
// list on show is left as it is.
void MainWindow::loadDropList()
{
    Dataset *monsters = page(TableId::Monsters)->dataset();
    if (!monsters || monsters->recordCount() == 0)
        return;
    m_dropList->load(monsters->fieldText(QStringLiteral("Name")));
}

void MainWindow::reloadServerTable()
{
    m_reloadButton->setEnabled(false);
    // Enables the button again on each way out, including an error thrown while reloading, which
    // would otherwise leave it disabled.
    const auto enableAgain = qScopeGuard([this] { m_reloadButton->setEnabled(true); });
    // Made afresh for each click, so it works from the folder in the box at that moment. The table
    // to reload is the one whose tab is in front.
    const ServerReloader reloader(m_folder->text());
    if (!reloader.reload(TableId(m_tabs->currentIndex())).posted)
        Notify(reloader.notFoundNotice(), m_state.promptMode, 2);
}

// Gives the import and export dialogs one shared set of callbacks instead of datasets or settings.
// A load can replace the datasets, so the dialogs must ask again each time and not keep an earlier
// answer.
void MainWindow::buildExchangeDialogs()
{
    ExchangeHost host;
    host.currentTable = [this] { return TableId(m_tabs->currentIndex()); };
    host.dataset = [this](TableId table) { return m_data.currentDataset(table); };
    // Gives one flag for each column of the grid's model, in model order, so that place n of the
    // list belongs to column n.
    host.hiddenColumns = [this](TableId table) {
        DataGrid *grid = page(table)->grid();
        QList<bool> hidden;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            hidden << grid->isColumnHidden(column);
        return hidden;
    };
    host.promptMode = [this] { return m_state.promptMode; };
    host.backupBeforeImport = [this] { return m_state.backupBeforeImport; };
    // The import needs to know whether the backup worked, not where it lies. The folder is dropped
    // on success, and the failure is passed on whole.
    host.importBackup = [this]() -> Outcome<> {
        const Outcome<BackupFolder> result = AutoBack(tr("导入_"));
        return result.ok() ? Outcome<>::success() : Outcome<>::failed(result.failure());
    };
    m_importDialog = new ImportDialog(host, this);
    m_exportDialog = new ExportDialog(m_store, host, this);
    connect(m_importButton, &QPushButton::clicked, this, [this] { m_importDialog->exec(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { m_exportDialog->exec(); });
}

// Gives the health dialog its way to the tables, the server folder and the two jumps from a
// finding to its place: a table row or a line of a drop list.
HealthHost MainWindow::healthHost()
{
    HealthHost host;
    host.dataset = [this](TableId table) { return m_data.currentDataset(table); };
    host.serverRoot = [this] { return ServerPaths::serverRoot(m_folder->text()); };
    // Brings the table's tab to the front before looking for the row. False means the page could
    // not show it, and the captions and description are then left alone.
    host.showRow = [this](TableId table, qsizetype index) {
        m_tabs->setCurrentIndex(int(table));
        if (!page(table)->showStoredRow(index))
            return false;
        if (table == TableId::Items) {
            // As a click on the row does: the captions and description follow the item.
            DBGridEhShowCN();
            m_itemPanel->rebuildItemInfo();
        }
        return true;
    };
    host.showDropList = [this](const QString &monster, qint64 line) {
        TablePage *monsters = page(TableId::Monsters);
        m_tabs->setCurrentIndex(int(TableId::Monsters));
        monsters->openSidePanel();
        // The grid moves to the monster too, when the table has it, so grid and panel agree.
        if (const Dataset *dataset = monsters->dataset()) {
            // A table without a Name field gives a negative index. The loop condition tests it, so
            // the search is skipped and the drop list is still loaded. Otherwise the first row
            // whose name matches, ignoring case, is shown.
            const int name = dataset->fieldIndex(QStringLiteral("Name"));
            for (int index = 0; name >= 0 && index < dataset->storedRowCount(); ++index) {
                if (dataset->storedTextAt(index, name).compare(monster, Qt::CaseInsensitive) == 0) {
                    monsters->showStoredRow(index);
                    break;
                }
            }
        }
        // The panel knows the server of the last load.
        m_dropList->load(monster);
        // Comes after the load, because the line belongs to the list just loaded.
        m_dropList->showLine(line);
    };
    return host;
}

// Gives the row editor callbacks into this window and puts its undo and redo into the edit menu.
// It comes near the end of construction because it needs the pages, the menu and the tabs, and
// because LinK_DB treats a missing row editor as one that is not busy.
void MainWindow::buildRowEditor()
{
    RowEditorHost host;
    host.grid = [this](TableId table) { return page(table)->grid(); };
    host.currentTable = [this] { return TableId(m_tabs->currentIndex()); };
    // Menu and pages are disabled together, so that no command or cell edit reaches the rows
    // meanwhile. The status bar lies outside both and stays enabled.
    host.holdStill = [this](bool held) {
        menuBar()->setEnabled(!held);
        centralWidget()->setEnabled(!held);
    };
    // An empty caption means the work is over and gives the sort button its ready look back. The
    // button sits on the items page, whichever tab is in front.
    host.showWaiting = [this](const QString &caption) {
        if (caption.isEmpty())
            page(TableId::Items)->showSortReady();
        else
            page(TableId::Items)->showSortWaiting(caption);
    };
    m_rowEditor = new RowEditor(std::move(host), m_data, m_state, this);
    TablePage *items = page(TableId::Items);
    connect(items, &TablePage::sortItemsClicked, m_rowEditor, &RowEditor::sortItems);
    // Wide enough for every waiting caption, so none is cut off.
    items->fitSortButton(RowEditor::waitingCaptions());
    // Undo and redo depend on the table in front, so their state is refreshed when the tab
    // changes.
    connect(m_tabs, &QTabWidget::currentChanged, m_rowEditor, &RowEditor::updateActions);
    m_editMenu->addAction(m_rowEditor->undoAction());
    m_editMenu->addAction(m_rowEditor->redoAction());
}

// Reads the caption row stored under `valueName` and lays it over the captions the grid has now,
// with the table's field count as a third input. Without a dataset there is no field count, so
// nothing is changed.
void MainWindow::ApplyCaptions(TableId table, const QString &valueName)
{
    DatasetModel *model = page(table)->grid()->model();
    Dataset *dataset = page(table)->dataset();
    if (!dataset)
        return;
    model->setCaptions(Captions::applied(
        model->captions(), Captions::captionRow(m_store, valueName), dataset->fieldCount()));
}

// Sets the page's box, then the captions, then the stored switch. An error while captions are
// applied leaves the stored switch at its old value, as it is written last.
void MainWindow::switchChinese(TableId table, bool on)
{
    page(table)->setChinese(on);
    if (on) {
        ApplyCaptions(table, describe(table).captionRow);
    } else {
        // An empty list takes the Chinese captions off again.
        page(table)->grid()->model()->setCaptions({});
    }
    m_store.writeFlag(describe(table).chineseSetting, on);
}

// Titles the item columns by the class of the current row. It does nothing while the page shows
// field names or the table has no rows. A table without a StdMode field is an error, as the class
// cannot be read.
void MainWindow::DBGridEhShowCN()
{
    Dataset *items = page(TableId::Items)->dataset();
    if (!page(TableId::Items)->isChinese() || !items || items->recordCount() == 0)
        return;
    const int stdMode = items->fieldIndex(QStringLiteral("StdMode"));
    if (stdMode < 0)
        throw ToolkitError(StorageMessages::noField(items->tableName(), QStringLiteral("StdMode")),
            ToolkitError::Kind::Missing);
    const QString text = items->fieldText(stdMode);
    // A new row has no class yet: nothing to title by, and nothing wrong.
    if (text.isEmpty() && items->isPendingRow(items->recNo() - 1))
        return;
    // Stays empty when the class has no caption row of its own, and the present captions then
    // remain.
    std::optional<QString> valueName;
    try {
        valueName = Captions::itemRowValueName(text);
    } catch (const ToolkitError &error) {
        // Adds what the failure means for the user and keeps the original kind, which handleError
        // uses to choose how the error is shown.
        throw ToolkitError(
            tr("分类号不是整数，列标题没有按分类更换：%1").arg(error.message()), error.kind());
    }
    if (valueName)
        ApplyCaptions(TableId::Items, *valueName);
}

// Builds the menu bar and keeps the items that other code needs later: the edit menu, the
// auto-backup action and the three connection actions. Handlers that can throw run inside
// ErrorGuard, so an error becomes a message and does not escape into Qt's event handling.
void MainWindow::buildMenu()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(tr("文 件"));
    connect(file->addAction(tr("选择服务端目录")), &QAction::triggered, m_folder,
        &FolderEdit::chooseFolder);
    file->addAction(tr("打开数据库文件"));
    file->addAction(tr("版 本 切 换"));
    m_editMenu = bar->addMenu(tr("编  辑"));
    QMenu *other = bar->addMenu(tr("其他功能"));
    connect(other->addAction(tr("手动备份")), &QAction::triggered, this,
        [this] { ErrorGuard::run([this] { manualBackup(); }); });
    m_autoBackupAction = other->addAction(tr("自动备份"));
    m_autoBackupAction->setObjectName(QStringLiteral("AutoBackupAction"));
    m_autoBackupAction->setCheckable(true);
    // Uses triggered and not toggled: triggered comes from the user, so the setChecked calls here
    // and from the backup schedule do not start another switch.
    connect(m_autoBackupAction, &QAction::triggered, this, [this] {
        // The check mark follows the stored switch, not the click.
        m_autoBackupAction->setChecked(!m_autoBackupAction->isChecked());
        ErrorGuard::run([this] { toggleAutoBackup(); });
    });
    connect(other->addAction(tr("备份管理")), &QAction::triggered, this,
        [this] { ErrorGuard::run([this] { m_backupDialog->showAndRefresh(); }); });
    connect(other->addAction(tr("数据检查")), &QAction::triggered, this, [this] {
        // Rows that a renumbering is walking are checked once it is done.
        if (!m_rowEditor->busy())
            m_health->showAndRun();
    });
    other->addAction(tr("字段计算器"));
    other->addAction(tr("补丁计算器"));
    QMenu *convert = bar->addMenu(tr("数据库转换与生成"));
    connect(convert->addAction(tr("转换与生成")), &QAction::triggered, this,
        [this] { m_conversion->exec(); });
    convert->addAction(tr("数据库结构"));
    QMenu *settings = bar->addMenu(tr("设 置"));
    connect(settings->addAction(tr("软 件 设 置")), &QAction::triggered, this,
        [this] { m_settingsDialog->exec(); });
    connect(settings->addAction(tr("自定义中文")), &QAction::triggered, this,
        [this] { m_schemeEditor->exec(); });
    connect(settings->addAction(tr("初始化软件配置")), &QAction::triggered, this,
        &MainWindow::reinitialise);
    connect(bar->addAction(tr("锁定数据")), &QAction::triggered, this,
        [this] { m_frozenColumns->exec(); });

    QMenu *connection = bar->addMenu(tr("数据库连接切换"));
    // The group is exclusive, so checking one form unchecks the others. setConnectionChecked
    // relies on this and sets one action only.
    auto *group = new QActionGroup(connection);
    struct FormItem
    {
        const char *name;
        QString caption;
        StorageForm form;
    };
    const FormItem items[] = {{"B1", tr("Paradox     数据库"), StorageForm::Paradox},
        {"A1", tr("Access 数据库"), StorageForm::Access},
        {"S3", tr("SQLite  数据库"), StorageForm::Sqlite}};
    for (const FormItem &item : items) {
        QAction *action = connection->addAction(item.caption);
        action->setObjectName(QLatin1String(item.name));
        action->setCheckable(true);
        group->addAction(action);
        m_formActions[formIndex(item.form)] = action;
        // The form is captured by value because `item` refers to a local array that is gone when
        // the action is used.
        connect(action, &QAction::triggered, this, [this, form = item.form] {
            ErrorGuard::run([this, form] { switchStorageForm(form); });
        });
    }

    QMenu *contact = bar->addMenu(tr("联系作者"));
    connect(contact->addAction(tr("Bug提交")), &QAction::triggered, this,
        [] { SystemOpener::instance().open(QUrl(QStringLiteral("tencent://message/"))); });
    connect(contact->addAction(tr("QQ交流群")), &QAction::triggered, this,
        [] { SystemOpener::instance().open(QUrl(QStringLiteral("https://qun.qq.com/"))); });
    QAction *faq = bar->addAction(tr("常见问题解疑"));
    connect(faq, &QAction::triggered, this, [this] { m_faq->exec(); });
    bar->addAction(tr("接软件定制及功能扩展"));
}

// Panels 0, 2 and 4 hold fixed captions, and the panel after each holds its value: 1 the
// connection, 3 the backup state, 5 the countdown. Panel 6 has no caption and takes backup
// failures. Other methods write to m_status by these numbers.
void MainWindow::buildStatusBar()
{
    const QStringList fixed = {tr("数据库连接方式："), QString(), tr("备份状态："), QString(),
        tr("备份周期："), QString(), QString()};
    for (int i = 0; i < 7; ++i) {
        auto *panel = new QLabel(fixed[i], statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setAlignment(i == 6 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (i == 6) {
            // A long backup failure must not widen the window past the screen.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            // Room for the panel's caption or the longest value it shows ("SQLite数据库").
            const QFontMetrics metrics = panel->fontMetrics();
            // The minimum is the wider of the two texts plus two average characters. For a caption
            // of 90 pixels, a value of 80 and an average of 7, that is 90 + 14 = 104.
            panel->setMinimumWidth(std::max(metrics.horizontalAdvance(fixed[i]),
                                       metrics.horizontalAdvance(tr("SQLite数据库")))
                + 2 * metrics.averageCharWidth());
        }
        // Only panel 6 stretches, so the spare width goes to the message and not to the captions.
        statusBar()->addWidget(panel, i == 6 ? 1 : 0);
        m_status[i] = panel;
    }
    m_errorStatus = new QLabel(statusBar());
    m_errorStatus->setObjectName(QStringLiteral("ErrorStatus"));
    m_errorStatus->setStyleSheet(
        QStringLiteral("QLabel { color: #b00000; background: #fff0c0; font-weight: bold; "
                       "padding: 0 4px; }"));
    m_errorStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorStatus->hide();
    // The whole message is in its tool tip; the line never widens the window past the screen.
    m_errorStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With stretch 3 against panel 6's 1, the error line gets about three quarters of the spare
    // width while it is shown.
    statusBar()->addWidget(m_errorStatus, 3);
}

// Show events come again when a hidden window returns, so m_shown limits the startup work to the
// first one. The guard keeps an error in that work from leaving the event handler.
void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Once framed, the title bar's real height is known: fit again with it.
        QTimer::singleShot(0, this, &MainWindow::fitOnScreen);
        ErrorGuard::run([this] { firstShow(); });
    }
}

// Compares versions, fills in the server folder and runs the first load. The --check-load start
// depends on this finishing inside the show event.
void MainWindow::firstShow()
{
    m_shown = true;
    const QString version = ProgramVersion();
    // -1 warns that the program is older than its settings, 1 fills in the settings without
    // asking, and 2 only advises the user to do so. Other results need no action.
    switch (CompareVersions(version, m_store.readText(Setting::version))) {
    case -1:
        Prompt::instance().message(
            this, tr("提示"), tr("当前版本较低，某些功能可能无法使用！"), Prompt::Icon::Warning);
        break;
    case 1:
        InitialiseSettings(m_store, version, m_state.backupBeforeImport);
        break;
    case 2:
        Prompt::instance().message(this, tr("提示"),
            tr("当前配置文件版本号较低，建议初始化以获得更多功能！"), Prompt::Icon::Warning);
        break;
    default:
        break;
    }
    setWindowTitle(tr("Tarnel数据库编辑器 V%1 内部版").arg(version));
    // A directory given at the start wins over the stored one. LinK_DB later stores whatever the
    // box holds, so it also becomes the directory for the next start.
    const QString stored = m_serverOverride.isEmpty() ? m_store.readText(Setting::serverDirectory)
                                                      : m_serverOverride;
    if (!stored.trimmed().isEmpty())
        m_folder->setText(stored);
    // Set after the folder text and before the load. If it were set earlier, the text change would
    // already load the tables and the call below would load them a second time.
    m_state.startupComplete = true;
    LinK_DB();
}

void MainWindow::serverDirectoryChanged()
{
    // Changes made before startup is complete are ignored, because firstShow loads once by itself.
    if (m_state.startupComplete)
        ErrorGuard::run([this] { LinK_DB(); });
}

// Loads the tables for the folder in the box, and is the one path for a first start, a new folder
// and a new storage form. On success the order is views, cell editors, category filter, each
// working on the tables just opened. An error leaves before the folder is stored.
void MainWindow::LinK_DB()
{
    // Nothing is loaded under a renumbering that is walking the rows.
    if (m_rowEditor && m_rowEditor->busy())
        return;
    const QString serverDir = m_folder->text();
    // The drop lists shown are this load's server's, whatever the load gives.
    m_dropList->reset(ServerPaths::serverRoot(serverDir));
    bool opened = false;
    try {
        opened = m_data.OpenDatabase(ServerPaths::databaseDirectory(serverDir));
    } catch (...) {
        // The pages say why they stay empty; the handler gets the error as before.
        updatePageNotes();
        throw;
    }
    updatePageNotes();
    // Reached whenever OpenDatabase did not throw, even if it returned false, so the folder is
    // remembered without its tables having opened.
    m_store.writeText(Setting::serverDirectory, serverDir);
    if (opened) {
        ApplyStoredViewSettings();
        m_dropDowns->attachAll();
        // The edit buttons take room of their own in the columns they came to.
        page(TableId::Items)->grid()->fitColumns(true);
    }
    // The ticked categories hold for the item table now shown, whichever form it came from.
    if (opened && !page(TableId::Items)->fieldSearchMode())
        m_itemPanel->FieldSeach();
}

// Runs on the data module's signal that its datasets changed. A table that is not open gives a
// null dataset, and the page is then unbound from the old one.
void MainWindow::bindPages()
{
    for (TableId table : allTables) {
        Dataset *dataset = m_data.currentDataset(table);
        page(table)->setDataset(dataset);
        if (dataset)
            connect(dataset, &Dataset::closedChanged, this, &MainWindow::updatePageNotes,
                Qt::UniqueConnection);
    }
    updatePageNotes();
    m_itemPanel->followDataset(m_data.currentDataset(TableId::Items));
}

void MainWindow::widenNameColumns()
{
    // Columns count from 0, so this is the second column for items and skills and the first for
    // monsters.
    page(TableId::Items)->grid()->setColumnWidth(1, 200);
    page(TableId::Monsters)->grid()->setColumnWidth(0, 200);
    page(TableId::Skills)->grid()->setColumnWidth(1, 200);
}

void MainWindow::setConnectionChecked(StorageForm form)
{
    // setChecked does not emit triggered, so showing the form here does not start a switch to it.
    m_formActions[formIndex(form)]->setChecked(true);
}

// Brings the pages and m_state in line with the store after each load that opened the tables:
// captions, frozen columns, side panels, then prompt and backup settings. The steps can run again
// on pages already set up.
void MainWindow::ApplyStoredViewSettings()
{
    for (TableId table : allTables) {
        // Only a box whose state changes runs its switch.
        const bool stored = m_store.readFlag(describe(table).chineseSetting);
        if (page(table)->isChinese() != stored)
            switchChinese(table, stored);
    }
    for (TableId table : allTables) {
        DataGrid *grid = page(table)->grid();
        const QString prefix = describe(table).gridPrefix;
        // The second argument chooses the side, true for left and false for right. With the flag
        // off, the grid's present setting is not touched.
        if (m_store.readFlag(Setting::frozenFlag(prefix, true)))
            grid->setLeftFrozenColumns(m_store.readInteger(Setting::frozenCount(prefix, true)));
        if (m_store.readFlag(Setting::frozenFlag(prefix, false)))
            grid->setRightFrozenColumns(m_store.readInteger(Setting::frozenCount(prefix, false)));
    }
    for (TableId table : allTables) {
        const bool shown = m_store.readFlag(describe(table).leftPanelSetting);
        if (page(table)->isSidePanelChecked() != shown) {
            // The items panel goes through its controller, which also restores the split and the
            // information mode. The other two pages need only be shown or hidden.
            if (table == TableId::Items)
                m_itemPanel->showItemPanel(shown);
            else
                page(table)->showSidePanel(shown);
        }
        page(table)->setRightBarChecked(m_store.readFlag(describe(table).rightPanelSetting));
    }
    m_state.promptMode = m_store.readInteger(Setting::promptMode);
    m_state.itemInfoMode = m_store.readInteger(Setting::itemInfoMode);
    // Only the off value is applied here. The settings dialog's signal handles a change in either
    // direction while the program runs.
    if (!m_store.readFlag(Setting::downKeyAppends)) {
        for (TableId table : allTables)
            page(table)->grid()->setAppendAllowed(false);
    }
    m_state.backupBeforeImport = m_store.readFlag(Setting::backupBeforeImport);
    // With automatic backup on, the schedule supplies the state and countdown texts through its
    // signals. Otherwise both panels are filled in here.
    if (m_store.readFlag(Setting::autoBackup)) {
        BF_ZX();
    } else {
        m_status[3]->setText(tr("手动备份"));
        m_status[5]->setText(BackupSchedule::countdownText(0));
    }
}

// Changes the stored form, reloads and tells the user. Choosing the form already stored only sets
// its check mark and does not reload.
void MainWindow::switchStorageForm(StorageForm form)
{
    if (ConnectionMode::read(m_store) == form) {
        setConnectionChecked(form);
        return;
    }
    // Store and state get the new form before the load, because OpenDatabase is handed the
    // directory and nothing about the form.
    ConnectionMode::write(m_store, form);
    m_state.connectionMode = form;
    // A failed load still ends with the notice, so the user learns which form was chosen.
    ErrorGuard::run([this] { LinK_DB(); });
    // Read again after the load, which can change the form, so the check mark shows the one in the
    // state and not simply the one clicked.
    if (m_state.connectionMode)
        setConnectionChecked(*m_state.connectionMode);
    ErrorGuard::run([this] { DBGridEhShowCN(); });
    // The order must match formIndex: Paradox gives 0 and so "BDE".
    static const char *const names[] = {"BDE", "Access", "SQLite"};
    Notify(tr("程序已切换至%"
              "1连接\r\n如需修改，请手动选择模式！\r\n如数据库文件不存在，将自定切换至Paradox数据库"
              "读取")
               .arg(QLatin1String(names[formIndex(form)])),
        m_store.readInteger(Setting::promptMode), 3);
}

// Cancel is the default answer, so a start without an installed prompt never deletes the settings.
// After an OK the stored settings are removed, the restart is marked, and closing the window does
// the rest in closeEvent.
void MainWindow::reinitialise()
{
    const auto answer = Prompt::instance().ask(this, tr("提示"),
        tr("程序即将初始化所有设置，是否初始化？\r\n初始化后将自动重启"), Prompt::Buttons::OkCancel,
        Prompt::Answer::Cancel);
    if (answer != Prompt::Answer::Ok)
        return;
    m_store.deleteKey();
    m_store.deleteWow64Twin();
    m_state.restartOnClose = true;
    close();
}

// The error handler for the whole program. Each error reaches the status line with its full
// message in the tool tip, and some kinds also open a box first, as ErrorRouting decides.
void MainWindow::handleError(const QString &message, ToolkitError::Kind kind)
{
    const ErrorRouting::Route route = ErrorRouting::route(message, kind);
    if (route.box) {
        Prompt::instance().message(this, tr("提示"), route.box->text, Prompt::Icon::Warning);
        // Only the stored form changes here. Nothing is loaded again, so the tables on show stay
        // as they are.
        if (route.box->switchToAccess)
            ConnectionMode::write(m_store, StorageForm::Access);
    }
    // After the box, so that closing it is not taken for the next action.
    m_errorStatus->setText(route.status);
    m_errorStatus->setToolTip(message);
    m_errorStatus->show();
}

// Refuses to close while the row editor is busy, since leaving then would stop a renumbering
// halfway. After that check the window does close: an edit that cannot be stored is reported, but
// it does not hold the window open.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_rowEditor->busy()) {
        event->ignore();
        return;
    }
    // An edit still open in a grid is written before the window goes.
    for (TableId table : allTables) {
        // Any state other than Browse means a row is still being edited or added, so it is posted.
        // Each table has its own guard, and one that fails does not keep the next from being
        // stored.
        if (Dataset *dataset = page(table)->dataset();
            dataset && dataset->state() != Dataset::State::Browse) {
            // The status bar goes with the window: a change that is not stored is told in a box.
            ErrorGuard::run([dataset] { dataset->post(); },
                [this, dataset](const QString &message, ToolkitError::Kind) {
                    Prompt::instance().message(this, tr("提示"),
                        tr("表 %1 的修改没有保存：\r\n%2").arg(dataset->tableName(), message),
                        Prompt::Icon::Warning);
                });
        }
    }
    // Started after the edits are written, so the new process finds them in the tables. mid(1)
    // drops the program's own name: "dbeditor --server DIR" passes on "--server DIR".
    if (m_state.restartOnClose)
        QProcess::startDetached(
            QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QMainWindow::closeEvent(event);
}
