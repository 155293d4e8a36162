// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/prompt.h"

/// The platform's message boxes; `popup` shows a plain message box unless a program overrides it.
class MessageBoxPrompt : public Prompt
{
public:
    void message(QWidget *parent, const QString &title, const QString &text, Icon icon) override;
    Answer ask(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
        Answer defaultAnswer, Icon icon = Icon::Question) override;
    void popup(const QString &title, const QString &text) override;
};
