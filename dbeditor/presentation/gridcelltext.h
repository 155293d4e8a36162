// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The text of one cell of the data grid: `row` among the dataset's visible rows (0-based),
/// `column` the field it shows.
struct GridCellText
{
    int row;
    int column;
    QString text;
};
