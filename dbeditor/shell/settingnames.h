// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/tabledescriptor.h"

#include <QString>

/// The names of the editor's settings, as they stand in the store.
namespace Setting {
inline const QString version = QStringLiteral("Version");
inline const QString serverDirectory = QStringLiteral("版本路径");
inline const QString connectionMode = QStringLiteral("数据库连接模式");
inline const QString accessFileName = QStringLiteral("Access数据库名");
inline const QString sqliteFileName = QStringLiteral("Sqlite数据库名");
// The per-table flags are named by the tables' descriptor.
inline const QString itemsChinese = describe(TableId::Items).chineseSetting;
inline const QString monstersChinese = describe(TableId::Monsters).chineseSetting;
inline const QString skillsChinese = describe(TableId::Skills).chineseSetting;
inline const QString itemsLeftPanel = describe(TableId::Items).leftPanelSetting;
inline const QString monstersLeftPanel = describe(TableId::Monsters).leftPanelSetting;
inline const QString skillsLeftPanel = describe(TableId::Skills).leftPanelSetting;
inline const QString itemsRightPanel = describe(TableId::Items).rightPanelSetting;
inline const QString monstersRightPanel = describe(TableId::Monsters).rightPanelSetting;
inline const QString skillsRightPanel = describe(TableId::Skills).rightPanelSetting;
inline const QString categoryCount = QStringLiteral("分类号总数");
inline const QString autoBackup = QStringLiteral("是否开启自动备份");
inline const QString backupPeriod = QStringLiteral("自动备份周期(秒)");
/// How many periodic backups a new one leaves in place, the oldest going first; 0 (or missing)
/// keeps them all. Manual and before-operation backups are never removed.
inline const QString keptPeriodicBackups = QStringLiteral("自动备份保留份数");
inline const QString backupBeforeImport = QStringLiteral("导入时备份");
inline const QString promptMode = QStringLiteral("消息显示模式");
inline const QString itemInfoMode = QStringLiteral("物品信息显示模式");
/// The item side panel's width and the heights of its description and category parts,
/// "width,description,categories" in pixels.
inline const QString itemsPanelSizes = QStringLiteral("物品左面板尺寸");
inline const QString downKeyAppends = QStringLiteral("方向键追加行");
inline const QString exportClosesWindow = QStringLiteral("导出是否关闭导出窗口");
inline const QString exportPrefix = QStringLiteral("导出前置符");
inline const QString exportSuffix = QStringLiteral("导出后置符");
inline const QString exportOpensResult = QStringLiteral("导出后打开导出内容");
inline const QString captionSchemePath = QStringLiteral("字段中文存储路径");
inline const QString customSchemeNames = QStringLiteral("自定义中文分组名");
inline const QString customSchemeName = QStringLiteral("自定义中文名称");
inline const QString colourDropDown = QStringLiteral("是否可下拉选择颜色");
inline const QString stdModeDropDown = QStringLiteral("是否可下拉选择物品分类");
inline const QString anicountDropDown = QStringLiteral("是否可下拉选择触发号");
inline const QString needDropDown = QStringLiteral("是否可下拉设置特殊条件");
inline const QString versionListPaths = QStringLiteral("版本快速选择路径");
inline const QString versionListNames = QStringLiteral("版本快速选择版本名称");

/// The frozen-column settings of one grid: "<prefix>左侧是否锁定", "<prefix>左侧锁定数", ...
/// with the grid prefix of the table's descriptor ("物品表", "怪物表", "技能表").
inline QString frozenFlag(const QString &gridPrefix, bool left)
{
    // The prefix becomes part of the stored name: "物品表" with `left` false gives "物品表右侧是否锁定". A
    // prefix other than the three initialised ones leads to a name without a value, on which
    // `readFlag` throws once the store exists.
    return gridPrefix + (left ? QStringLiteral("左侧是否锁定") : QStringLiteral("右侧是否锁定"));
}
inline QString frozenCount(const QString &gridPrefix, bool left)
{
    // The integer beside the flag of the same grid and side; both start at 0.
    return gridPrefix + (left ? QStringLiteral("左侧锁定数") : QStringLiteral("右侧锁定数"));
}

/// The sub-key of the built-in caption scheme.
inline const QString builtInScheme = QStringLiteral("内置中文");
} // namespace Setting
