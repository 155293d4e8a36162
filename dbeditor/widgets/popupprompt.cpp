// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/popupprompt.h"

#include "widgets/cornerpopup.h"

// Passes both texts straight to `CornerPopup` and keeps no state.
void PopupPrompt::popup(const QString &title, const QString &text)
{
    CornerPopup::show(title, text);
}
