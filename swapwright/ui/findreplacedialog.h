// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/viewerrules.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// The editor's find and replace dialogs: modeless, always searching downwards (there is no
/// up/down choice), with match case and whole word.
class FindReplaceDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindReplaceDialog)
public:
    enum class Kind { Find, Replace };

    FindReplaceDialog(Kind kind, QWidget *parent);

    /// The text to find with the dialog's options.
    ViewerRules::Match match() const;
    /// The replacement (replace dialog).
    QString replacement() const;

Q_SIGNALS:
    /// "查找下一个"
    void findNextRequested();
    /// "替换"
    void replaceRequested();
    /// "全部替换"
    void replaceAllRequested();

private:
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWord = nullptr;
};
