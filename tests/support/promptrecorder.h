// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/prompt.h"

#include <QList>
#include <QQueue>
#include <QString>

/// Records every box a window shows and answers questions from a queue, so no test blocks.
class PromptRecorder final : public Prompt
{
public:
    struct Shown
    {
        enum Kind { Message, Question, Popup } kind;
        QString title;
        QString text;
        Icon icon = Icon::None;
    };

    /// What was shown, oldest first.
    QList<Shown> shown;
    /// Answers for the next questions; an empty queue answers each question's default.
    QQueue<Answer> answers;

    void message(QWidget *, const QString &title, const QString &text, Icon icon) override
    {
        shown.append({Shown::Message, title, text, icon});
    }
    Answer ask(QWidget *, const QString &title, const QString &text, Buttons, Answer defaultAnswer,
        Icon icon) override
    {
        shown.append({Shown::Question, title, text, icon});
        return answers.isEmpty() ? defaultAnswer : answers.dequeue();
    }
    void popup(const QString &title, const QString &text) override
    {
        shown.append({Shown::Popup, title, text, Icon::None});
    }

    /// The texts shown, oldest first.
    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }
};
