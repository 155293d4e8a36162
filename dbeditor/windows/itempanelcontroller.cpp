// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/itempanelcontroller.h"

#include "common/errorguard.h"
#include "data/dataset.h"
#include "presentation/datasetitemrow.h"
#include "presentation/itemdescription.h"
#include "shell/datamodule.h"
#include "shell/itemcategories.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "windows/categorynotebook.h"
#include "windows/iteminfopanel.h"
#include "windows/tablepage.h"

#include <QSplitter>
#include <QVBoxLayout>

// Builds the contents of the items page's side panel and ties its category ticks to the filter of
// the item table. A category click, a change of search mode or the show-all button ends in
// FieldSeach, which turns the ticks into filter text. Separately, rebuildItemInfo renders the
// current row into the description list, and the panel's sizes are written to the settings
// whenever one of the two splits is dragged. The search state's list of saved ticks is shared by
// reference with the owner, so it must outlive this object. Signal handlers run their work inside
// ErrorGuard, while the public methods let errors reach their caller.
ItemPanelController::ItemPanelController(TablePage &items, DataModule &data, SettingsStore &store,
    const EditorState &state, QList<bool> &savedCategories, QObject *parent)
    : QObject(parent)
    , m_items(items)
    , m_data(data)
    , m_store(store)
    , m_state(state)
    , m_savedCategories(savedCategories)
{
    // Description above, categories below, the split kept in the settings: a whole weapon
    // description and every category page fit at the window's first size.
    m_split = new QSplitter(Qt::Vertical);
    m_split->setObjectName(QStringLiteral("ItemPanelSplit"));
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(4);
    m_items.addToSidePanel(m_split);
    m_info = new ItemInfoPanel(m_split);
    auto *categoryPart = new QWidget(m_split);
    auto *categoryLayout = new QVBoxLayout(categoryPart);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    categoryLayout->setSpacing(0);
    m_categories = new CategoryNotebook(categoryPart);
    categoryLayout->addWidget(m_categories->createPageChooser(categoryPart));
    categoryLayout->addWidget(m_categories, 1);
    m_split->addWidget(m_info);
    m_split->addWidget(categoryPart);
    m_split->setStretchFactor(0, 1);
    connect(m_split, &QSplitter::splitterMoved, this, &ItemPanelController::storeSizes);
    connect(&m_items, &TablePage::sidePanelSplitMoved, this, &ItemPanelController::storeSizes);
    connect(m_categories, &CategoryNotebook::categoryClicked, this,
        [this] { ErrorGuard::run([this] { FieldSeach(); }); });
    connect(&m_items, &TablePage::showAllCategoriesClicked, this,
        &ItemPanelController::showAllCategories);
    // Field search parks the ticked categories in the search state; fuzzy search gives them back.
    connect(&m_items, &TablePage::fieldSearchEntered, this, [this] {
        m_categories->setEnabled(false);
        m_items.setShowAllEnabled(false);
        // The ticks are copied out before they are cleared. In the other order the saved list
        // would hold the cleared state, and fuzzy search would have nothing to give back.
        m_savedCategories = m_categories->checkedStates();
        m_categories->setCheckedStates({});
        ErrorGuard::run([this] { FieldSeach(); });
    });
    connect(&m_items, &TablePage::fuzzySearchEntered, this, [this] {
        m_categories->setEnabled(true);
        m_items.setShowAllEnabled(true);
        // The ticks return before the filter is rebuilt, because FieldSeach reads them from the
        // notebook.
        m_categories->setCheckedStates(m_savedCategories);
        ErrorGuard::run([this] { FieldSeach(); });
    });
    connect(&m_items, &TablePage::sidePanelToggled, this,
        [this](bool shown) { ErrorGuard::run([this, shown] { showItemPanel(shown); }); });
}

ItemPanelController::Sizes ItemPanelController::defaultSizes() const
{
    // A weapon's description (20 lines of about 18 characters) whole, and every category page
    // with its captions, measured in the fonts the system gives.
    const QSize description = m_info->sizeForLines(20, 18);
    const QSize categories = m_split->widget(1)->sizeHint();
    // The two parts lie one above the other, so the wider one sets the width while their heights
    // stay separate.
    return {std::max(description.width(), categories.width()), description.height(),
        categories.height()};
}

QSize ItemPanelController::preferredSize() const
{
    const Sizes panel = defaultSizes();
    return {panel.width, panel.description + m_split->handleWidth() + panel.categories};
}

