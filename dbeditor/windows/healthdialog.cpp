// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/healthdialog.h"

#include "common/errorguard.h"
#include "data/dataset.h"
#include "data/tabledescriptor.h"
#include "health/healthcheck.h"
#include "health/healthkinds.h"
#include "shell/textresources.h"
#include "windows/progresspump.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

/// Entries keep the index of their finding; a kind's heading keeps -1 and its kind.
constexpr int FindingRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// Finds the table whose name equals the place of a finding, by exact comparison. Any other place,
// such as a drop list, gives no table.
std::optional<TableId> tableOf(const QString &place)
{
    for (TableId table : allTables) {
        if (describe(table).tableName == place)
            return table;
    }
    return std::nullopt;
}

} // namespace

// Builds the window without checking anything; the first run comes from showAndRun or the run
// button.
HealthDialog::HealthDialog(HealthHost host, QWidget *parent)
    : QDialog(parent)
    , m_host(std::move(host))
{
    setObjectName(QStringLiteral("HealthDialog"));
    setWindowTitle(tr("数据检查"));
    resize(820, 480);
    auto *layout = new QVBoxLayout(this);

    m_summary
        = new QLabel(tr("检查服务端会忽略或读错的数据：物品、怪物、技能三个表和怪物爆率。"), this);
    m_summary->setObjectName(QStringLiteral("HealthSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("HealthProgress"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("HealthFindings"));
    m_tree->setHeaderLabels({tr("位置"), tr("行"), tr("字段"), tr("值"), tr("说明")});
    m_tree->setColumnWidth(0, 150);
    m_tree->setColumnWidth(1, 50);
    m_tree->setColumnWidth(2, 80);
    m_tree->setColumnWidth(3, 150);
    // Spares the view from measuring each row, which matters with a long list of findings.
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tree, 1);

    auto *buttons = new QHBoxLayout;
    m_run = new QPushButton(tr("重新检查"), this);
    m_run->setObjectName(QStringLiteral("HealthRun"));
    m_copy = new QPushButton(tr("复制本类"), this);
    m_copy->setObjectName(QStringLiteral("HealthCopy"));
    m_copy->setToolTip(
        tr("把所选类别的每一处问题复制为制表符分隔的文字，与命令行 check 的输出相同"));
    m_close = new QPushButton(tr("关闭"), this);
    buttons->addWidget(m_run);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // runChecks passes its exceptions on, so each caller here wraps it in ErrorGuard.
    connect(
        m_run, &QPushButton::clicked, this, [this] { ErrorGuard::run([this] { runChecks(); }); });
    connect(m_copy, &QPushButton::clicked, this, &HealthDialog::copyCurrentKind);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (const HealthFinding *finding = findingOf(item)) {
            // Copied because findingOf points into m_findings, which a new run clears; the copy
            // stays valid whatever happens while the host moves to the place.
            const HealthFinding chosen = *finding;
            ErrorGuard::run([this, &chosen] { openFinding(chosen); });
        }
    });
}

// The window is shown before the run so that the progress can be seen. If a run is already going
// on, this just brings the window forward.
void HealthDialog::showAndRun()
{
    show();
    raise();
    activateWindow();
    ErrorGuard::run([this] { runChecks(); });
}

// Changes the flag and the controls together. closeEvent and runChecks go by the flag, since
// closing the window or calling showAndRun does not need the buttons.
void HealthDialog::setRunning(bool running)
{
    m_running = running;
    m_run->setEnabled(!running);
    m_copy->setEnabled(!running);
    m_close->setEnabled(!running);
    m_tree->setEnabled(!running);
    m_progress->setVisible(running);
}

