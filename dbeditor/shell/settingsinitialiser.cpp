// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settingsinitialiser.h"

#include "shell/connectionmode.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "shell/textresources.h"

// Fills a store with starting values, overwriting those already there and leaving other names
// alone. Once the first write has created the store, `readInteger` throws for a number or flag
// that is absent, so a new setting of that kind needs its value here too. The caption texts come
// last; a missing resource throws there, with the plain settings already stored.
void InitialiseSettings(SettingsStore &store, const QString &version, bool backupBeforeImport)
{
    store.writeText(Setting::version, version);
    store.writeText(Setting::serverDirectory, QStringLiteral("D:\\MirServer"));
    ConnectionMode::write(store, StorageForm::Paradox);
    store.writeText(Setting::accessFileName, QStringLiteral("Herodb.MDB"));
    store.writeText(Setting::sqliteFileName, QStringLiteral("GEEM2.DB"));

    // These switches start off; the drop-down switches further down start on.
    for (const QString &flag : {Setting::itemsChinese, Setting::monstersChinese,
                                Setting::skillsChinese, Setting::itemsLeftPanel,
                                Setting::monstersLeftPanel, Setting::skillsLeftPanel,
                                Setting::itemsRightPanel, Setting::monstersRightPanel,
                                Setting::skillsRightPanel, Setting::autoBackup,
                                Setting::exportClosesWindow, Setting::exportOpensResult})
        store.writeFlag(flag, false);
    // Three grids, two sides, a flag and a count each: 12 values. The prefixes must match those
    // used for reading.
    for (const QString &grid :
         {QStringLiteral("物品表"), QStringLiteral("怪物表"), QStringLiteral("技能表")}) {
        for (bool left : {true, false}) {
            store.writeFlag(Setting::frozenFlag(grid, left), false);
            store.writeInteger(Setting::frozenCount(grid, left), 0);
        }
    }
    store.writeInteger(Setting::categoryCount, 75);
    store.writeInteger(Setting::backupPeriod, 600);
    store.writeFlag(Setting::backupBeforeImport, backupBeforeImport);
    store.writeInteger(Setting::promptMode, 0);
    store.writeInteger(Setting::itemInfoMode, 0);
    store.writeFlag(Setting::downKeyAppends, true);
    store.writeText(Setting::exportPrefix, QStringLiteral("/"));
    store.writeText(Setting::exportSuffix, QStringLiteral("\\"));
    // Gives "\内置中文". Without its leading backslash this is the same sub-key that the caption texts
    // are written to below.
    store.writeText(Setting::captionSchemePath, u'\\' + Setting::builtInScheme);
    store.writeText(Setting::customSchemeNames, QString());
    store.writeText(Setting::customSchemeName, QString());
    for (const QString &flag : {Setting::colourDropDown, Setting::stdModeDropDown,
                                Setting::anicountDropDown, Setting::needDropDown})
        store.writeFlag(flag, true);

    // Each of these three tables is stored whole, line breaks included, as one value.
    store.writeLines(Setting::builtInScheme, QStringLiteral("技能"), LoadTextResource(QStringLiteral("MAGIC")), false);
    store.writeLines(Setting::builtInScheme, QStringLiteral("怪物"), LoadTextResource(QStringLiteral("MONSTER")), false);
    store.writeLines(Setting::builtInScheme, QStringLiteral("物品"), LoadTextResource(QStringLiteral("STDITEMS")), false);
    // Here each line becomes a value of its own named by its position, so the order of lines in
    // the resource matters; the empty name is not used.
    store.writeLines(Setting::builtInScheme, QString(), LoadTextResource(QStringLiteral("STDITEMSI")), true);
}