void ItemPanelController::restoreSizes()
{
    const Sizes fallback = defaultSizes();
    // The order is width, description height, category height, the same order in which storeSizes
    // writes them.
    QList<int> sizes = {fallback.width, fallback.description, fallback.categories};
    const QStringList stored = m_store.readText(Setting::itemsPanelSizes).split(QLatin1Char(','));
    if (stored.size() == 3) {
        QList<int> read;
        for (const QString &part : stored) {
            bool ok = false;
            const int size = part.trimmed().toInt(&ok);
            // Sizes from 1 to 9999 are accepted. A rejected part is skipped and leaves fewer than
            // three values, so "300,0,250" falls back to the defaults as a whole instead of mixing
            // stored and default sizes.
            if (ok && size > 0 && size < 10000)
                read << size;
        }
        if (read.size() == 3)
            sizes = read;
    }
    // The splitter shares its height by these weights; a side panel stored wider than this
    // screen allows leaves the grid a third of the window.
    m_split->setSizes({sizes[1], sizes[2]});
    const int width = m_items.window()->width();
    // In a window 900 wide, a stored width of 700 is cut to 600 and the grid gets max(300, 300) =
    // 300. A stored width of 250 stays, and the grid gets 650.
    const int side = std::min(sizes[0], width * 2 / 3);
    m_items.setSidePanelSplit(side, std::max(width - side, width / 3));
}

void ItemPanelController::storeSizes()
{
    const QList<int> parts = m_split->sizes();
    // With the panel hidden its sizes say nothing about the user's choice, so the stored ones are
    // left alone.
    if (parts.size() != 2 || !m_items.isSidePanelVisible())
        return;
    m_store.writeText(Setting::itemsPanelSizes,
        QStringLiteral("%1,%2,%3").arg(m_items.sidePanelWidth()).arg(parts[0]).arg(parts[1]));
}

// The view follows `mode`, but rebuildItemInfo tests m_state.itemInfoMode. The state must already
// hold 0 when this is called with 0, or the list is left empty.
void ItemPanelController::setItemInfoMode(int mode)
{
    m_info->setMode(mode, m_data.currentDataset(TableId::Items));
    if (mode == 0)
        rebuildItemInfo();
}

void ItemPanelController::followDataset(Dataset *items)
{
    m_info->followDataset(items);
}

void ItemPanelController::rebuildItemInfo()
{
    // Cleared first, so that each early return below leaves an empty list and not the previous
    // item's description.
    m_info->setLines({});
    Dataset *items = m_items.dataset();
    if (m_state.itemInfoMode != 0 || !items || items->recordCount() == 0)
        return;
    // A new row nobody typed into yet has nothing to describe.
    if (items->isPendingRow(items->recNo() - 1) && !items->isModified())
        return;
    const DatasetItemRow row(*items);
    ItemDescription description(row);
    try {
        description.RenderItemDescription(ItemDescription::stdModeOf(row));
    } catch (...) {
        // The lines before the failing field stay, as the rebuild stops there.
        m_info->setLines(description.lines());
        // Passed on after the partial lines are shown, so the caller's guard still reports the
        // error.
        throw;
    }
    m_info->setLines(description.lines());
}

void ItemPanelController::showItemPanel(bool shown)
{
    m_items.showSidePanel(shown);
    if (shown)
        restoreSizes();
    m_store.writeFlag(Setting::itemsLeftPanel, shown);
    // The mode is read from the store and not from m_state, because ApplyStoredViewSettings calls
    // this before it has refreshed m_state.itemInfoMode.
    if (shown)
        m_info->setMode(
            m_store.readInteger(Setting::itemInfoMode), m_data.currentDataset(TableId::Items));
}

void ItemPanelController::FieldSeach()
{
    const QString text = ItemCategories::filterText(m_categories->checkedStates());
    Dataset *items = m_data.currentDataset(TableId::Items);
    if (!items)
        return;
    // The text is set before filtering is switched. An empty text switches filtering off, so the
    // whole table shows again.
    items->setFilter(text);
    items->setFiltered(!text.isEmpty());
}

void ItemPanelController::showAllCategories()
{
    // The search text is set aside while the filter is rebuilt. The guard around FieldSeach keeps
    // an error from skipping the line that puts it back.
    const QString remembered = m_items.searchText();
    m_items.setSearchText(QString());
    m_categories->setCheckedStates({});
    ErrorGuard::run([this] { FieldSeach(); });
    m_items.setSearchText(remembered);
}
