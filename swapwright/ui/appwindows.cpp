// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/appwindows.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace AppWindows {

// Centres a window by its frame within the screen area that taskbars leave free, and minimises the
// program's visible windows together.
void centre(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void minimizeAll()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // showMinimized() would put a hidden window on the desktop too, so hidden ones are
        // skipped.
        if (window->isVisible() && !window->isMinimized())
            window->showMinimized();
    }
}

} // namespace AppWindows
