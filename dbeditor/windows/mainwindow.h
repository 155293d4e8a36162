// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/datamodule.h"
#include "shell/editorstate.h"
#include "shell/searchstate.h"
#include "shell/settingsstore.h"
#include "common/toolkiterror.h"

#include <QMainWindow>

#include <array>

class CategoryNotebook;
class DropDownEditors;
class FaqWindow;
class ItemInfoPanel;
class SchemeEditor;
class FolderEdit;
class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class TablePage;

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
    ItemInfoPanel *itemInfo() const { return m_itemInfo; }
    /// Rebuilds the item information for the current item row (text mode only).
    void rebuildItemInfo();
    /// `KZL1`: shows or hides the item side panel, in the stored information mode.
    void showItemPanel(bool shown);
    /// The application-wide error handler: explains the three engine conditions, drops the rest.
    void handleError(const QString &message, ToolkitError::Kind kind);

    TablePage *page(TableId table) const { return m_pages[int(table)]; }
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
    ItemInfoPanel *m_itemInfo = nullptr;
    DropDownEditors *m_dropDowns = nullptr;
    QPushButton *m_showAll = nullptr;
};
