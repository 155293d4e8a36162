// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/gridclipboard.h"

#include <QStringList>

#include <algorithm>

namespace GridClipboard {

// The work takes two passes: the first finds the leftmost and rightmost display positions used,
// the second fills one line per row. With columns {4, 2, 7} and cells "a" in field 2 and "b" in
// field 7 of the next row, the positions are 1 and 2 and the lines are "a\t" and "\tb".
QString copiedText(const QList<GridCellText> &cells, const QList<int> &columns)
{
    if (cells.isEmpty())
        return QString();
    qsizetype firstColumn = columns.size();
    qsizetype lastColumn = -1;
    for (const GridCellText &cell : cells) {
        const qsizetype at = columns.indexOf(cell.column);
        firstColumn = std::min(firstColumn, at);
        lastColumn = std::max(lastColumn, at);
    }
    QStringList lines;
    QStringList line(lastColumn - firstColumn + 1);
    int row = cells.first().row;
    for (const GridCellText &cell : cells) {
        // A change of row number closes a line, so cells of one row must stand together.
        if (cell.row != row) {
            lines << line.join(QLatin1Char('\t'));
            line = QStringList(lastColumn - firstColumn + 1);
            row = cell.row;
        }
        line[columns.indexOf(cell.column) - firstColumn] = cell.text;
    }
    lines << line.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

QList<GridCellText> pastedCells(
    const QString &text, int row, int column, const QList<int> &columns, int rowCount)
{
    const qsizetype start = columns.indexOf(column);
    if (text.isEmpty() || start < 0)
        return {};
    QString lf = text;
    lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = lf.split(QLatin1Char('\n'));
    // Only one trailing empty line goes: "a\n\n" still pastes an empty text below "a".
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QList<GridCellText> cells;
    // The sum with the row number is tested before it is narrowed to int.
    for (qsizetype i = 0; i < lines.size() && row + i < rowCount; ++i) {
        const QStringList texts = lines[i].split(QLatin1Char('\t'));
        for (qsizetype j = 0; j < texts.size() && start + j < columns.size(); ++j)
            cells.append({int(row + i), columns[start + j], texts[j]});
    }
    return cells;
}

} // namespace GridClipboard
