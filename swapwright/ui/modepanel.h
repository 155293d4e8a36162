// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runsetup.h"

#include <QList>
#include <QWidget>

class HistoryBox;
class QCheckBox;
class QComboBox;
class QPushButton;

/// The panel of one mode of the main window: folder, texts, mask and options as the mode has them.
class ModePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModePanel)
public:
    explicit ModePanel(RunMode mode, QWidget *parent = nullptr);

    /// What the panel holds, as typed.
    RunInput input() const;
    /// Puts a chosen folder into the folder box.
    void setFolder(const QString &folder);
    /// The panel's history boxes, in the history file's order.
    QList<HistoryBox *> historyBoxes() const;
    /// "浏览"
    QPushButton *browseButton() const { return m_browse; }
    /// The start button of the mode.
    QPushButton *startButton() const { return m_start; }
    /// The folder picker's title for this panel.
    QString browseTitle() const;
    /// "全部按GBK编码处理" (replace and find panels; null in the restore panel): every file is
    /// read as GBK instead of each in its own encoding.
    QCheckBox *gbkOnlyCheck() const { return m_gbkOnly; }

private:
    RunMode m_mode;
    HistoryBox *m_folder = nullptr;
    HistoryBox *m_findText = nullptr;
    HistoryBox *m_replacement = nullptr;
    QComboBox *m_mask = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_backup = nullptr;
    QCheckBox *m_subfolders = nullptr;
    QCheckBox *m_gbkOnly = nullptr;
    QCheckBox *m_restore = nullptr;
    QCheckBox *m_delete = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_start = nullptr;
};
