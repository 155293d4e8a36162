// SPDX-License-Identifier: GPL-3.0-or-later
#include "popupprompt.h"

#include "cornerpopup.h"

void PopupPrompt::popup(const QString &title, const QString &text)
{
    CornerPopup::show(title, text);
}
