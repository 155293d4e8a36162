// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"
#include "shell/searchstate.h"

#include <QWidget>

class DataGrid;
class Dataset;
class DbNavigator;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;

/// One table's page of the main window: header row with the caption and side-panel boxes, the
/// search group, the side panel, the grid and its navigator.
class TablePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TablePage)
public:
    /// `search` is this page's remembered search state; it outlives the page's datasets.
    TablePage(TableId table, SearchState::Page &search, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    bool fieldSearchMode() const;

    /// "切换至中文" as the box shows it; setting it raises no `chineseToggled`.
    bool isChinese() const;
    void setChinese(bool on);
    /// The side-panel box's state.
    bool isSidePanelChecked() const;
    /// As a click on an unticked side-panel box does; nothing when it is ticked.
    void openSidePanel();
    void setRightBarChecked(bool checked);

    /// Puts `panel` into the container on the left of the grid (hidden at start).
    void addToSidePanel(QWidget *panel);
    /// The side panel's width, and whether it is shown.
    int sidePanelWidth() const;
    bool isSidePanelVisible() const;
    /// Shares the split between side panel and grid.
    void setSidePanelSplit(int side, int grid);
    /// The size the split of side panel and grid asks for.
    QSize splitSizeHint() const;

    /// The items page's "分类全显" button, enabled while categories can be ticked.
    void setShowAllEnabled(bool enabled);
    /// The search box's text; setting it runs the fuzzy search as typing does.
    QString searchText() const;
    void setSearchText(const QString &text);
    /// The items page's sort button: disabled with the caption of the work that waits, or
    /// back as "物品排序".
    void showSortWaiting(const QString &caption);
    void showSortReady();
    /// Makes the sort button wide enough for each of `captions`.
    void fitSortButton(const QStringList &captions);

    /// Binds grid and navigator to `dataset` (null unbinds) and applies the grid's search again.
    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return m_dataset; }

    /// Shows or hides the side panel.
    void showSidePanel(bool shown);
    /// Makes stored row `index` (0-based, file order) the grid's current row, writing or
    /// dropping an open edit first as a move in the grid does. False when no table is bound,
    /// it has no such row or the filter or search hides it.
    bool showStoredRow(qsizetype index);

    /// The page's own status line above the grid: why the table is not open, or why it cannot
    /// be changed. Empty hides it. `warning` draws it in the warning colour.
    void setNote(const QString &text, bool warning);
    QString note() const;

    // The search operations the controls run.
    /// The search box changed: in fuzzy mode the grid keeps the rows with a cell holding it.
    void searchTextChanged(const QString &text);
    /// A title click: in field search mode, chooses the field.
    void chooseSearchField(const QString &fieldName);
    /// "搜索": filters the table on the chosen field.
    void fieldSearch();

Q_SIGNALS:
    /// The side-panel box was clicked by the user.
    void sidePanelToggled(bool shown);
    /// The "切换至中文" box was clicked by the user.
    void chineseToggled(bool on);
    /// The split between side panel and grid was moved by the user.
    void sidePanelSplitMoved();
    /// The items page's "分类全显" and "物品排序" buttons were clicked.
    void showAllCategoriesClicked();
    void sortItemsClicked();
    /// The search-mode switches, before the box takes the mode's text: field search is entered
    /// (the items page parks its ticked categories) or fuzzy search is (it gives them back).
    void fieldSearchEntered();
    void fuzzySearchEntered();

private:
    /// "清空": clears the box and the table's filter.
    void clearSearch();
    void switchToFieldSearch();
    void switchToFuzzySearch();
    void buildHeader(QWidget *header);
    void setSearchButtonsEnabled(bool enabled);

    TableId m_table;
    SearchState::Page &m_search;
    Dataset *m_dataset = nullptr;
    DataGrid *m_grid = nullptr;
    DbNavigator *m_navigator = nullptr;
    QWidget *m_sidePanel = nullptr;
    QSplitter *m_splitter = nullptr;
    QCheckBox *m_chinese = nullptr;
    QCheckBox *m_sidePanelBox = nullptr;
    QCheckBox *m_rightBar = nullptr;
    QGroupBox *m_searchGroup = nullptr;
    QRadioButton *m_fuzzy = nullptr;
    QRadioButton *m_field = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_customButton = nullptr;
    QPushButton *m_showAll = nullptr;
    QPushButton *m_sort = nullptr;
    QLabel *m_note = nullptr;
    /// The read-only table's reason has been shown in a box once for this table.
    bool m_readOnlyTold = false;
};
