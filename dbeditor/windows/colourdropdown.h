// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/colourpalette.h"

#include <QColor>
#include <QDialog>

#include <optional>

class QLabel;

namespace ColourDropDownDetail {
class ColourPanel;
}

/// The colour drop-down editor (`TDropDownForm1`, "颜色值"): the palette panel `sColorsPanel1`
/// of the colour numbers 0 to 255 and a preview of the item name in the chosen colour.
///
/// It takes part in the grid's editor protocol through `initialise`, `activate` and
/// `returnValue`; closing with OK (double click, "确定") or cancel is the dialog's result.
class ColourDropDown final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourDropDown)
public:
    explicit ColourDropDown(QWidget *parent = nullptr);

    /// Initialise: selects the cell of the field text `value` (32 selects none, numbers outside
    /// 0 to 255 keep the selection). Throws ToolkitError when the text is not an integer.
    void initialise(const QString &value);
    /// Activate: `Label1` shows `itemName`, `Label4` the colour number of the selection.
    void activate(const QString &itemName);
    /// Return: the colour number of the selection; none (the field keeps its value) for no
    /// selection or a filler cell.
    std::optional<QString> returnValue() const;

    /// A single click on palette cell `cell`: selects it and previews its colour.
    void clickCell(int cell);
    /// A double click on palette cell `cell`: selects it and closes with OK.
    void doubleClickCell(int cell);

    int selectedCell() const { return m_selected; }
    /// The font colour of `Label1`, the preview.
    QColor previewColour() const;
    /// Where palette cell `cell` lies in the panel `sColorsPanel1`.
    QRect cellRect(int cell) const;

private:
    void select(int cell);

    QLabel *m_name = nullptr;
    QLabel *m_number = nullptr;
    ColourDropDownDetail::ColourPanel *m_panel = nullptr;
    int m_selected = ColourPalette::NoCell;
};
