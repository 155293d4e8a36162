// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/storage/storageform.h"
#include "data/tabledescriptor.h"

#include <QString>

#include <optional>

/// The editor's process-wide configuration, rebuilt from the settings at each database load.
/// One instance, owned by the main window; GUI thread only.
struct EditorState
{
    /// Storage form of the open tables (`ConnectionMode`); none before the first load or while
    /// the stored form is unknown.
    std::optional<StorageForm> connectionMode;
    /// -1 no notice, 0 message box, 1 corner pop-up.
    int promptMode = 0;
    /// Item information view: 0 text, 1 edit.
    int itemInfoMode = 0;
    bool backupBeforeImport = true;
    QString accessFileName;
    QString sqliteFileName;
    /// Set once, just before the first database load; from then on a changed server
    /// directory loads the database.
    bool startupComplete = false;
    bool restartOnClose = false;
};
