// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/backupdialog.h"

#include "backups/backuprestore.h"
#include "common/prompt.h"
#include "common/toolkiterror.h"
#include "data/storage/storageform.h"
#include "data/tabledescriptor.h"
#include "data/tablestorage.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString formText(StorageForm form)
{
    switch (form) {
    case StorageForm::Access:
        return QObject::tr("Access数据库");
    case StorageForm::Sqlite:
        return QObject::tr("SQLite数据库");
    case StorageForm::Paradox:
        break;
    }
    return QObject::tr("BDE数据库");
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

BackupDialog::BackupDialog(BackupHost host, QWidget *parent)
    : QDialog(parent)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("BackupDialog"));
    setWindowTitle(tr("备份管理"));
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_list = new QTreeWidget(splitter);
    m_list->setObjectName(QStringLiteral("BackupList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {tr("备份"), tr("类型"), tr("时间"), tr("存储方式"), tr("数据表"), tr("大小")});
    m_diff = new QTreeWidget(splitter);
    m_diff->setObjectName(QStringLiteral("BackupDifferences"));
    m_diff->setHeaderLabels({tr("行"), tr("差异"), tr("字段"), tr("备份中的值"), tr("当前值")});
    layout->addWidget(splitter, 1);
    m_summary = new QLabel(this);
    layout->addWidget(m_summary);

    auto *buttons = new QHBoxLayout;
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("BackupTable"));
    for (TableId table : allTables)
        m_table->addItem(describe(table).tableName);
    buttons->addWidget(m_table);
    m_compare = new QPushButton(tr("比较"), this);
    m_restoreRows = new QPushButton(tr("恢复选中的行"), this);
    m_restoreTable = new QPushButton(tr("恢复此表"), this);
    m_restoreAll = new QPushButton(tr("恢复整个备份"), this);
    auto *refreshButton = new QPushButton(tr("刷新"), this);
    auto *close = new QPushButton(tr("关闭"), this);
    for (QPushButton *button :
        {m_compare, m_restoreRows, m_restoreTable, m_restoreAll, refreshButton, close})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(m_compare, &QPushButton::clicked, this, &BackupDialog::compare);
    connect(m_restoreRows, &QPushButton::clicked, this, &BackupDialog::restoreCheckedRows);
    connect(m_restoreTable, &QPushButton::clicked, this, &BackupDialog::restoreTable);
    connect(m_restoreAll, &QPushButton::clicked, this, &BackupDialog::restoreAll);
    connect(refreshButton, &QPushButton::clicked, this, &BackupDialog::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { m_diff->clear(); });
    resize(900, 600);
}

void BackupDialog::showAndRefresh()
{
    refresh();
    show();
    raise();
}

void BackupDialog::refresh()
{
    m_list->clear();
    m_diff->clear();
    const auto live = m_host.live ? m_host.live() : std::nullopt;
    m_entries = live ? BackupCatalog::list(live->directory) : QList<BackupEntry>();
    for (const BackupEntry &entry : std::as_const(m_entries)) {
        auto *item = new QTreeWidgetItem(m_list,
            {entry.name, BackupCatalog::kindText(entry.kind),
                entry.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), formText(entry.form),
                entry.tables.join(QStringLiteral("、")), sizeText(entry.size)});
        item->setData(0, Qt::UserRole, entry.name);
    }
    if (!m_entries.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_summary->setText(live ? tr("共 %1 个备份，占用 %2")
                                  .arg(m_entries.size())
                                  .arg(sizeText(BackupCatalog::totalSize(m_entries)))
                            : tr("尚未加载数据库"));
}

const BackupEntry *BackupDialog::chosen() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    return item ? BackupCatalog::find(m_entries, item->data(0, Qt::UserRole).toString()) : nullptr;
}

