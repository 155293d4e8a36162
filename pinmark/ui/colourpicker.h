// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

class QMenu;

/// A colour button with a palette drop-down and a custom-colour entry that opens the platform's
/// colour dialog. Colours are Windows colour values 0x00BBGGRR, as the annotation file wants them.
class ColourPicker final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColourPicker)
public:
    explicit ColourPicker(QWidget *parent = nullptr);

    quint32 colour() const { return m_colour; }
    /// Sets the colour by program; raises no `colourPicked`.
    void setColour(quint32 windowsColour);

    /// The palette's colours, in the order of its cells.
    static const QList<quint32> &paletteColours();

    static QColor toQColor(quint32 windowsColour);
    static quint32 fromQColor(const QColor &colour);

Q_SIGNALS:
    /// The user picked a colour from the palette or the colour dialog.
    void colourPicked(quint32 windowsColour);

private:
    void pick(quint32 windowsColour);
    void pickCustom();
    void updateIcon();

    quint32 m_colour = 0;
    QMenu *m_menu = nullptr;
};
