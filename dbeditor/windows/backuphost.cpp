// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/backuphost.h"

#include "data/storage/storageform.h"
#include "data/tabledescriptor.h"
#include "shell/datamodule.h"

// Builds the backup window's callbacks over `data`, which they capture by reference, so the data
// module must outlive the host. A text that names no table, such as the empty one, means the
// database file: release closes it, and reopen opens the loaded directory, doing nothing before a
// successful load.
BackupHost BackupHost::of(DataModule &data)
{
    BackupHost host;
    host.live = [&data] { return data.loadedDatabase(); };
    host.dataset = [&data](const QString &table) -> Dataset * {
        const auto id = tableNamed(table);
        return id ? data.currentDataset(*id) : nullptr;
    };
    host.release = [&data](const QString &table) {
        if (const auto id = tableNamed(table))
            data.CloseParadoxTable(*id);
        else
            data.CloseFileDatabase();
    };
    host.reopen = [&data](const QString &table) {
        const auto loaded = data.loadedDatabase();
        if (!loaded)
            return;
        if (const auto id = tableNamed(table))
            data.OpenParadoxTable(*id, StorageForms::paradoxTablePath(loaded->directory, table));
        else
            data.OpenDatabase(loaded->directory);
    };
    return host;
}
