// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/historyfile.h"
#include "core/runcontroller.h"
#include "core/runsetup.h"

#include <QList>
#include <QWidget>

#include <memory>

class HistoryBox;
class ModePanel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class ResultForm;
class ViewFileForm;

/// Swapwright's main window (`TMainForm`): the three modes, their checks and histories. It owns
/// the result window and the editor, which are top-level windows of their own.
class MainForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainForm)
public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    /// The mode whose panel is shown.
    RunMode mode() const { return m_mode; }
    /// Shows the panel of `mode` and marks its button.
    void setMode(RunMode mode);
    /// Checks the panel of `mode` and starts its run; false when a check refused it (its warning
    /// box shown) and nothing changed. The run's worker counts the files: once it finds one, the
    /// histories are saved and the result window takes over; a run that finds none ends with the
    /// warning box and changes nothing either.
    bool startRun(RunMode mode);
    /// Whether no run is going.
    bool isFinished() const { return m_controller.isFinished(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ModePanel *panel(RunMode mode) const;
    QPushButton *modeButton(RunMode mode) const;
    void browse(ModePanel *panel);
    HistoryBox *historyBox(const QString &section) const;
    void loadHistories();
    void saveHistories();
    void setButtonsEnabled(bool enabled);
    void filesFound();
    void showResult();
    void runFinished();
    void resultClosed();
    void replaceTicked(const QString &replacement, bool backup);
    void setGbkOnly(bool gbkOnly);

    RunController m_controller;
    HistoryFile m_history;
    std::unique_ptr<ResultForm> m_result;
    std::unique_ptr<ViewFileForm> m_viewer;
    QStackedWidget *m_stack = nullptr;
    QList<ModePanel *> m_panels;
    QList<QPushButton *> m_modeButtons;
    QPushButton *m_exit = nullptr;
    QLabel *m_title = nullptr;
    RunMode m_mode = RunMode::Replace;
    RunPlan m_plan;
    bool m_filesFound = false; // the running run has files: histories saved
    QTimer *m_showTimer = nullptr;
};
