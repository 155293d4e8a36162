// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/rowmenu.h"

#include "data/dataset.h"
#include "widgets/datagrid.h"

// Builds the seven row actions in the order of RowMenu::Command, so the loop index serves both as
// command number and as slot in m_actions, and reports a choice through chosen(). Paste and append
// data start disabled and stay usable once enablePaste() has run; copy, cut and delete are set
// from the record count just before the menu opens.
RowMenu::RowMenu(TableId table, DataGrid *grid)
    : QMenu(grid)
    , m_grid(grid)
{
    static const char *const prefixes[] = {"ST", "MON", "Mag"};
    setObjectName(QStringLiteral("PopupMenu%1").arg(int(table) + 1));
    const QString captions[] = {tr("复制选中行"), tr("剪切选中行"), tr("粘 贴 数 据"),
        tr("追 加 数 据"), tr("删除选中行"), tr("插入空白行"), tr("追加空白行")};
    for (int i = 0; i < 7; ++i) {
        // Separators after cut, append data and delete.
        if (i == 2 || i == 4 || i == 5)
            addSeparator();
        QAction *action = addAction(captions[i]);
        // Gives names such as "MON5": table 1 with i = 4, the delete action.
        action->setObjectName(
            QStringLiteral("%1%2").arg(QLatin1String(prefixes[int(table)])).arg(i + 1));
        connect(action, &QAction::triggered, this, [this, i] { Q_EMIT chosen(Command(i)); });
        m_actions[std::size_t(i)] = action;
    }
    action(Command::Paste)->setEnabled(false);
    action(Command::AppendData)->setEnabled(false);
    connect(this, &QMenu::aboutToShow, this, &RowMenu::updateEnabled);
    connect(grid, &DataGrid::rowMenuRequested, this, [this](const QPoint &at) { popup(at); });
}

void RowMenu::enablePaste()
{
    action(Command::Paste)->setEnabled(true);
    action(Command::AppendData)->setEnabled(true);
}

void RowMenu::updateEnabled()
{
    const Dataset *dataset = m_grid->dataset();
    const bool rows = dataset && dataset->recordCount() != 0;
    for (Command command : {Command::Copy, Command::Cut, Command::Delete})
        action(command)->setEnabled(rows);
}
