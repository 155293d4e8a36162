// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/rowhighlight.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>

// Fills a translucent band behind the current row, clipped to the columns.
void paintCurrentRowHighlight(QTableView &view)
{
    const QModelIndex current = view.currentIndex();
    if (!current.isValid())
        return;
    const int top = view.rowViewportPosition(current.row());
    const int height = view.rowHeight(current.row());
    const QHeaderView *header = view.horizontalHeader();
    // Ends the tint at the last column: length 300 scrolled by 50 gives 250, even in a viewport
    // 400 wide.
    const int width = std::min(view.viewport()->width(), header->length() - header->offset());
    // A hidden row has height 0; a row scrolled off the top ends at or above 0.
    if (height <= 0 || width <= 0 || top + height <= 0)
        return;
    // The Active group keeps the tint the same when the window loses focus.
    QColor tint = view.palette().color(QPalette::Active, QPalette::Highlight);
    tint.setAlpha(56);
    QPainter painter(view.viewport());
    painter.fillRect(QRect(0, top, width, height), tint);
}
