// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class DataModule;

/// What a start-up check of the editor found after its first load.
struct LoadCheck
{
    /// One line per table: "StdItems: 1179 rows", or, the reason word first, why a
    /// table is not open or empty.
    QStringList lines;
    /// True when all three tables are open and hold rows.
    bool passed = false;
};

/// Checks that the first load opened the three tables with rows: what `dbeditor --check-load`
/// reports, so a start that opens nothing fails a script instead of showing an empty window.
LoadCheck checkLoadedTables(const DataModule &data);
