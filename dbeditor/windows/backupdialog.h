// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backups/backupcatalog.h"
#include "backups/backuprestore.h"
#include "backups/tablecomparison.h"
#include "windows/backuphost.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

/// The backup window ("备份管理"): the backups of the loaded server newest first with their
/// kind, time, storage form, tables and size; the comparison of a backup's table with the live
/// one; and restoring the whole backup, the table or the rows checked in the comparison, each
/// after the user agreed and after a "恢复前_" backup of the live database.
class BackupDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupDialog)
public:
    explicit BackupDialog(BackupHost host, QWidget *parent = nullptr);

    /// Lists the backups again and shows the window (not modal).
    void showAndRefresh();
    /// Lists the backups of the loaded database again.
    void refresh();
    /// Compares the chosen backup's chosen table with the live one.
    void compare();
    /// "恢复整个备份", "恢复此表", "恢复选中的行": asks first, tells the outcome.
    void restoreAll();
    void restoreTable();
    void restoreCheckedRows();

private:
    const BackupEntry *chosen() const;
    /// Runs `restore` after the user agreed to `question`; tells what it did or why not.
    template<typename Restore>
    void runRestore(const QString &question, Restore &&restore);
    LiveDatabase liveDatabase(const BackupSource &source) const;

    BackupHost m_host;
    QList<BackupEntry> m_entries;
    TableComparison m_comparison;
    QTreeWidget *m_list = nullptr;
    QTreeWidget *m_diff = nullptr;
    QComboBox *m_table = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_compare = nullptr;
    QPushButton *m_restoreAll = nullptr;
    QPushButton *m_restoreTable = nullptr;
    QPushButton *m_restoreRows = nullptr;
};
