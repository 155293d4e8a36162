// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/messageboxprompt.h"

#include <QMessageBox>

namespace {
// None leaves the switch and shares the last return with any value outside the enumerators.
QMessageBox::Icon boxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Critical:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Maps an answer to the button that stands for it; ask() does the reverse after the box closes, so
// a new answer needs both places changed.
QMessageBox::StandardButton buttonOf(Prompt::Answer answer)
{
    switch (answer) {
    case Prompt::Answer::Ok:
        return QMessageBox::Ok;
    case Prompt::Answer::Cancel:
        return QMessageBox::Cancel;
    case Prompt::Answer::Yes:
        return QMessageBox::Yes;
    case Prompt::Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}
} // namespace

void MessageBoxPrompt::message(
    QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent);
    // Blocks in a nested event loop until the user closes the box.
    box.exec();
}

Prompt::Answer MessageBoxPrompt::ask(QWidget *parent, const QString &title, const QString &text,
    Buttons buttons, Answer defaultAnswer, Icon icon)
{
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case Buttons::Ok:
        set = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox box(boxIcon(icon), title, text, set, parent);
    // Takes effect only if the button is in `set`, so the default answer should be one that
    // `buttons` offers.
    box.setDefaultButton(buttonOf(defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any other result, Cancel included, becomes the negative answer the caller can expect: No for
    // YesNo, which has no Cancel, and Cancel otherwise.
    default:
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

void MessageBoxPrompt::popup(const QString &title, const QString &text)
{
    // Goes through the virtual message(), so a subclass that overrides it receives pop-ups too.
    // Unlike a corner pop-up, this one waits for the user.
    message(nullptr, title, text, Icon::Information);
}
