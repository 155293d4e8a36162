// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QWidget;

/// Everything that talks to the user in a box: messages, questions and the corner pop-up.
/// Windows go through the installed instance, so tests record and answer without a modal box.
class Prompt
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompt() = default;

    /// A message box with one OK button.
    virtual void message(QWidget *parent, const QString &title, const QString &text, Icon icon) = 0;
    /// A question box; returns the button pressed (closing the box answers Cancel or No).
    virtual Answer ask(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
        Answer defaultAnswer, Icon icon = Icon::Question)
        = 0;
    /// A pop-up in the corner of the screen that goes by itself.
    virtual void popup(const QString &title, const QString &text) = 0;

    /// The installed prompt. Programs install their boxes at start-up; until then (and in
    /// widget-free tools) each box is a line on the log and each question takes its default.
    static Prompt &instance();
    /// Installs `prompt` for the rest of the run; nullptr restores the log.
    static void install(std::unique_ptr<Prompt> prompt);
};
