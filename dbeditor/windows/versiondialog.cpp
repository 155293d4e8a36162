// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/versiondialog.h"

#include "common/errorguard.h"
#include "common/prompt.h"
#include "shell/settingsstore.h"
#include "widgets/folderedit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Shows the stored server directories in a table and lets the user add, mark, delete or switch to
// one. Row n of m_grid stands for entry n of m_list, and a row number serves as the index into
// both, so a change to one has to reach the other in step. Showing the dialog reloads the list and
// refills the grid; adding, deleting and switching change m_list and hand it the store through
// ADDXZ, and a switch then emits versionChosen and closes the dialog. The store is held by
// reference and must outlive the dialog.
VersionDialog::VersionDialog(SettingsStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(tr("版本快速选择"));
    resize(540, 380);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("服务端目录："), this));
    m_folder = new FolderEdit(this);
    m_folder->setObjectName(QStringLiteral("PathDir"));
    m_folder->setText(QString());
    top->addWidget(m_folder, 1);
    auto *add = new QPushButton(tr("添加"), this);
    add->setObjectName(QStringLiteral("AddVersion"));
    top->addWidget(add);
    layout->addLayout(top);

    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("NextGrid1"));
    m_grid->setHorizontalHeaderLabels({tr("选择"), tr("版本路径"), tr("版本名称")});
    m_grid->setColumnWidth(0, 40);
    m_grid->setColumnWidth(1, 230);
    m_grid->setColumnWidth(2, 230);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without edit triggers a double-click opens no cell editor and is left to switchTo; the check
    // boxes still react to clicks, as they depend on the item flags.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid, 1);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    const auto addItem = [this](const QString &caption, auto handler) {
        QAction *action = m_menu->addAction(caption);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, handler);
    };
    addItem(tr("全选"), [this] {
        for (int row = 0; row < m_grid->rowCount(); ++row)
            setChecked(row, true);
    });
    addItem(tr("反选"), [this] {
        for (int row = 0; row < m_grid->rowCount(); ++row)
            setChecked(row, !isChecked(row));
    });
    addItem(tr("取消"), [this] {
        for (int row = 0; row < m_grid->rowCount(); ++row)
            setChecked(row, false);
    });
    m_menu->addSeparator();
    addItem(tr("删除"), [this] { ErrorGuard::run([this] { deleteChecked(); }); });

    connect(
        add, &QPushButton::clicked, this, [this] { ErrorGuard::run([this] { addVersion(); }); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
        [this](int row) { ErrorGuard::run([this, row] { switchTo(row); }); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, &VersionDialog::showMenu);
}

void VersionDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ErrorGuard::run([this] { reloadList(); });
}

void VersionDialog::reloadList()
{
    // The old rows go before the load, so if loading throws, the grid shows none of them.
    m_grid->setRowCount(0);
    m_list = VersionList::load(m_store);
    fillGrid();
}

void VersionDialog::fillGrid()
{
    m_grid->setRowCount(0);
    for (const VersionList::Entry &entry : m_list.entries())
        appendRow(entry);
}

void VersionDialog::appendRow(const VersionList::Entry &entry)
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    auto *mark = new QTableWidgetItem;
    mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // A table item draws a check box only once it has a check state, so an unmarked row needs this
    // call too.
    mark->setCheckState(Qt::Unchecked);
    m_grid->setItem(row, 0, mark);
    m_grid->setItem(row, 1, new QTableWidgetItem(entry.path));
    m_grid->setItem(row, 2, new QTableWidgetItem(entry.name));
}

bool VersionDialog::isChecked(int row) const
{
    const QTableWidgetItem *mark = m_grid->item(row, 0);
    return mark && mark->checkState() == Qt::Checked;
}

void VersionDialog::setChecked(int row, bool checked)
{
    if (QTableWidgetItem *mark = m_grid->item(row, 0))
        mark->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Takes the folder box's text to the list and acts on its verdict: a missing or duplicate
// directory gives a message and returns with the grid and the store untouched.
void VersionDialog::addVersion()
{
    switch (m_list.add(m_folder->text())) {
    case VersionList::AddResult::Missing:
        Prompt::instance().message(
            this, tr("提示"), tr("版本不存在，请重新选择！"), Prompt::Icon::Warning);
        return;
    case VersionList::AddResult::Duplicate:
        Prompt::instance().message(this, tr("提示"), tr("请勿重复添加！"), Prompt::Icon::Warning);
        return;
    case VersionList::AddResult::Added:
        break;
    }
    // The marks of the rows already there stay; only the new row is added.
    appendRow(m_list.entries().back());
    m_list.ADDXZ(m_store);
}

void VersionDialog::deleteChecked()
{
    bool changed = false;
    // Goes from the last row up, because removing a row shifts those below it. With rows 1 and 3
    // marked, 3 goes first and 1 keeps its number; going down, old row 3 would have become 2 by
    // the time it was reached.
    for (int row = m_grid->rowCount() - 1; row >= 0; --row) {
        if (!isChecked(row))
            continue;
        m_grid->removeRow(row);
        m_list.remove(row);
        changed = true;
    }
    if (changed)
        m_list.ADDXZ(m_store);
}

void VersionDialog::switchTo(int row)
{
    if (row < 0 || row >= m_list.size())
        return;
    // The entry is held by value, so its path stays valid for the signal whatever happens to the
    // list.
    const VersionList::Entry entry = m_list.pick(row);
    m_list.ADDXZ(m_store);
    // Picking changes the order of the entries, so the grid is rebuilt to keep rows and entries
    // matched; this clears the check marks.
    fillGrid();
    Q_EMIT versionChosen(entry.path);
    accept();
}

void VersionDialog::showMenu(const QPoint &position)
{
    // The items stay disabled until the menu first opens over a list that has rows.
    if (m_grid->rowCount() > 0) {
        for (QAction *action : m_menu->actions())
            action->setEnabled(true);
    }
    // The position of a table's context-menu signal is relative to its viewport, not to the whole
    // widget with its header.
    m_menu->popup(m_grid->viewport()->mapToGlobal(position));
}
