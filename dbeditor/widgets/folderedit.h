// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

/// The server directory box: an edit and a button that opens the folder chooser.
///
/// `textChanged` fires once per settled change, not per keystroke, because each change reloads
/// the database: typed text when editing is finished (Enter or leaving the box), a chosen folder
/// at once, and `setText`; and only when the text differs from the one last reported.
class FolderEdit final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderEdit)
public:
    explicit FolderEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

public Q_SLOTS:
    /// Asks for a folder, starting at the current text; true when one was chosen.
    bool chooseFolder();

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    void settle();

    QLineEdit *m_edit;
    QPushButton *m_button;
    QString m_reported;
};
