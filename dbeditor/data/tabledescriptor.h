// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/// The three tables, numbered as the main window's pages and the dialogs' table choices.
enum class TableId { Items = 0, Monsters = 1, Skills = 2 };

/// What the editor knows of a table by its identity alone. The names and keys stand in users'
/// databases and settings files: they are read back as written and must never change.
struct TableDescriptor
{
    TableId id;
    /// The stored name: "StdItems", "Monster", "Magic".
    QString tableName;
    /// "物品", "怪物" or "技能": the word the file names and notices are built from.
    QString label;
    /// The position of the name field in the standard layouts (`Name` of items and monsters,
    /// `MagName` of skills): the second field for items and skills, the first for monsters.
    int nameFieldIndex;
    /// The table's row in a caption scheme: "物品", "怪物", "技能".
    QString captionRow;
    /// The prefix of the grid's frozen-column settings: "物品表", "怪物表", "技能表".
    QString gridPrefix;
    /// The setting whether the grid shows Chinese captions ("是否开启物品中文").
    QString chineseSetting;
    /// The settings whether the page's left panel and right bar show ("物品左面板是否显示",
    /// "物品右面板是否显示").
    QString leftPanelSetting;
    QString rightPanelSetting;
};

/// The tables in page order.
inline constexpr TableId allTables[] = {TableId::Items, TableId::Monsters, TableId::Skills};

const TableDescriptor &describe(TableId table);

/// The table stored under `tableName` (any letter case).
std::optional<TableId> tableNamed(const QString &tableName);
