// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ui/messageboxprompt.h"

/// The editor's prompt: message boxes as usual, and `popup` as a CornerPopup.
class PopupPrompt final : public MessageBoxPrompt
{
public:
    void popup(const QString &title, const QString &text) override;
};
