// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/screenfit.h"

#include <algorithm>

QRect fitToScreen(const QRect &geometry, const QRect &available, const QMargins &frame)
{
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty())
        return geometry;
    QRect fitted(geometry.topLeft(), geometry.size().boundedTo(room.size()));
    // Inside the room: the left and top edges win, so the title bar stays reachable.
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), room.bottom() - fitted.height() + 1));
    return fitted;
}