void HealthDialog::closeEvent(QCloseEvent *event)
{
    // The check walks the open tables; the window goes when it is done.
    if (m_running) {
        // The request is dropped, not remembered: the user has to close the window again after the
        // run.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Collects the open tables and the server root into one input, runs the check on it, then shows
// the findings and a summary. Tables that are not open are left out and named at the end.
void HealthDialog::runChecks()
{
    // Keeps a call that arrives during a run from clearing the findings and starting a second one.
    if (m_running)
        return;
    // Cleared together with the tree, whose entries hold indices into this list.
    m_findings.clear();
    m_tree->clear();
    setRunning(true);
    // Enables the controls again on every way out, including an exception.
    const auto finished = qScopeGuard([this] { setRunning(false); });
    m_summary->setText(tr("正在检查……"));
    m_progress->setValue(0);

    HealthCheck::Input input;
    QStringList missing;
    // Fills the slot from the table's dataset, or leaves it empty and notes the table's name for
    // the summary.
    const auto take = [&](TableId table, std::optional<HealthTable> &slot) {
        if (const Dataset *dataset = m_host.dataset(table))
            slot = HealthTable::fromDataset(*dataset);
        else
            missing << describe(table).tableName;
    };
    take(TableId::Items, input.items);
    take(TableId::Monsters, input.monsters);
    take(TableId::Skills, input.skills);
    input.serverRoot = m_host.serverRoot();
    input.catalogue = StdModeCatalogue(LoadTextResource(QStringLiteral("STDMODE")));
    // User input is held back while the bar is kept up to date, so the tables cannot be edited
    // halfway through the check.
    ProgressPump pump(m_progress, QEventLoop::ExcludeUserInputEvents);
    input.progress = [&pump](qint64 done, qint64 total) { pump(done, total); };

    HealthCheck::Report report;
    try {
        report = HealthCheck::run(input);
    } catch (...) {
        // Replaces the text that says the check is running, which would otherwise stay after a
        // failure. The exception then goes on to the caller's ErrorGuard.
        m_summary->setText(tr("检查没有完成。"));
        throw;
    }
    // Must be set before fillTree, which reads the list and stores indices into it.
    m_findings = report.findings;
    fillTree();

    QString text = m_findings.isEmpty()
        ? tr("没有发现问题。")
        : tr("发现 %1 处问题，双击一处可转到它所在的行。").arg(m_findings.size());
    // Added even when nothing was found, so that a clear result is not taken to cover tables that
    // were never examined.
    if (!missing.isEmpty())
        text += tr("未打开的表没有检查：%1。").arg(missing.join(QStringLiteral("、")));
    if (report.dropListFolder.isEmpty())
        text += tr("未找到爆率目录 Mir200\\Envir\\MonItems，爆率没有检查。");
    m_summary->setText(text);
}

// Starts a heading whenever the kind differs from that of the finding before, so it relies on
// findings of one kind standing together. Kinds A, A, B give two headings with 2 and 1 entries; A,
// B, A would give three.
void HealthDialog::fillTree()
{
    m_tree->setUpdatesEnabled(false);
    QTreeWidgetItem *heading = nullptr;
    QList<QTreeWidgetItem *> headings;
    for (qsizetype i = 0; i < m_findings.size(); ++i) {
        const HealthFinding &finding = m_findings[i];
        if (!heading || heading->data(0, KindRole).toString() != finding.kind) {
            heading = new QTreeWidgetItem(m_tree);
            heading->setData(0, FindingRole, -1);
            heading->setData(0, KindRole, finding.kind);
            headings << heading;
        }
        // A position of 0 or less means no particular row and leaves the cell blank.
        auto *entry = new QTreeWidgetItem(heading,
            {finding.place, finding.position > 0 ? QString::number(finding.position) : QString(),
                finding.field, finding.value, finding.message});
        entry->setData(0, FindingRole, qlonglong(i));
        entry->setToolTip(4, finding.message);
        entry->setToolTip(3, finding.value);
    }
    // Done after all entries exist, because the heading's text includes its number of children.
    for (QTreeWidgetItem *item : std::as_const(headings)) {
        const QString kind = item->data(0, KindRole).toString();
        item->setText(0,
            tr("%1（%2 处）  %3").arg(HealthKinds::title(kind)).arg(item->childCount()).arg(kind));
        item->setFirstColumnSpanned(true);
    }
    // A short list is shown whole; a long one by its headings and counts first.
    if (m_findings.size() <= 100) {
        for (QTreeWidgetItem *item : std::as_const(headings))
            item->setExpanded(true);
    }
    // With a heading current from the start, the copy button has a kind to work on at once.
    if (!headings.isEmpty())
        m_tree->setCurrentItem(headings.front());
    m_tree->setUpdatesEnabled(true);
}

// Headings carry -1 and so give null. The pointer is good until the next run replaces m_findings.
const HealthFinding *HealthDialog::findingOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    const qlonglong index = item->data(0, FindingRole).toLongLong();
    if (index < 0 || index >= m_findings.size())
        return nullptr;
    return &m_findings[index];
}

void HealthDialog::openFinding(const HealthFinding &finding)
{
    if (finding.inDropList()) {
        // The last four characters, the file extension, are cut to get the monster's name:
        // "Boss.txt" becomes "Boss". The position is passed on unchanged, as showDropList counts
        // lines from 1 too.
        m_host.showDropList(finding.place.chopped(4), finding.position);
        return;
    }
    const std::optional<TableId> table = tableOf(finding.place);
    // A finding that names no known table or no row has nowhere to go and is passed over silently.
    if (!table || finding.position < 1)
        return;
    // Positions count from 1 and stored rows from 0, so position 1 asks for row 0.
    if (!m_host.showRow(*table, finding.position - 1)) {
        m_summary->setText(tr("表 %1 的第 %2 行现在不能显示：表没有打开、行已不在，"
                              "或被搜索与分类筛选隐藏了。")
                               .arg(finding.place)
                               .arg(finding.position));
    }
}

// Each line ends with a newline, the last one included; a kind without findings gives an empty
// string.
QString HealthDialog::kindText(const QString &kind) const
{
    QString text;
    for (const HealthFinding &finding : m_findings) {
        if (finding.kind == kind)
            text += finding.line() + u'\n';
    }
    return text;
}

void HealthDialog::copyCurrentKind()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // Entries do not carry the kind themselves, only their heading does. The tree has two levels,
    // so one step up is enough.
    if (item->parent())
        item = item->parent();
    QGuiApplication::clipboard()->setText(kindText(item->data(0, KindRole).toString()));
}
