// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/colourpicker.h"

#include "common/ui/pickers.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace {
// Offers a grid of preset colours and a custom entry in a drop-down menu, and shows the current
// colour as the button's icon. A palette click and an accepted custom colour both end in pick,
// which stores the colour through setColour and then emits colourPicked. Code that calls setColour
// directly gets the new icon but no signal.
constexpr int paletteColumns = 8;
}

ColourPicker::ColourPicker(QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMenu(m_menu);

    auto *grid = new QWidget(m_menu);
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const QList<quint32> &colours = paletteColours();
    for (qsizetype i = 0; i < colours.size(); ++i) {
        const quint32 colour = colours[i];
        auto *cell = new QToolButton(grid);
        cell->setObjectName(QStringLiteral("paletteCell%1").arg(i));
        cell->setFixedSize(18, 18);
        cell->setAutoRaise(true);
        // The style sheet wants red first, so the stored value is converted: 0x0080FF becomes
        // #ff8000, an orange.
        cell->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }")
                .arg(toQColor(colour).name()));
        connect(cell, &QToolButton::clicked, this, [this, colour] {
            // A click on a widget inside a QWidgetAction does not close the menu by itself.
            m_menu->close();
            pick(colour);
        });
        // Cells fill row by row: index 9 lands in row 1, column 1, and the 32 colours make four
        // rows.
        layout->addWidget(cell, int(i / paletteColumns), int(i % paletteColumns));
    }
    auto *gridAction = new QWidgetAction(m_menu);
    gridAction->setDefaultWidget(grid);
    m_menu->addAction(gridAction);
    m_menu->addSeparator();
    QAction *custom = m_menu->addAction(tr("其他颜色..."));
    custom->setObjectName(QStringLiteral("customColour"));
    connect(custom, &QAction::triggered, this, &ColourPicker::pickCustom);
    updateIcon();
}

const QList<quint32> &ColourPicker::paletteColours()
{
    // The sixteen Windows system colours, then common light and dark tones.
    static const QList<quint32> colours = {
        0x000000,
        0x000080,
        0x008000,
        0x008080,
        0x800000,
        0x800080,
        0x808000,
        0x808080,
        0xC0C0C0,
        0x0000FF,
        0x00FF00,
        0x00FFFF,
        0xFF0000,
        0xFF00FF,
        0xFFFF00,
        0xFFFFFF,
        0x00D8D8,
        0x0080FF,
        0x80FF80,
        0xFF8080,
        0x8080FF,
        0xFF80FF,
        0x80FFFF,
        0xFFFF80,
        0x004080,
        0x408000,
        0x804000,
        0x400080,
        0x00C000,
        0xC00000,
        0x0000C0,
        0x404040,
    };
    return colours;
}

QColor ColourPicker::toQColor(quint32 windowsColour)
{
    // Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(int(windowsColour & 0xFF), int((windowsColour >> 8) & 0xFF),
        int((windowsColour >> 16) & 0xFF));
}

quint32 ColourPicker::fromQColor(const QColor &colour)
{
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

void ColourPicker::setColour(quint32 windowsColour)
{
    // Keeps the low 24 bits, so colour() never returns anything in the top byte.
    m_colour = windowsColour & 0xFFFFFF;
    updateIcon();
}

void ColourPicker::pick(quint32 windowsColour)
{
    setColour(windowsColour);
    // Emitted after the colour is stored, so a receiver that reads colour() gets the new value.
    Q_EMIT colourPicked(m_colour);
}

void ColourPicker::pickCustom()
{
    const QColor chosen = Pickers::instance().pickColour(window(), toQColor(m_colour));
    // An invalid colour counts as no choice: the old one stays and no signal is raised.
    if (chosen.isValid())
        pick(fromQColor(chosen));
}

void ColourPicker::updateIcon()
{
    QPixmap swatch(16, 16);
    swatch.fill(toQColor(m_colour));
    // A one-pixel outline of width 15 reaches pixel 15, the edge of the 16-pixel swatch. The
    // temporary painter ends with this statement, before the pixmap is used for the icon.
    QPainter(&swatch).drawRect(0, 0, 15, 15);
    setIcon(QIcon(swatch));
}
