// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/// The table an import or export works on, as the dialogs' radio buttons choose it.
enum class ExchangeTable { Items = 0, Monsters = 1, Skills = 2 };

namespace ExchangeTables {

/// "物品", "怪物" or "技能": the word the file names and notices are built from.
QString label(ExchangeTable table);

/// The position of the name field in the standard layouts (`Name` of items and monsters,
/// `MagName` of skills): the second field for items and skills, the first for monsters.
int nameFieldIndex(ExchangeTable table);

/// The table stored under `tableName` ("StdItems", "Monster", "Magic"; any letter case).
std::optional<ExchangeTable> fromTableName(const QString &tableName);

} // namespace ExchangeTables
