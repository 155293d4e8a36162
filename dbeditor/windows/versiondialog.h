// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/versionlist.h"

#include <QDialog>

class FolderEdit;
class QMenu;
class QTableWidget;
class SettingsStore;

/// The quick version switch `TForm10` ("版本快速选择"): the stored server directories with their
/// game names; a double-click makes one the editor's server directory and moves it to the top.
/// Every change is stored at once.
class VersionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VersionDialog)
public:
    explicit VersionDialog(SettingsStore &store, QWidget *parent = nullptr);

    /// Rebuilds the grid from the stored list (each time the dialog is shown).
    void reloadList();
    /// "添加": adds the folder box's directory with the game name from its "Config.ini".
    void addVersion();
    /// The quick switch of `row`: moves it to the top, stores, reports it and closes.
    void switchTo(int row);
    /// "删除": removes every row whose check box is set.
    void deleteChecked();
    /// Whether `row`'s check box is set.
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);

Q_SIGNALS:
    /// A version was chosen: the editor's server directory becomes `path`.
    void versionChosen(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillGrid();
    void appendRow(const VersionList::Entry &entry);
    void showMenu(const QPoint &position);

    SettingsStore &m_store;
    VersionList m_list;
    FolderEdit *m_folder = nullptr;
    QTableWidget *m_grid = nullptr;
    QMenu *m_menu = nullptr;
};
