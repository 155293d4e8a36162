// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"

#include <QString>

#include <functional>

class Dataset;

/// What the data check window takes from the main window, asked for when it needs it.
struct HealthHost
{
    /// The current dataset of a table; null when it is not open.
    std::function<Dataset *(TableId)> dataset;
    /// The server root whose "Mir200/Envir/MonItems" holds the drop lists.
    std::function<QString()> serverRoot;
    /// Shows stored row `index` (0-based, file order) of `table` in its page's grid; false when
    /// the table is not open, has no such row or the page's filter or search hides it.
    std::function<bool(TableId table, qsizetype index)> showRow;
    /// Opens the drop list of `monster` in the monsters page's panel at `line` (1-based; 0 for
    /// the whole file).
    std::function<void(const QString &monster, qint64 line)> showDropList;
};
