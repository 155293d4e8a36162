// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/tabledescriptor.h"

#include <QString>
#include <QStringList>

/// The list of values an import could not store, one line per value, saved as a GBK text file.
namespace ImportErrorList {

/// One line: "物品名称：" and the item's name (the second value), "怪物名称：" and the first
/// value, or "技能名称：" and the second value; then "  字段名称:", the field's name, " 失败内容："
/// (for skills "  技能内容：" when the line has no more values than the table has fields) and the
/// value. A NUL in the name or the value is written "[U+0000]".
QString line(TableId table, const QStringList &values, int fieldCount, const QString &fieldName,
    const QString &value);

/// The line for an import line read without quoting whose values do not match the table's
/// fields: as `line`, with "  字段数量:" and both counts in place of the field, and the whole
/// import line as the value.
QString countLine(TableId table, const QStringList &values, int fieldCount, const QString &text);

/// "物品导入错误信息.txt", "怪物导入错误信息.txt" or "技能导入错误信息.txt".
QString fileName(TableId table);

/// Writes `lines` whole to `path` (GBK, CR LF after every line), replacing an earlier file. A
/// character without a GBK form is written as its code, "[U+1F600]". Throws ToolkitError
/// naming the file when it cannot be written.
void save(const QString &path, const QStringList &lines);

} // namespace ImportErrorList
