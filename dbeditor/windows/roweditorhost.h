// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/editorstate.h"

#include <QString>

#include <functional>

class DataGrid;

/// What the row editing takes from the window that shows the grids, asked for when it needs it.
struct RowEditorHost
{
    /// The grid of `table`'s page.
    std::function<DataGrid *(TableId table)> grid;
    /// The table of the page shown.
    std::function<TableId()> currentTable;
    /// Holds the window still while rows are walked: the tables, the folder box and every
    /// dialog out of reach; false gives them back.
    std::function<void(bool held)> holdStill;
    /// The sort button disabled with `caption`, the work that waits; an empty caption gives the
    /// button back.
    std::function<void(const QString &caption)> showWaiting;
};
