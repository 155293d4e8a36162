// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "health/healthfinding.h"
#include "windows/healthhost.h"

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

/// The data check window ("数据检查"): runs the health check over the open tables and the
/// server's drop lists, lists the findings grouped by kind with their counts, and takes a
/// double click on a finding to its row in the grid or its line in the monsters' drop-list
/// panel. It stays open beside the main window, so the user can work down the list.
class HealthDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HealthDialog)
public:
    explicit HealthDialog(HealthHost host, QWidget *parent = nullptr);

    /// Shows the window (not modal) and runs the check.
    void showAndRun();
    /// Runs the check and lists what it found. The window's buttons are disabled meanwhile and
    /// no user input reaches any window, so no table changes under it.
    void runChecks();
    /// Goes to the place of `finding`: its row in its table's grid, or its line in the drop
    /// list panel. Says in the summary line when the row cannot be shown.
    void openFinding(const HealthFinding &finding);
    /// The findings of `kind` as the command line prints them, one a line.
    QString kindText(const QString &kind) const;
    /// "复制本类": the findings of the kind of the current entry onto the clipboard.
    void copyCurrentKind();

    const QList<HealthFinding> &findings() const { return m_findings; }
    /// The finding an entry of the tree shows, or null for a kind's heading.
    const HealthFinding *findingOf(const QTreeWidgetItem *item) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillTree();
    void setRunning(bool running);

    HealthHost m_host;
    QList<HealthFinding> m_findings;
    QLabel *m_summary = nullptr;
    QProgressBar *m_progress = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
    bool m_running = false;
};
