// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/swapwrightpickers.h"

#include <QFileDialog>

// Forwards the colour, font, folder and open-file requests to `m_dialogs`, but runs the save
// dialog itself, because only there is the chosen filter wanted afterwards.
QColor SwapwrightPickers::pickColour(QWidget *parent, const QColor &initial)
{
    return m_dialogs.pickColour(parent, initial);
}

std::optional<QFont> SwapwrightPickers::pickFont(QWidget *parent, const QFont &initial)
{
    return m_dialogs.pickFont(parent, initial);
}

QString SwapwrightPickers::pickFolder(QWidget *parent, const QString &caption, const QString &start)
{
    return m_dialogs.pickFolder(parent, caption, start);
}

QString SwapwrightPickers::pickOpenFile(
    QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    return m_dialogs.pickOpenFile(parent, caption, start, filter);
}

QString SwapwrightPickers::pickSaveFile(
    QWidget *parent, const QString &caption, const QString &start, const QString &filter)
{
    // Qt preselects the filter it finds in this string, so a leftover would carry over into the
    // next dialog; callers read the result after this call returns.
    m_selectedFilter.clear();
    return QFileDialog::getSaveFileName(parent, caption, start, filter, &m_selectedFilter);
}
