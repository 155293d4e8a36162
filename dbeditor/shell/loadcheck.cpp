// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/loadcheck.h"

#include "data/dataset.h"
#include "data/tabledescriptor.h"
#include "shell/datamodule.h"
#include "shell/editorstate.h"

LoadCheck checkLoadedTables(const DataModule &data)
{
    LoadCheck check;
    check.passed = true;
    for (TableId table : allTables) {
        const QString name = describe(table).tableName;
        const Dataset *dataset = data.currentDataset(table);
        if (!dataset) {
            const QString why = data.openError(table);
            check.lines << QStringLiteral("missing: %1 is not open%2")
                               .arg(name, why.isEmpty() ? QString() : QStringLiteral(": ") + why);
            check.passed = false;
        } else if (dataset->recordCount() == 0) {
            check.lines << QStringLiteral("missing: %1 is open but has no rows").arg(name);
            check.passed = false;
        } else {
            check.lines << QStringLiteral("%1: %2 rows").arg(name).arg(dataset->recordCount());
        }
    }
    return check;
}
