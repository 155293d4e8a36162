// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchangetable.h"

#include <QCoreApplication>

namespace ExchangeTables {

// Maps each import or export table to its translated label and its name field's position, and
// finds a table by its stored name, without shared state.
QString label(ExchangeTable table)
{
    switch (table) {
    case ExchangeTable::Items:
        return QCoreApplication::translate("ExchangeTables", "物品");
    case ExchangeTable::Monsters:
        return QCoreApplication::translate("ExchangeTables", "怪物");
    case ExchangeTable::Skills:
        break;
    }
    // Skills leaves the switch to get here, so the function has a return on every path.
    return QCoreApplication::translate("ExchangeTables", "技能");
}

int nameFieldIndex(ExchangeTable table)
{
    return table == ExchangeTable::Monsters ? 0 : 1;
}

std::optional<ExchangeTable> fromTableName(const QString &tableName)
{
    // Whole names are compared: "stditems" gives Items, while "StdItems2" or an empty name gives
    // nullopt.
    const std::pair<const char *, ExchangeTable> names[] = {{"StdItems", ExchangeTable::Items},
        {"Monster", ExchangeTable::Monsters}, {"Magic", ExchangeTable::Skills}};
    for (const auto &[name, table] : names) {
        if (tableName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return table;
    }
    return std::nullopt;
}

} // namespace ExchangeTables
