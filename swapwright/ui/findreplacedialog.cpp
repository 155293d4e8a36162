// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/findreplacedialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds one dialog in two forms, a find form and a replace form with an extra field and two more
// buttons, and turns clicks into signals. It does no searching itself: whoever receives a signal
// calls match() and replacement() to learn what to look for. Both read the widgets at the moment
// of the call, so an edit made between two clicks counts from the next one.
QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

FindReplaceDialog::FindReplaceDialog(Kind kind, QWidget *parent)
    : QDialog(parent)
{
    const bool replace = kind == Kind::Replace;
    setObjectName(replace ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(replace ? tr("替换") : tr("查找"));
    setModal(false);

    auto *fields = new QGridLayout;
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindTextEdit"));
    // Each label is its field's buddy: "&" marks the shortcut letter and is not shown.
    auto *findLabel = new QLabel(tr("查找内容(&N):"), this);
    findLabel->setBuddy(m_find);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    if (replace) {
        // Created only in the replace form; in the find form the pointer stays null, which
        // replacement() tests.
        m_replacement = new QLineEdit(this);
        m_replacement->setObjectName(QStringLiteral("ReplaceTextEdit"));
        auto *replaceLabel = new QLabel(tr("替换为(&P):"), this);
        replaceLabel->setBuddy(m_replacement);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(m_replacement, 1, 1);
    }
    m_wholeWord = new QCheckBox(tr("全字匹配(&W)"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWordCheck"));
    m_matchCase = new QCheckBox(tr("区分大小写(&C)"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCaseCheck"));
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(m_wholeWord);
    left->addWidget(m_matchCase);
    left->addStretch();

    auto *buttons = new QVBoxLayout;
    auto *findNext = button(tr("查找下一个(&F)"), QStringLiteral("FindNextButton"), this);
    // Enter in a text field presses the default button, so it starts a search.
    findNext->setDefault(true);
    buttons->addWidget(findNext);
    connect(findNext, &QPushButton::clicked, this, &FindReplaceDialog::findNextRequested);
    if (replace) {
        auto *one = button(tr("替换(&R)"), QStringLiteral("ReplaceOneButton"), this);
        auto *all = button(tr("全部替换(&A)"), QStringLiteral("ReplaceAllButton"), this);
        buttons->addWidget(one);
        buttons->addWidget(all);
        connect(one, &QPushButton::clicked, this, &FindReplaceDialog::replaceRequested);
        connect(all, &QPushButton::clicked, this, &FindReplaceDialog::replaceAllRequested);
    }
    auto *cancel = button(tr("取消"), QStringLiteral("CancelDialogButton"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

ViewerRules::Match FindReplaceDialog::match() const
{
    // Match case goes before whole word here, the reverse of their order on screen. Both are bool,
    // so swapping them would still compile.
    return {m_find->text(), m_matchCase->isChecked(), m_wholeWord->isChecked()};
}

QString FindReplaceDialog::replacement() const
{
    // An empty result can mean the find form, which has no such field, or a field left blank.
    return m_replacement ? m_replacement->text() : QString();
}
