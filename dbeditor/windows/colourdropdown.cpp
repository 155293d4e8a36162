// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/colourdropdown.h"

#include "shell/texthelpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Lets the user pick a colour from a grid of numbered cells. `ColourPanel` turns mouse positions
// into cell numbers and passes them to the dialog through two callbacks; the dialog previews on a
// click and accepts on a double click. The selection is held in both objects, and `select()` is
// the one place that sets them together. `activate()` labels the selection that `initialise()`
// makes, so `initialise()` goes first. `returnValue()` then answers for whatever cell is selected.
constexpr int cellSize = 28;

/// The screen colour of a palette text, read the way the preview reads it (`HexToColor`).
QColor colourOf(const QString &hex)
{
    // Red is in the lowest byte: 0x00FF8010 gives red 16, green 128 and blue 255.
    const quint32 value = HexToColor(hex);
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

bool isCell(int cell)
{
    return cell >= 0 && cell < ColourPalette::CellCount;
}

} // namespace

namespace ColourDropDownDetail {

/// The palette grid: 25 × 11 cells numbered row by row, stretched over the panel. It only
/// reports clicks; the window decides what a click means.
class ColourPanel final : public QWidget
{
public:
    explicit ColourPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("sColorsPanel1"));
        setMinimumSize(ColourPalette::Columns * cellSize, ColourPalette::Rows * cellSize);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // Either callback may be left empty; the mouse handlers test it before calling.
    std::function<void(int)> clicked;
    std::function<void(int)> doubleClicked;

    void setSelectedCell(int cell)
    {
        m_selected = cell;
        update();
    }

    // Drawing and `cellAt()` must use the same division, or clicks would hit a neighbour of the
    // cell shown. With 25 columns, cell 30 is column 5 of row 1. A number outside the palette
    // gives an empty rectangle.
    QRect cellRect(int cell) const
    {
        if (!isCell(cell))
            return {};
        const int w = width() / ColourPalette::Columns;
        const int h = height() / ColourPalette::Rows;
        return QRect(cell % ColourPalette::Columns * w, cell / ColourPalette::Columns * h, w, h);
    }

    int cellAt(const QPoint &point) const
    {
        const int w = width() / ColourPalette::Columns;
        const int h = height() / ColourPalette::Rows;
        // A panel narrower than its column count would make `w` zero and the division below fail.
        // Negative points are refused first because -5 / 28 truncates to 0 and would pass for
        // column 0.
        if (w <= 0 || h <= 0 || point.x() < 0 || point.y() < 0)
            return ColourPalette::NoCell;
        const int column = point.x() / w;
        const int row = point.y() / h;
        // Whole-pixel cells can leave a strip uncovered: 710 pixels over 25 columns gives 28 each
        // and 10 left over, so x = 705 computes column 25 and hits nothing.
        if (column >= ColourPalette::Columns || row >= ColourPalette::Rows)
            return ColourPalette::NoCell;
        return row * ColourPalette::Columns + column;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int cell = 0; cell < ColourPalette::CellCount; ++cell) {
            painter.fillRect(cellRect(cell).adjusted(1, 1, -1, -1),
                colourOf(ColourPalette::cellColourText(cell)));
        }
        if (!isCell(m_selected))
            return;
        // White over black, so the mark shows on dark and light colours alike.
        const QRect mark = cellRect(m_selected).adjusted(1, 1, -2, -2);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(mark);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(mark.adjusted(1, 1, -1, -1));
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const int cell = cellAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && isCell(cell) && clicked)
            clicked(cell);
    }

    // Qt delivers an ordinary press before the double click, so `clicked` has already run for the
    // first press when this is reached.
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const int cell = cellAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && isCell(cell) && doubleClicked)
            doubleClicked(cell);
    }

private:
    int m_selected = ColourPalette::NoCell;
};

} // namespace ColourDropDownDetail

using ColourDropDownDetail::ColourPanel;

// Asking for the title alone leaves the title bar without a close button; the dialog ends through
// its two buttons, a double click or the keyboard.
ColourDropDown::ColourDropDown(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TDropDownForm1"));
    setWindowTitle(tr("颜色值"));
    setFixedSize(861, 442);

    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(
        tr("颜色预览 （单击可以预览字体颜色，双击为直接选择该颜色为最终颜色）"), this);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(tr("物品名称："), group));
    m_name = new QLabel(group);
    m_name->setObjectName(QStringLiteral("Label1"));
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setMinimumWidth(200);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    row->addWidget(m_name);
    row->addSpacing(20);
    row->addWidget(new QLabel(tr("颜色编号："), group));
    m_number = new QLabel(group);
    m_number->setObjectName(QStringLiteral("Label4"));
    m_number->setMinimumWidth(40);
    row->addWidget(m_number);
    row->addStretch(1);
    auto *ok = new QPushButton(tr("确定"), group);
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("取消"), group);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addWidget(group);

    m_panel = new ColourPanel(this);
    layout->addWidget(m_panel, 1);
    // The callbacks capture the dialog, which owns the panel as a child and so outlives it.
    m_panel->clicked = [this](int cell) { clickCell(cell); };
    m_panel->doubleClicked = [this](int cell) { doubleClickCell(cell); };

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ColourDropDown::select(int cell)
{
    m_selected = cell;
    m_panel->setSelectedCell(cell);
}

// The selection survives between uses of the same dialog, and the earlier one is handed in
// together with the new value.
void ColourDropDown::initialise(const QString &value)
{
    select(ColourPalette::initialSelection(value, m_selected));
}

// Sets the name and number only; the name's colour changes nowhere but in `clickCell()`.
void ColourDropDown::activate(const QString &itemName)
{
    m_name->setText(itemName);
    m_number->setText(ColourPalette::numberLabel(m_selected, m_number->text()));
}

// Looks at the selection and not at how the dialog ended, so after a cancel it still answers for
// the selected cell; the dialog's result tells the two apart.
std::optional<QString> ColourDropDown::returnValue() const
{
    return ColourPalette::returnValue(m_selected);
}

void ColourDropDown::clickCell(int cell)
{
    if (!isCell(cell))
        return;
    // A filler is selected like any cell, but neither previews nor numbers anything.
    select(cell);
    // Without a preview colour the name keeps the colour it had.
    if (const auto colour = ColourPalette::previewColour(cell)) {
        QPalette palette = m_name->palette();
        palette.setColor(QPalette::WindowText, colourOf(*colour));
        m_name->setPalette(palette);
    }
    m_number->setText(ColourPalette::numberLabel(cell, m_number->text()));
}

void ColourDropDown::doubleClickCell(int cell)
{
    if (!isCell(cell))
        return;
    // Selects first, so the dialog closes with this cell chosen even when no press came before the
    // call.
    clickCell(cell);
    accept();
}

// Read back from the label's palette, so before the first preview it is the ordinary text colour.
QColor ColourDropDown::previewColour() const
{
    return m_name->palette().color(QPalette::WindowText);
}

// In the panel's coordinates, not the dialog's.
QRect ColourDropDown::cellRect(int cell) const
{
    return m_panel->cellRect(cell);
}
