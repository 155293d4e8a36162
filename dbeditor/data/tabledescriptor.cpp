// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/tabledescriptor.h"

#include <array>

namespace {

const std::array<TableDescriptor, 3> &descriptors()
{
    static const std::array<TableDescriptor, 3> tables = {{
        {TableId::Items, QStringLiteral("StdItems"), QStringLiteral("物品"), 1,
            QStringLiteral("物品"), QStringLiteral("物品表"), QStringLiteral("是否开启物品中文"),
            QStringLiteral("物品左面板是否显示"), QStringLiteral("物品右面板是否显示")},
        {TableId::Monsters, QStringLiteral("Monster"), QStringLiteral("怪物"), 0,
            QStringLiteral("怪物"), QStringLiteral("怪物表"), QStringLiteral("是否开启怪物中文"),
            QStringLiteral("怪物左面板是否显示"), QStringLiteral("怪物右面板是否显示")},
        {TableId::Skills, QStringLiteral("Magic"), QStringLiteral("技能"), 1,
            QStringLiteral("技能"), QStringLiteral("技能表"), QStringLiteral("是否开启技能中文"),
            QStringLiteral("技能左面板是否显示"), QStringLiteral("技能右面板是否显示")},
    }};
    return tables;
}

} // namespace

const TableDescriptor &describe(TableId table)
{
    const auto index = static_cast<std::size_t>(table);
    Q_ASSERT(index < descriptors().size());
    return descriptors()[index];
}

std::optional<TableId> tableNamed(const QString &tableName)
{
    for (const TableDescriptor &table : descriptors()) {
        if (tableName.compare(table.tableName, Qt::CaseInsensitive) == 0)
            return table.id;
    }
    return std::nullopt;
}
