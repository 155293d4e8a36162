// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/droplistfile.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// The monsters page's side panel "爆率修改": the drop list of the monster last clicked, as plain
/// text, with the button that creates or saves its file. It belongs to the database load: each
/// load clears it and fixes the server whose lists it shows until the next load.
class DropListPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropListPanel)
public:
    explicit DropListPanel(QWidget *parent = nullptr);

    /// A load of the server whose root is `serverRoot`: nothing of the monster shown before
    /// stays, and later lists come from that server.
    void reset(const QString &serverRoot);
    /// Shows the drop list of `monsterName` of the server of the last reset; an empty name
    /// changes nothing. Whatever the outcome, nothing of the monster shown before stays.
    void load(const QString &monsterName);
    /// The button: "保存爆率" saves the text box to the file found at the load, "创建爆率"
    /// creates that file empty. A refusal is told in a message box.
    void createOrSave();
    /// Selects line `line` (1-based) of the list shown and scrolls it into view; nothing when no
    /// list is shown or it has no such line.
    void showLine(qint64 line);

    /// The file the button works on; empty when none.
    QString filePath() const;

private:
    void clear();
    void showNotice(const QString &text);
    void showList(const QString &text);

    QString m_serverRoot;
    QLineEdit *m_name = nullptr;
    QPushButton *m_button = nullptr;
    QPlainTextEdit *m_text = nullptr;
    std::optional<DropListFile> m_file;
};
