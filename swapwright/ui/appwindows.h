// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

/// Rules the three windows share.
namespace AppWindows {

/// Centres a top-level window on its screen.
void centre(QWidget *window);

/// Minimises every visible window of the program: minimising the result window or the editor
/// minimises the whole application.
void minimizeAll();

} // namespace AppWindows
