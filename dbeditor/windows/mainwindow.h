// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/databasebackup.h"
#include "shell/datamodule.h"
#include "shell/editorstate.h"
#include "shell/searchstate.h"
#include "shell/settingsstore.h"
#include "common/toolkiterror.h"

#include <QMainWindow>

#include <array>

class BackupSchedule;
class CategoryNotebook;
class ConversionDialog;
class DropDownEditors;
class DropListPanel;
class FaqWindow;
class FrozenColumnsDialog;
class BackupDialog;
class HealthDialog;
class SettingsDialog;
class ExportDialog;
class FaqWindow;
class ImportDialog;
class ItemInfoPanel;
class SchemeEditor;
class FolderEdit;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class RowEditor;
class QTabWidget;
class TablePage;
class VersionDialog;

/// The editor's main window (`TForm1`): the server directory, one page per table, the status
/// bar and the menu. It wires the pages to the data module and holds the process-wide state.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    /// `serverOverride`, when not empty, is put into the folder box at the first show instead
    /// of the stored server directory.
    explicit MainWindow(const QString &serverOverride = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    /// The database load: opens the tables of the folder box's server directory.
    void LinK_DB();
    /// Brings the window into the stored state after a successful open.
    void ApplyStoredViewSettings();
    /// A storage-form item of the menu (`B1`, `A1`, `S3`).
    void switchStorageForm(StorageForm form);
    /// "初始化软件配置": asks, wipes the store and restarts.
    void reinitialise();
    /// A "切换至中文" box of `table` clicked: captions from the applied scheme, or field names.
    void switchChinese(TableId table, bool on);
    /// Re-titles the item columns for the StdMode of the current item row.
    void DBGridEhShowCN();
    /// `ApplyCaptions`: the scheme's row `valueName` on the grid of `table`.
    void ApplyCaptions(TableId table, const QString &valueName);
    /// Puts the category filter of the ticked categories on the current item table.
    void FieldSeach();
    /// "分类全显": unticks every category, keeping the grid's search.
    void showAllCategories();
    CategoryNotebook *categories() const { return m_categories; }
    SchemeEditor *schemeEditor() const { return m_schemeEditor; }
    ConversionDialog *conversionDialog() const { return m_conversion; }
    ItemInfoPanel *itemInfo() const { return m_itemInfo; }
    /// The import dialog (`TForm3`) and the export dialog (`TForm4`).
    ImportDialog *importDialog() const { return m_importDialog; }
    ExportDialog *exportDialog() const { return m_exportDialog; }
    /// Rebuilds the item information for the current item row (text mode only).
    void rebuildItemInfo();
    /// `KZL1`: shows or hides the item side panel, in the stored information mode.
    void showItemPanel(bool shown);
    /// `AutoBack`: one backup of the database of the last successful load into a new folder
    /// "Back/<prefix><time stamp>" of its database directory. Callers that are about to change
    /// data stop when it failed.
    Outcome<BackupFolder> AutoBack(const QString &prefix);
    /// `BF_ZX`: starts or stops the periodic backup from the stored settings.
    void BF_ZX();
    /// "手动备份": a backup with the prefix "手动_", and a notice of how it went.
    void manualBackup();
    /// "自动备份": turns the stored switch over and follows it.
    void toggleAutoBackup();
    /// The item side panel's view: 0 the description lines, 1 the record view.
    void setItemInfoMode(int mode);
    BackupSchedule *backupSchedule() const { return m_backups; }
    SettingsDialog *settingsDialog() const { return m_settingsDialog; }
    FrozenColumnsDialog *frozenColumnsDialog() const { return m_frozenColumns; }
    DropDownEditors *dropDownEditors() const { return m_dropDowns; }
    QAction *autoBackupAction() const { return m_autoBackupAction; }

    /// A monster row clicked: its drop list into the monsters page's side panel.
    void loadDropList();
    /// "加载数据库": asks a running server of the server root to reload the current page's table.
    void reloadServerTable();
    DropListPanel *dropList() const { return m_dropList; }
    VersionDialog *versionDialog() const { return m_versions; }
    /// "数据检查": the health check of the open tables and the drop lists.
    HealthDialog *healthDialog() const { return m_health; }
    BackupDialog *backupDialog() const { return m_backupDialog; }
    /// The application-wide error handler: explains the three engine conditions in a box, and
    /// shows every error in the status bar until the user's next action.
    void handleError(const QString &message, ToolkitError::Kind kind);
    /// The status bar's line for the last error; empty when none is shown.
    QString errorStatus() const;

    TablePage *page(TableId table) const { return m_pages[int(table)]; }
    QTabWidget *tabs() const { return m_tabs; }
    /// Item sorting, row menus, undo and redo.
    RowEditor *rowEditor() const { return m_rowEditor; }
    FolderEdit *folderBox() const { return m_folder; }
    QLabel *statusPanel(int index) const { return m_status[index]; }
    EditorState &state() { return m_state; }
    SearchState &searchState() { return m_search; }
    DataModule &dataModule() { return m_data; }
    SettingsStore &settings() { return m_store; }
    /// Runs what the first show runs (also called by showEvent once).
    void firstShow();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopPanel(QWidget *top);
    void buildMenu();
    void buildStatusBar();
    void bindPages();
    void widenNameColumns();
    void setConnectionChecked(StorageForm form);
    void serverDirectoryChanged();
    void buildCategories();
    void buildDialogs();
    void periodicBackup();
    void buildServerTools();
    void buildExchangeDialogs();
    /// Each page's note: why its table is not open, or why it cannot be changed.
    void updatePageNotes();
    /// The item side panel's width and the heights of its description and category parts.
    struct ItemPanelSizes
    {
        int width = 0;
        int description = 0;
        int categories = 0;
    };
    ItemPanelSizes defaultItemPanelSizes() const;
    /// The first size: the item side panel whole beside the grid, from the fonts' metrics.
    QSize preferredSize();
    /// Keeps the window with its frame inside the free area of its screen.
    void fitOnScreen();
    void restoreItemPanelSizes();
    void storeItemPanelSizes();

    SettingsStore m_store;
    EditorState m_state;
    SearchState m_search;
    DataModule m_data;
    QString m_serverOverride;
    bool m_shown = false;

    FolderEdit *m_folder = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<TablePage *, 3> m_pages{};
    std::array<QLabel *, 7> m_status{};
    std::array<QAction *, 3> m_formActions{};
    FaqWindow *m_faq = nullptr;
    CategoryNotebook *m_categories = nullptr;
    SchemeEditor *m_schemeEditor = nullptr;
    ConversionDialog *m_conversion = nullptr;
    ItemInfoPanel *m_itemInfo = nullptr;
    DropDownEditors *m_dropDowns = nullptr;
    ImportDialog *m_importDialog = nullptr;
    ExportDialog *m_exportDialog = nullptr;
    QPushButton *m_showAll = nullptr;
    BackupSchedule *m_backups = nullptr;
    QAction *m_autoBackupAction = nullptr;
    SettingsDialog *m_settingsDialog = nullptr;
    FrozenColumnsDialog *m_frozenColumns = nullptr;
    /// Status panel 6 shows why the last periodic backup failed.
    bool m_backupFailureShown = false;
    DropListPanel *m_dropList = nullptr;
    VersionDialog *m_versions = nullptr;
    HealthDialog *m_health = nullptr;
    BackupDialog *m_backupDialog = nullptr;
    /// The last error, in the warning colour, until the next key press or click.
    QLabel *m_errorStatus = nullptr;
    QSplitter *m_itemPanelSplit = nullptr;
    QMenu *m_editMenu = nullptr;
    RowEditor *m_rowEditor = nullptr;
};
