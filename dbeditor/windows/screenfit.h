// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>

/// The geometry (inside the frame) that puts a top-level window of `geometry` on the free area
/// `available` of its screen, `frame` around it with the title bar: kept where it already fits,
/// moved inside where it only overlaps an edge, and shrunk where it is larger than the area, so
/// its title bar and status bar are never off the screen.
QRect fitToScreen(const QRect &geometry, const QRect &available, const QMargins &frame);
