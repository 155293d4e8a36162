// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/prompt.h"

#include <QtDebug>

namespace {

/// What speaks until a program installs its boxes: a line on the log for each box, the default
/// answer for each question. Widget-free code can talk to the user without linking widgets.
class LogPrompt final : public Prompt
{
public:
    void message(QWidget *, const QString &title, const QString &text, Icon) override
    {
        qWarning().noquote() << title << text;
    }
    Answer ask(QWidget *, const QString &title, const QString &text, Buttons, Answer defaultAnswer,
        Icon) override
    {
        qWarning().noquote() << title << text;
        return defaultAnswer;
    }
    void popup(const QString &title, const QString &text) override
    {
        qWarning().noquote() << title << text;
    }
};

std::unique_ptr<Prompt> &installed()
{
    static std::unique_ptr<Prompt> prompt = std::make_unique<LogPrompt>();
    return prompt;
}

} // namespace

Prompt &Prompt::instance()
{
    return *installed();
}

void Prompt::install(std::unique_ptr<Prompt> prompt)
{
    installed() = prompt ? std::move(prompt) : std::make_unique<LogPrompt>();
}
