// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/resultrow.h"

#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class ResultModel;
struct RunPlan;

/// The result window (`TfrmResult`): progress and the files a run reported. While its run is
/// going, "停止" stops it and closing the window offers to stop it (the window closes once the
/// run has ended); afterwards closing hides it and hands back to the main window.
class ResultForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultForm)
public:
    explicit ResultForm(QWidget *parent = nullptr);
    ~ResultForm() override;

    /// Sets caption, title line, root folder and progress range for a run and empties the list.
    /// While the count is unknown the bar shows that work goes on.
    void prepare(const RunPlan &plan);
    /// The number of files of the run, once the walk is over.
    void setTotal(qsizetype total);
    /// While running the window does not close by itself and "停止" is enabled.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    /// The list's rows.
    ResultModel *model() const { return m_model; }

    /// "当前目录:"
    void setCurrentFolder(const QString &folder);
    /// Advances the progress by `count`.
    void step(qsizetype count = 1);
    /// Appends a row.
    void addRow(const ResultRow &row);
    /// Sets a row's status and remark.
    void updateRow(qsizetype index, const QString &status, const QString &remark);
    /// "查看文件": asks to view the first selected row's file.
    void viewSelected();

Q_SIGNALS:
    /// The user wants to see `path` in the editor.
    void viewRequested(const NativePath &path);
    /// The user wants the run stopped.
    void stopRequested();
    /// The window was closed after its run.
    void closedAfterRun();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLineEdit *m_operation = nullptr;
    QLineEdit *m_root = nullptr;
    QLineEdit *m_folder = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
    QTableView *m_list = nullptr;
    ResultModel *m_model = nullptr;
    bool m_running = false;
    bool m_closeWhenStopped = false;
    qsizetype m_done = 0;
};