void BackupDialog::compare()
{
    m_diff->clear();
    const BackupEntry *backup = chosen();
    const auto live = m_host.live ? m_host.live() : std::nullopt;
    if (!backup || !live) {
        Prompt::instance().message(
            this, tr("提示"), tr("请先选择一个备份"), Prompt::Icon::Information);
        return;
    }
    const QString table = m_table->currentText();
    try {
        const auto from = BackupCatalog::openTable(*backup, table);
        StorageForms::OpenedDatabase opened;
        opened.form = live->form;
        opened.directory
            = live->directory.endsWith(u'/') ? live->directory : live->directory + u'/';
        if (live->form != StorageForm::Paradox)
            opened.file = StorageForms::openFile(live->form, live->file);
        const auto now = StorageForms::openTable(opened, table);
        m_comparison = TableComparer::compare(table, *from, *now);
    } catch (const ToolkitError &e) {
        Prompt::instance().message(
            this, tr("提示"), tr("无法比较：%1").arg(e.message()), Prompt::Icon::Warning);
        return;
    }
    for (const RowDifference &difference : std::as_const(m_comparison.differences)) {
        const QString kind = difference.kind == RowDifference::Kind::OnlyInBackup ? tr("仅在备份中")
            : difference.kind == RowDifference::Kind::OnlyLive ? tr("仅在当前表中")
                                                               : tr("已修改");
        auto *item = new QTreeWidgetItem(m_diff, {difference.key, kind});
        item->setData(0, Qt::UserRole, difference.key);
        item->setCheckState(0, Qt::Unchecked);
        for (const ChangedField &field : difference.fields)
            new QTreeWidgetItem(
                item, {QString(), QString(), field.field, field.backup, field.live});
    }
    m_summary->setText(m_comparison.differences.isEmpty()
            ? tr("%1 与备份相同").arg(table)
            : tr("%1 有 %2 行不同").arg(table).arg(m_comparison.differences.size()));
}

LiveDatabase BackupDialog::liveDatabase(const BackupSource &source) const
{
    LiveDatabase live;
    live.source = source;
    live.dataset = m_host.dataset;
    live.release = m_host.release;
    live.reopen = m_host.reopen;
    return live;
}

template<typename Restore>
void BackupDialog::runRestore(const QString &question, Restore &&restore)
{
    const BackupEntry *backup = chosen();
    const auto source = m_host.live ? m_host.live() : std::nullopt;
    if (!backup || !source) {
        Prompt::instance().message(
            this, tr("提示"), tr("请先选择一个备份"), Prompt::Icon::Information);
        return;
    }
    if (Prompt::instance().ask(this, tr("确认"), question.arg(backup->name), Prompt::Buttons::YesNo,
            Prompt::Answer::No)
        != Prompt::Answer::Yes)
        return;
    try {
        const RestoreResult result = restore(*backup, liveDatabase(*source));
        Prompt::instance().message(this, tr("提示"),
            tr("恢复完成！恢复前的数据已备份到\r\n%1")
                .arg(QDir::toNativeSeparators(result.safetyBackup)),
            Prompt::Icon::Information);
    } catch (const ToolkitError &e) {
        Prompt::instance().message(
            this, tr("提示"), tr("恢复失败！\r\n%1").arg(e.message()), Prompt::Icon::Warning);
    }
    const QString name = backup->name;
    refresh();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toString() == name)
            m_list->setCurrentItem(m_list->topLevelItem(i));
    }
}

void BackupDialog::restoreAll()
{
    runRestore(tr("用备份 %1 替换当前的全部数据表？"),
        [](const BackupEntry &backup, const LiveDatabase &live) {
            return BackupRestore::restoreAll(backup, live);
        });
}

void BackupDialog::restoreTable()
{
    const QString table = m_table->currentText();
    runRestore(tr("用备份 %1 替换当前的数据表 ") + table + u'？',
        [table](const BackupEntry &backup, const LiveDatabase &live) {
            return BackupRestore::restoreTable(backup, table, live);
        });
}

void BackupDialog::restoreCheckedRows()
{
    QStringList keys;
    for (int i = 0; i < m_diff->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_diff->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            keys.append(item->data(0, Qt::UserRole).toString());
    }
    if (keys.isEmpty()) {
        Prompt::instance().message(
            this, tr("提示"), tr("请先在比较结果中勾选要恢复的行"), Prompt::Icon::Information);
        return;
    }
    const QString table = m_comparison.table;
    runRestore(tr("用备份 %1 恢复数据表 ") + table + tr(" 中勾选的 ") + QString::number(keys.size())
            + tr(" 行？"),
        [table, keys](const BackupEntry &backup, const LiveDatabase &live) {
            return BackupRestore::restoreRows(backup, table, keys, live);
        });
}
