// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/exchangetable.h"

#include <QString>
#include <QStringList>

/// The list of values an import could not store, one line per value, saved as a GBK text file.
namespace ImportErrorList {

/// One line: "物品名称：" and the item's name (the second value), "怪物名称：" and the first
/// value, or "技能名称：" and the second value; then "  字段名称:", the field's name, " 失败内容："
/// (for skills "  技能内容：" when the line has no more values than the table has fields) and the
/// value.
QString line(ExchangeTable table, const QStringList &values, int fieldCount,
    const QString &fieldName, const QString &value);

/// "物品导入错误信息.txt", "怪物导入错误信息.txt" or "技能导入错误信息.txt".
QString fileName(ExchangeTable table);

/// Writes `lines` whole to `path` (GBK, CR LF after every line), replacing an earlier file. A
/// character without a GBK form is written as its code, "[U+1F600]". Throws ToolkitError
/// naming the file when it cannot be written.
void save(const QString &path, const QStringList &lines);

} // namespace ImportErrorList
