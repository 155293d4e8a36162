// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

/// The caption schemes in the settings store: the built-in "内置中文" and the user's own, each a
/// sub-key with the rows "物品", "怪物", "技能" and one per StdMode.
namespace CaptionSchemes {

/// The name of the built-in scheme.
QString builtInName();
/// The custom schemes, in list order.
QStringList customNames(const SettingsStore &store);
/// The applied scheme: "字段中文存储路径" without its leading "\".
QString appliedName(const SettingsStore &store);
/// The scheme the editor loads: "自定义中文名称" when set, else the applied one (with "\").
QString schemeToLoad(const SettingsStore &store);

/// Selects `name` for the editor and the main grids.
void select(SettingsStore &store, const QString &name);

enum class AddResult { Added, EmptyName, Exists };
/// Adds a scheme named `name` (kept untrimmed) after the listed ones.
AddResult add(SettingsStore &store, const QString &name);

/// The rows a scheme holds.
struct Rows
{
    QString items;
    QString monsters;
    QString skills;
    QStringList stdModes; ///< row n for StdMode n
};
/// Writes `rows` into scheme `name` (the program key itself when empty) and applies it.
void save(SettingsStore &store, const QString &name, const Rows &rows);
/// Reads scheme `schemePath` ("\name"); `stdModes` rows 0 to `lastStdMode`.
Rows read(const SettingsStore &store, const QString &schemePath, int lastStdMode);

/// Removes custom scheme `name` from the list (its values stay). False for the built-in one.
bool remove(SettingsStore &store, const QString &name);
/// Writes the built-in captions into scheme `name`.
void copyBuiltIn(SettingsStore &store, const QString &name);

/// True for the characters a scheme name may not hold (they cannot stand in a key name).
bool isForbiddenNameCharacter(QChar c);

} // namespace CaptionSchemes
