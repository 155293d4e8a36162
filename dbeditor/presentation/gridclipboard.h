// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/gridcelltext.h"

#include <QList>

/// The data grid's cells as clipboard text and back: lines of tab-separated texts, laid out in
/// the grid's display order (`columns`: the shown fields, left to right).
namespace GridClipboard {

/// The text of copied `cells`, given by row and then in display order, each in a shown column:
/// their bounding block, a line for each row that holds one of them, with the cells of the
/// block that are not among them empty. Lines are joined by LF, without one after the last.
QString copiedText(const QList<GridCellText> &cells, const QList<int> &columns);

/// The cells that pasting `text` at visible row `row`, shown column `column` fills in a grid of
/// `rowCount` rows: its lines (CR LF or LF, a last line end ignored) go down and their
/// tab-separated texts right, and what falls below the last row or right of the last column is
/// dropped. A line with fewer texts fills fewer cells. In row order, then left to right; an
/// empty text, or a column not among `columns`, fills nothing.
QList<GridCellText> pastedCells(
    const QString &text, int row, int column, const QList<int> &columns, int rowCount);

} // namespace GridClipboard
