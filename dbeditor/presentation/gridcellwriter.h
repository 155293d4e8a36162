// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "presentation/gridcelltext.h"

#include <QList>

#include <functional>

class Dataset;

/// Writes a block of the data grid's cells (a paste, a delete) into a dataset, a row at a time,
/// as one bulk group. The rows are grid rows: when the grid's new row is left untouched and
/// dropped, the cells of the rows after it follow them up. No exception leaves it: every error
/// goes to the report, as the grid's event handlers need. GUI thread only.
class GridCellWriter final
{
public:
    using Report = std::function<void(const QString &message, ToolkitError::Kind kind)>;
    /// What becomes of the last row written: stored inside the group (a paste), or left open
    /// for editing as the user goes on.
    enum class LastRow { Store, KeepOpen };

    GridCellWriter(Dataset &dataset, Report report);

    /// Writes `cells`, given by row (see GridClipboard::pastedCells). A row whose texts do not
    /// all fit is given back as it was before and the block stops there, the rows before it
    /// kept; so does a row the grid can no longer tell. True when every cell was written (and,
    /// for LastRow::Store, the open row stored). An empty block still runs the group, storing
    /// a row left open for LastRow::Store.
    bool write(const QList<GridCellText> &cells, LastRow lastRow);

    /// Moves the cursor to visible row `row` as the grid numbers its rows: leaving an untouched
    /// new row drops it and moves the rows after it up by one, and the cursor still lands on
    /// the row that was meant. Throws ToolkitError as the dataset does.
    static void moveCursor(Dataset &dataset, int row);

private:
    Dataset &m_dataset;
    Report m_report;
};
