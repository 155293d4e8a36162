// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"
#include "shell/searchstate.h"

#include <QWidget>

#include <functional>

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

    TableId table() const { return m_table; }
    DataGrid *grid() const { return m_grid; }
    DbNavigator *navigator() const { return m_navigator; }
    /// The container on the left of the grid that later panels fill; hidden at start.
    QWidget *sidePanel() const { return m_sidePanel; }
    QCheckBox *chineseBox() const { return m_chinese; }
    QCheckBox *sidePanelBox() const { return m_sidePanelBox; }
    QCheckBox *rightBarBox() const { return m_rightBar; }
    bool fieldSearchMode() const;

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

    /// The items page's category steps of the search-mode switches: save and clear the ticked
    /// categories, or give them back; both run the category filter again.
    std::function<void()> saveAndClearCategories;
    std::function<void()> restoreCategories;

    // The search operations, also reachable from tests.
    /// The search box changed: in fuzzy mode the grid keeps the rows with a cell holding it.
    void searchTextChanged(const QString &text);
    /// A title click: in field search mode, chooses the field.
    void chooseSearchField(const QString &fieldName);
    /// "搜索": filters the table on the chosen field.
    void fieldSearch();
    /// "清空": clears the box and the table's filter.
    void clearSearch();
    void switchToFieldSearch();
    void switchToFuzzySearch();

Q_SIGNALS:
    /// The side-panel box was clicked by the user.
    void sidePanelToggled(bool shown);

private:
    void buildHeader(QWidget *header);
    void setSearchButtonsEnabled(bool enabled);
    void setBoxText(const QString &text);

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
    QLabel *m_note = nullptr;
    /// The read-only table's reason has been shown in a box once for this table.
    bool m_readOnlyTold = false;
};
