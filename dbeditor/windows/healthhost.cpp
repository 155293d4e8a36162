// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/healthhost.h"

#include "data/dataset.h"
#include "data/serverpaths.h"
#include "widgets/folderedit.h"
#include "windows/droplistpanel.h"
#include "windows/mainwindow.h"
#include "windows/tablepage.h"

#include <QCheckBox>
#include <QTabWidget>

HealthHost HealthHost::of(MainWindow &window)
{
    HealthHost host;
    host.dataset = [&window](TableId table) { return window.dataModule().currentDataset(table); };
    host.serverRoot = [&window] { return ServerPaths::serverRoot(window.folderBox()->text()); };
    host.showRow = [&window](TableId table, qsizetype index) {
        window.tabs()->setCurrentIndex(int(table));
        if (!window.page(table)->showStoredRow(index))
            return false;
        if (table == TableId::Items) {
            // As a click on the row does: the captions and description follow the item.
            window.DBGridEhShowCN();
            window.rebuildItemInfo();
        }
        return true;
    };
    host.showDropList = [&window](const QString &monster, qint64 line) {
        TablePage *monsters = window.page(TableId::Monsters);
        window.tabs()->setCurrentIndex(int(TableId::Monsters));
        if (!monsters->sidePanelBox()->isChecked())
            monsters->sidePanelBox()->click();
        // The grid moves to the monster too, when the table has it, so grid and panel agree.
        if (const Dataset *dataset = monsters->dataset()) {
            const int name = dataset->fieldIndex(QStringLiteral("Name"));
            for (int index = 0; name >= 0 && index < dataset->storedRowCount(); ++index) {
                if (dataset->storedTextAt(index, name).compare(monster, Qt::CaseInsensitive) == 0) {
                    monsters->showStoredRow(index);
                    break;
                }
            }
        }
        // The panel knows the server of the last load.
        window.dropList()->load(monster);
        window.dropList()->showLine(line);
    };
    return host;
}
