// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "shell/databasebackup.h"
#include "shell/datamodule.h"
#include "shell/editorstate.h"
#include "shell/searchstate.h"
#include "shell/settingsstore.h"

#include <QMainWindow>

#include <array>

class BackupDialog;
class BackupSchedule;
class ConversionDialog;
class DropDownEditors;
class DropListPanel;
class ExportDialog;
class FaqWindow;
class FolderEdit;
class FrozenColumnsDialog;
class HealthDialog;
class ImportDialog;
class ItemPanelController;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class RowEditor;
class SchemeEditor;
class SettingsDialog;
class TablePage;
class VersionDialog;
struct HealthHost;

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
    /// Re-titles the item columns for the StdMode of the current item row.
    void DBGridEhShowCN();
    /// "初始化软件配置": asks, wipes the store and restarts.
    void reinitialise();
    /// `AutoBack`: one backup of the database of the last successful load into a new folder
    /// "Back/<prefix><time stamp>" of its database directory. Callers that are about to change
    /// data stop when it failed.
    Outcome<BackupFolder> AutoBack(const QString &prefix);
    /// `BF_ZX`: starts or stops the periodic backup from the stored settings.
    void BF_ZX();
    /// "手动备份": a backup with the prefix "手动_", and a notice of how it went.
    void manualBackup();
    /// The application-wide error handler: explains the three engine conditions in a box, and
    /// shows every error in the status bar until the user's next action.
    void handleError(const QString &message, ToolkitError::Kind kind);
    /// The status bar's line for the last error; empty when none is shown.
    QString errorStatus() const;

    BackupSchedule *backupSchedule() const { return m_backups; }
    EditorState &state() { return m_state; }
    DataModule &dataModule() { return m_data; }
    SettingsStore &settings() { return m_store; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TablePage *page(TableId table) const { return m_pages[int(table)]; }
    /// Runs what the first show runs (called by showEvent once).
    void firstShow();
    /// Brings the window into the stored state after a successful open.
    void ApplyStoredViewSettings();
    /// A storage-form item of the menu (`B1`, `A1`, `S3`).
    void switchStorageForm(StorageForm form);
    /// A "切换至中文" box of `table` clicked: captions from the applied scheme, or field names.
    void switchChinese(TableId table, bool on);
    /// `ApplyCaptions`: the scheme's row `valueName` on the grid of `table`.
    void ApplyCaptions(TableId table, const QString &valueName);
    /// "自动备份": turns the stored switch over and follows it.
    void toggleAutoBackup();
    /// A monster row clicked: its drop list into the monsters page's side panel.
    void loadDropList();
    /// "加载数据库": asks a running server of the server root to reload the current page's table.
    void reloadServerTable();
    void buildTopPanel(QWidget *top);
    void buildMenu();
    void buildStatusBar();
    void bindPages();
    void widenNameColumns();
    void setConnectionChecked(StorageForm form);
    void serverDirectoryChanged();
    void buildRowEditor();
    void buildDialogs();
    void periodicBackup();
    void buildServerTools();
    void buildExchangeDialogs();
    /// What the data check window takes: the pages and the drop-list panel.
    HealthHost healthHost();
    /// Each page's note: why its table is not open, or why it cannot be changed.
    void updatePageNotes();
    /// The first size: the item side panel whole beside the grid, from the fonts' metrics.
    QSize preferredSize();
    /// Keeps the window with its frame inside the free area of its screen.
    void fitOnScreen();

    SettingsStore m_store;
    EditorState m_state;
    SearchState m_search;
    DataModule m_data;
    QString m_serverOverride;
    bool m_shown = false;

    FolderEdit *m_folder = nullptr;
    QPushButton *m_versionButton = nullptr;
    QPushButton *m_reloadButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QTabWidget *m_tabs = nullptr;
    std::array<TablePage *, 3> m_pages {};
    std::array<QLabel *, 7> m_status {};
    std::array<QAction *, 3> m_formActions {};
    FaqWindow *m_faq = nullptr;
    ItemPanelController *m_itemPanel = nullptr;
    SchemeEditor *m_schemeEditor = nullptr;
    ConversionDialog *m_conversion = nullptr;
    DropDownEditors *m_dropDowns = nullptr;
    ImportDialog *m_importDialog = nullptr;
    ExportDialog *m_exportDialog = nullptr;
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
    QMenu *m_editMenu = nullptr;
    RowEditor *m_rowEditor = nullptr;
};
