// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

/// The palette of the colour drop-down editor and its rules, without the window: 25 × 11 cells
/// numbered row by row; cells 0 to 254 hold the colours of the numbers 0 to 31 and 33 to 255,
/// cells 255 to 274 are black fillers. The number 32 has no cell and stands for "no colour".
namespace ColourPalette {

inline constexpr int Columns = 25;
inline constexpr int Rows = 11;
inline constexpr int CellCount = Columns * Rows;
/// Cells below this hold a colour number; the rest are fillers.
inline constexpr int ColourCellCount = 255;
/// The number that selects no cell.
inline constexpr int NoCellNumber = 32;
/// A selection of no cell.
inline constexpr int NoCell = -1;

/// The colour of `cell` as "rrggbb" text; "000000" for fillers, empty outside the palette.
QString cellColourText(int cell);

/// The cell of colour number `number`: none for 32 and for numbers outside 0 to 255.
std::optional<int> cellOfNumber(int number);

/// The colour number of `cell`: none for fillers and for no cell.
std::optional<int> numberOfCell(int cell);

/// Initialise: the selection after opening on the field text `value`, given the selection
/// `selectedCell` it had. 0-31 and 33-255 select their cell, 32 selects none, other numbers keep
/// the selection. Throws ToolkitError (InvalidValue) when the text is not an integer (empty too).
int initialSelection(const QString &value, int selectedCell);

/// The colour number label for `selectedCell`: "32" for no cell, the cell's number for a colour
/// cell, and `shown` (what the label showed) for a filler.
QString numberLabel(int selectedCell, const QString &shown);

/// The preview colour ("rrggbb") a click on `cell` gives; none for fillers, which change nothing.
std::optional<QString> previewColour(int cell);

/// Return on OK: the colour number of the selection as text; none (the field keeps its value)
/// for no selection or a filler.
std::optional<QString> returnValue(int selectedCell);

} // namespace ColourPalette
