// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settingsinitialiser.h"

#include "data/tabledescriptor.h"
#include "shell/connectionmode.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "shell/textresources.h"

void InitialiseSettings(SettingsStore &store, const QString &version, bool backupBeforeImport)
{
    store.writeText(Setting::version, version);
    store.writeText(Setting::serverDirectory, QStringLiteral("D:\\MirServer"));
    ConnectionMode::write(store, StorageForm::Paradox);
    store.writeText(Setting::accessFileName, QStringLiteral("Herodb.MDB"));
    store.writeText(Setting::sqliteFileName, QStringLiteral("GEEM2.DB"));

    for (const QString &flag :
        {Setting::itemsChinese, Setting::monstersChinese, Setting::skillsChinese,
            Setting::itemsLeftPanel, Setting::monstersLeftPanel, Setting::skillsLeftPanel,
            Setting::itemsRightPanel, Setting::monstersRightPanel, Setting::skillsRightPanel,
            Setting::autoBackup, Setting::exportClosesWindow, Setting::exportOpensResult})
        store.writeFlag(flag, false);
    for (TableId table : allTables) {
        const QString &grid = describe(table).gridPrefix;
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
    store.writeText(Setting::captionSchemePath, u'\\' + Setting::builtInScheme);
    store.writeText(Setting::customSchemeNames, QString());
    store.writeText(Setting::customSchemeName, QString());
    for (const QString &flag : {Setting::colourDropDown, Setting::stdModeDropDown,
             Setting::anicountDropDown, Setting::needDropDown})
        store.writeFlag(flag, true);

    store.writeLines(Setting::builtInScheme, describe(TableId::Skills).captionRow,
        LoadTextResource(QStringLiteral("MAGIC")), false);
    store.writeLines(Setting::builtInScheme, describe(TableId::Monsters).captionRow,
        LoadTextResource(QStringLiteral("MONSTER")), false);
    store.writeLines(Setting::builtInScheme, describe(TableId::Items).captionRow,
        LoadTextResource(QStringLiteral("STDITEMS")), false);
    store.writeLines(
        Setting::builtInScheme, QString(), LoadTextResource(QStringLiteral("STDITEMSI")), true);
}
