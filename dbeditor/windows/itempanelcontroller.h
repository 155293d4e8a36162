// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"

#include <QList>
#include <QObject>
#include <QSize>

class CategoryNotebook;
class DataModule;
class Dataset;
class ItemInfoPanel;
class QSplitter;
class SettingsStore;
class TablePage;

/// The items page's side panel (`KZL1`): the item's description or record view above, the
/// category filters below, and the split between them and the grid kept in the settings.
class ItemPanelController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemPanelController)
public:
    /// Fills the side panel of `items`. `savedCategories` holds the ticked categories while
    /// field search has put them aside.
    ItemPanelController(TablePage &items, DataModule &data, SettingsStore &store,
        const EditorState &state, QList<bool> &savedCategories, QObject *parent = nullptr);

    /// Puts the category filter of the ticked categories on the current item table.
    void FieldSeach();
    /// Rebuilds the item information for the current item row (text mode only).
    void rebuildItemInfo();
    /// `KZL1`: shows or hides the panel, in the stored information mode.
    void showItemPanel(bool shown);
    /// The panel's view: 0 the description lines, 1 the record view.
    void setItemInfoMode(int mode);
    /// The record view, when shown, follows the item table the page now shows.
    void followDataset(Dataset *items);
    /// The panel's width and height with a whole weapon description and every category page,
    /// measured in the fonts the system gives.
    QSize preferredSize() const;
    /// Gives the panel and its two parts their stored sizes, the defaults when none are stored.
    void restoreSizes();

private:
    /// "分类全显": unticks every category, keeping the grid's search.
    void showAllCategories();
    /// The panel's width and the heights of its description and category parts.
    struct Sizes
    {
        int width = 0;
        int description = 0;
        int categories = 0;
    };
    Sizes defaultSizes() const;
    void storeSizes();

    TablePage &m_items;
    DataModule &m_data;
    SettingsStore &m_store;
    const EditorState &m_state;
    QList<bool> &m_savedCategories;
    QSplitter *m_split = nullptr;
    ItemInfoPanel *m_info = nullptr;
    CategoryNotebook *m_categories = nullptr;
};
