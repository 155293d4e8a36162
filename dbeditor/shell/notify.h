// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Tells the user that something finished or failed, in the user's prompt mode: 0 a message box,
/// 1 the corner pop-up (an earlier one is closed), anything else nothing. `kind` (1 to 3) does
/// not change what is shown.
void Notify(const QString &text, int promptMode, int kind);
