// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/colourpalette.h"

#include "presentation/integertext.h"

namespace ColourPalette {

namespace {

/// The colours of the colour cells in cell order: numbers 0 to 31, then 33 to 255.
// clang-format off
constexpr const char16_t *CellColours[ColourCellCount] = {
    u"000000", u"800000", u"008000", u"808000", u"000080", u"800080", u"008080", u"c0c0c0",
    u"558097", u"9db9c8", u"7b7373", u"2d2929", u"5a5252", u"635a5a", u"423939", u"1d1818",
    u"181010", u"291818", u"100808", u"f27971", u"e1675f", u"ff5a5a", u"ff3131", u"d65a52",
    u"941000", u"942918", u"390800", u"731000", u"b51800", u"bd6352", u"421810", u"ffaa99",
    u"733929", u"a54a31", u"947b73", u"bd5231", u"522110", u"7b3118", u"2d1810", u"8c4a31",
    u"942900", u"bd3100", u"c67352", u"6b3118", u"c66b42", u"ce4a00", u"a56339", u"5a3118",
    u"2a1000", u"150800", u"3a1800", u"080000", u"290000", u"4a0000", u"9d0000", u"dc0000",
    u"de0000", u"fb0000", u"9c7352", u"946b4a", u"734a29", u"523118", u"8c4a18", u"884411",
    u"4a2100", u"211810", u"d6945a", u"c66b21", u"ef6b00", u"ff7700", u"a59484", u"423121",
    u"181008", u"291808", u"211000", u"392918", u"8c6339", u"422910", u"6b4218", u"7b4a18",
    u"944a00", u"8c847b", u"6b635a", u"4a4239", u"292118", u"463929", u"b5a594", u"7b6b5a",
    u"ceb194", u"a58c73", u"8c735a", u"b59473", u"d6a573", u"efa54a", u"efc68c", u"7b6342",
    u"6b5639", u"bd945a", u"633900", u"d6c6ad", u"524229", u"946318", u"efd6ad", u"a58c63",
    u"635a4a", u"bda57b", u"5a4218", u"bd8c31", u"353129", u"948463", u"7b6b4a", u"a58c5a",
    u"5a4a29", u"9c7b39", u"423110", u"efad21", u"181000", u"292100", u"9c6b00", u"94845a",
    u"524218", u"6b5a29", u"7b6321", u"9c7b21", u"dea500", u"5a5239", u"312910", u"cebd7b",
    u"635a39", u"94844a", u"c6a529", u"109c18", u"428c4a", u"318c42", u"109429", u"081810",
    u"081818", u"082910", u"184229", u"a5b5ad", u"6b7373", u"182929", u"18424a", u"31424a",
    u"63c6de", u"44ddff", u"8cd6ef", u"736b39", u"f7de39", u"f7ef8c", u"f7e700", u"6b6b5a",
    u"5a8ca5", u"39b5ef", u"4a9cce", u"3184b5", u"31526b", u"deded6", u"bdbdb5", u"8c8c84",
    u"f7f7de", u"000818", u"081839", u"081029", u"081800", u"082900", u"0052a5", u"007bde",
    u"10294a", u"10396b", u"10528c", u"215aa5", u"10315a", u"104284", u"315284", u"182131",
    u"4a5a7b", u"526ba5", u"293963", u"104ade", u"292921", u"4a4a39", u"292918", u"4a4a29",
    u"7b7b42", u"9c9c4a", u"5a5a29", u"424214", u"393900", u"595900", u"ca352c", u"6b7321",
    u"293100", u"313910", u"313918", u"424a00", u"526318", u"5a7329", u"314a18", u"182100",
    u"183100", u"183910", u"63844a", u"6bbd4a", u"63b54a", u"63bd4a", u"5a9c4a", u"4a8c39",
    u"63c64a", u"63d64a", u"52844a", u"317329", u"63c65a", u"52bd4a", u"10ff00", u"182918",
    u"4a884a", u"4ae74a", u"005a00", u"008800", u"009400", u"00de00", u"00ee00", u"00fb00",
    u"4a5a94", u"6373b5", u"7b8cd6", u"6b7bd6", u"7788ff", u"c6c6ce", u"94949c", u"9c94c6",
    u"313139", u"291884", u"180084", u"4a4252", u"52427b", u"635a73", u"ceb5f7", u"8c7b9c",
    u"7722cc", u"ddaaff", u"f0b42a", u"df009f", u"e317b3", u"fffbf0", u"a0a0a4", u"808080",
    u"ff0000", u"00ff00", u"ffff00", u"0000ff", u"ff00ff", u"00ffff", u"ffffff",
};
// clang-format on

} // namespace

// Indexed by cell, not by colour number: the table has no entry for number 32, so cell 32 gives
// "733929", the colour of number 33.
QString cellColourText(int cell)
{
    if (cell >= 0 && cell < ColourCellCount)
        return QString::fromUtf16(CellColours[cell]);
    // Fillers lie past the end of the table, so they are answered here without indexing it.
    if (cell >= ColourCellCount && cell < CellCount)
        return QStringLiteral("000000");
    return {};
}

// Numbers above the gap at 32 sit one cell earlier: 33 is in cell 32 and 255 in cell 254. Must
// stay the exact inverse of numberOfCell.
std::optional<int> cellOfNumber(int number)
{
    if (number >= 0 && number < NoCellNumber)
        return number;
    // This 255 is the highest colour number; it equals ColourCellCount only because the one number
    // without a cell offsets counting from 0.
    if (number > NoCellNumber && number <= 255)
        return number - 1;
    return std::nullopt;
}

// Undoes the shift of cellOfNumber: cell 31 is number 31, cell 32 is number 33. An empty result
// also serves the functions below as the test for "not a colour cell", which covers both NoCell
// and the fillers.
std::optional<int> numberOfCell(int cell)
{
    if (cell >= 0 && cell < NoCellNumber)
        return cell;
    if (cell >= NoCellNumber && cell < ColourCellCount)
        return cell + 1;
    return std::nullopt;
}

int initialSelection(const QString &value, int selectedCell)
{
    const int number = integerFromText(value, QStringLiteral("Color"));
    // Has to come before the lookup: cellOfNumber gives nothing for 32 as well as for numbers out
    // of range, so without this test 32 would keep the old selection instead of clearing it.
    if (number == NoCellNumber)
        return NoCell;
    // A number such as 300 has no cell, so the earlier selection stays.
    return cellOfNumber(number).value_or(selectedCell);
}

QString numberLabel(int selectedCell, const QString &shown)
{
    // Tested first because numberOfCell also gives nothing for NoCell, which would then be treated
    // like a filler and leave the old label.
    if (selectedCell == NoCell)
        return QString::number(NoCellNumber);
    if (const auto number = numberOfCell(selectedCell))
        return QString::number(*number);
    return shown;
}

std::optional<QString> previewColour(int cell)
{
    // cellColourText answers "000000" for fillers, so without this test a click on one would
    // preview black.
    if (!numberOfCell(cell))
        return std::nullopt;
    return cellColourText(cell);
}

// Cell 40 gives "41".
std::optional<QString> returnValue(int selectedCell)
{
    if (const auto number = numberOfCell(selectedCell))
        return QString::number(*number);
    return std::nullopt;
}

} // namespace ColourPalette
