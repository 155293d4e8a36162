// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/captionschemes.h"

#include "data/tabledescriptor.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "shell/texthelpers.h"
#include "shell/textresources.h"

namespace CaptionSchemes {

namespace {
const QString comma = QStringLiteral(",");

void writeNames(SettingsStore &store, const QStringList &names)
{
    store.writeText(Setting::customSchemeNames, names.join(comma));
}
} // namespace

QString builtInName()
{
    return Setting::builtInScheme;
}

QStringList customNames(const SettingsStore &store)
{
    return SplitList(store.readText(Setting::customSchemeNames), comma);
}

// Strips one leading backslash at most; a path stored without one is returned unchanged.
QString appliedName(const SettingsStore &store)
{
    QString path = store.readText(Setting::captionSchemePath);
    if (path.startsWith(u'\\'))
        path.remove(0, 1);
    return path;
}

QString schemeToLoad(const SettingsStore &store)
{
    // A custom name of blanks counts as unset. Only the custom name needs the backslash added,
    // because `select` and `save` already store the path with it.
    const QString custom = store.readText(Setting::customSchemeName).trimmed();
    return custom.isEmpty() ? store.readText(Setting::captionSchemePath) : u'\\' + custom;
}

void select(SettingsStore &store, const QString &name)
{
    if ((u'\\' + name).toUpper() != u'\\' + builtInName()) {
        store.writeText(Setting::customSchemeName, name);
        store.writeText(Setting::captionSchemePath, u'\\' + name);
    } else {
        store.writeText(Setting::captionSchemePath, u'\\' + builtInName());
        // Clearing the custom name makes `schemeToLoad` fall back to the path written just above;
        // a name left here would win over it.
        store.writeText(Setting::customSchemeName, QString());
    }
}

AddResult add(SettingsStore &store, const QString &name)
{
    if (name.trimmed().isEmpty())
        return AddResult::EmptyName;
    QStringList names = customNames(store);
    for (const QString &listed : QStringList {builtInName()} + names) {
        if (listed.toUpper() == name.toUpper())
            return AddResult::Exists;
    }
    names << name;
    writeNames(store, names);
    return AddResult::Added;
}

void save(SettingsStore &store, const QString &name, const Rows &rows)
{
    store.writeText(describe(TableId::Items).captionRow, rows.items, name);
    store.writeText(describe(TableId::Monsters).captionRow, rows.monsters, name);
    store.writeText(describe(TableId::Skills).captionRow, rows.skills, name);
    for (qsizetype n = 0; n < rows.stdModes.size(); ++n)
        store.writeText(QString::number(n), rows.stdModes[n], name);
    if (name == builtInName()) {
        store.writeText(Setting::captionSchemePath, u'\\' + builtInName());
        store.writeText(Setting::customSchemeName, QString());
    } else {
        store.writeText(Setting::captionSchemePath, u'\\' + name);
        store.writeText(Setting::customSchemeName, name);
    }
}

Rows read(const SettingsStore &store, const QString &schemePath, int lastStdMode)
{
    Rows rows;
    rows.items = store.readText(describe(TableId::Items).captionRow, schemePath);
    rows.monsters = store.readText(describe(TableId::Monsters).captionRow, schemePath);
    rows.skills = store.readText(describe(TableId::Skills).captionRow, schemePath);
    for (int n = 0; n <= lastStdMode; ++n)
        rows.stdModes << store.readText(QString::number(n), schemePath);
    return rows;
}

bool remove(SettingsStore &store, const QString &name)
{
    if (name == builtInName())
        return false;
    QStringList names = customNames(store);
    // Matches the exact spelling. A name that is not listed leaves the list as it was, and the
    // result is still true.
    names.removeOne(name);
    writeNames(store, names);
    // Only the editor's custom name is cleared, so `schemeToLoad` then follows the applied path,
    // which is not changed here.
    if (store.readText(Setting::customSchemeName).compare(name, Qt::CaseInsensitive) == 0)
        store.writeText(Setting::customSchemeName, QString());
    return true;
}

void copyBuiltIn(SettingsStore &store, const QString &name)
{
    store.writeLines(name, describe(TableId::Skills).captionRow,
        LoadTextResource(QStringLiteral("MAGIC")), false);
    store.writeLines(name, describe(TableId::Monsters).captionRow,
        LoadTextResource(QStringLiteral("MONSTER")), false);
    store.writeLines(name, describe(TableId::Items).captionRow,
        LoadTextResource(QStringLiteral("STDITEMS")), false);
    store.writeLines(name, QString(), LoadTextResource(QStringLiteral("STDITEMSI")), true);
}

bool isForbiddenNameCharacter(QChar c)
{
    return QStringLiteral("\"*/:<>?\\|").contains(c);
}

} // namespace CaptionSchemes
