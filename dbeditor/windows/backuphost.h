// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/databasebackup.h"

#include <QString>

#include <functional>
#include <optional>

class DataModule;
class Dataset;

/// What the backup window takes from the main window, asked for when it needs it.
struct BackupHost
{
    /// The database of the last successful load; nullopt before one.
    std::function<std::optional<BackupSource>()> live;
    /// The open dataset of a table ("StdItems", "Monster", "Magic"); null when it is not open.
    std::function<Dataset *(const QString &table)> dataset;
    /// Lets go of a table's file before it is replaced (empty text: of the database file) and
    /// opens it again afterwards.
    std::function<void(const QString &table)> release;
    std::function<void(const QString &table)> reopen;

    /// The host over the main window's data module.
    static BackupHost of(DataModule &data);
};
