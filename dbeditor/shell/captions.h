// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class SettingsStore;

/// Column captions from the caption schemes of the settings store, applied by position.
namespace Captions {

/// The caption row `valueName` ("物品", "怪物", "技能" or a StdMode number) of the applied
/// scheme, split into its elements; empty when the scheme or the value is missing.
QStringList captionRow(const SettingsStore &store, const QString &valueName);

/// `ApplyCaptions` on a grid's current captions: element i titles column i, up to the smaller of
/// `fieldCount` and the row's length; the other columns keep what they had.
QStringList applied(QStringList current, const QStringList &row, int fieldCount);

/// The caption row for an item row whose StdMode reads `stdModeText`: the number itself for 0 to
/// 89, "物品" for 99 to 500000, nothing otherwise. Throws ToolkitError when the text is not an
/// integer.
std::optional<QString> itemRowValueName(const QString &stdModeText);

} // namespace Captions
