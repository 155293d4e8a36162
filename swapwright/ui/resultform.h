// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/resultrow.h"
#include "core/runsetup.h"

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class ResultModel;

/// The result window (`TfrmResult`): progress and the files a run reported. While its run is
/// going, "停止" stops it and closing the window offers to stop it (the window closes once the
/// run has ended); afterwards closing hides it and hands back to the main window.
///
/// After a find with a text, the selected file's lines that hold it are shown below the list,
/// the occurrences marked; the files found are ticked, and once the find is over a replacement
/// typed below previews each line as it will read, and "替换勾选的文件" asks for a replace of
/// the ticked files alone.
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
    /// Shows the lines of the current row's file (after a find with a text).
    void showMatches();

    /// How the lines below the list mark an occurrence and, in a preview, a replacement.
    static QColor foundColour() { return QColor(0xFF, 0xE0, 0x40); }
    static QColor replacedColour() { return QColor(0xA8, 0xE0, 0xA8); }

Q_SIGNALS:
    /// The user wants the ticked files' text replaced by `replacement`.
    void replaceTickedRequested(const QString &replacement, bool backup);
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
    QWidget *m_matchPane = nullptr;
    QLabel *m_matchSummary = nullptr;
    QPlainTextEdit *m_matchLines = nullptr;
    QWidget *m_replaceBar = nullptr;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_backup = nullptr;
    QPushButton *m_replaceTicked = nullptr;
    RunPlan m_plan;
    bool m_showsMatches = false; // a find with a text
    bool m_running = false;
    bool m_closeWhenStopped = false;
    qsizetype m_done = 0;
};
