// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/textimport.h"
#include "shell/editorstate.h"

#include <QList>

#include <functional>

class Dataset;

/// What the import and export dialogs take from the main window, read when they need it.
struct ExchangeHost
{
    /// The table of the main window's current page.
    std::function<TableId()> currentTable;
    /// The current dataset of a table; null when it is not open.
    std::function<Dataset *(TableId)> dataset;
    /// For each field of a table: true when its grid column is hidden.
    std::function<QList<bool>(TableId)> hiddenColumns;
    /// The user's prompt mode for notices.
    std::function<int()> promptMode;
    /// The setting "导入时备份".
    std::function<bool()> backupBeforeImport;
    /// The backup an import takes when that setting is on; none installed yet means no backup.
    ImportBackup importBackup;
};
