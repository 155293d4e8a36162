// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/resultform.h"

#include "ui/appwindows.h"
#include "core/resultmodel.h"
#include "core/runsetup.h"
#include "common/prompt.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The four top lines leave this much of the window's width to their captions and margins.
constexpr int captionAllowance = 100;

// A read-only line edit still lets the user scroll through, select and copy a path wider than the
// line.
QLineEdit *readOnlyLine(const QString &name, QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    return line;
}

} // namespace

// The window is built once and reused. For each run prepare() resets it, setRunning(true) arms the
// stop button, the run's signals fill the list and the bar, and setRunning(false) ends it.
ResultForm::ResultForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(new ResultModel(this))
{
    setObjectName(QStringLiteral("TfrmResult"));
    setWindowTitle(RunSetup::caption(RunMode::Replace));

    m_operation = readOnlyLine(QStringLiteral("OperationLine"), this);
    m_root = readOnlyLine(QStringLiteral("RootLine"), this);
    m_folder = readOnlyLine(QStringLiteral("FolderLine"), this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setTextVisible(true);
    m_progress->setFormat(QStringLiteral("%p%"));
    QPalette bar = m_progress->palette();
    bar.setColor(QPalette::Highlight, QColor(0x00, 0x00, 0x80));
    m_progress->setPalette(bar);
    m_progress->setValue(0);
    m_stop = new QPushButton(tr("停止"), this);
    m_stop->setObjectName(QStringLiteral("StopButton"));
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, &ResultForm::stopRequested);

    auto *top = new QGridLayout;
    const QList<std::pair<QString, QWidget *>> lines = {
        {tr("当前操作:"), m_operation},
        {tr("文件目录:"), m_root},
        {tr("当前目录:"), m_folder},
        {tr("操作进度:"), m_progress},
    };
    for (int row = 0; row < lines.size(); ++row) {
        top->addWidget(new QLabel(lines[row].first, this), row, 0);
        // Aligned left because resizeEvent() gives these widgets a fixed width of their own.
        top->addWidget(lines[row].second, row, 1, Qt::AlignLeft);
    }
    // With four lines this is row 3, which puts the stop button beside the progress bar.
    top->addWidget(m_stop, int(lines.size()) - 1, 2);
    top->setColumnStretch(1, 1);

    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("ResultList"));
    m_list->setModel(m_model);
    m_list->setShowGrid(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->setColumnWidth(ResultRow::FileName, 150);
    m_list->setColumnWidth(ResultRow::Extension, 55);
    m_list->setColumnWidth(ResultRow::Folder, 250);
    m_list->setColumnWidth(ResultRow::Date, 120);
    m_list->setColumnWidth(ResultRow::Remark, 400);

    auto *view = new QAction(tr("查看文件"), m_list);
    view->setObjectName(QStringLiteral("ViewFileAction"));
    m_list->addAction(view);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Both ways to open a file drop the signal's argument; viewSelected() goes by the selection
    // instead.
    connect(view, &QAction::triggered, this, &ResultForm::viewSelected);
    connect(m_list, &QTableView::doubleClicked, this, &ResultForm::viewSelected);

    auto *layout = new QVBoxLayout(this);
    // Narrow margins keep captions and margins within the allowance of the top lines.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    setMinimumSize(300, 300);
    resize(715, 437);
    AppWindows::centre(this);
}

ResultForm::~ResultForm() = default;

// Belongs before setRunning(true) and before the first row of a run, since it clears the list, the
// step count and a close left pending.
void ResultForm::prepare(const RunPlan &plan)
{
    setWindowTitle(plan.caption);
    m_operation->setText(plan.titleLine);
    m_root->setText(plan.folder);
    m_folder->clear();
    m_done = 0;
    m_closeWhenStopped = false;
    // An empty range makes the bar show that work goes on until the count is known.
    m_progress->setRange(0, plan.count < 0 ? 0 : int(plan.count));
    // setRange() keeps an old value that fits the new range, so the bar is put back to 0
    // explicitly.
    m_progress->setValue(0);
    m_model->clear();
}

// Steps may arrive before the total. They are already summed in m_done, so the bar catches up at
// once: 30 steps done and a total of 120 put it at 25%.
void ResultForm::setTotal(qsizetype total)
{
    m_progress->setRange(0, int(total));
    m_progress->setValue(int(qMin(m_done, total)));
}

// Also carries out a close the user asked for during the run: closeEvent() only notes it in
// m_closeWhenStopped and requests a stop, and the window closes here once the run is over.
void ResultForm::setRunning(bool running)
{
    // Has to be false before close() below, or closeEvent() would ask its question again and
    // refuse.
    m_running = running;
    m_stop->setEnabled(running);
    if (!running && m_closeWhenStopped) {
        m_closeWhenStopped = false;
        close();
    }
}

void ResultForm::setCurrentFolder(const QString &folder)
{
    m_folder->setText(folder);
}

void ResultForm::step(qsizetype count)
{
    // Holds the true sum, without the limit put on the bar: after 12 steps of a counted 10 it is
    // 12 while the bar stands at 10.
    m_done += count;
    // A tree that grows during the run may step past the count; the bar then stays full. Before
    // the count the bar has no range to fill.
    if (m_progress->maximum() > 0)
        m_progress->setValue(int(qMin<qsizetype>(m_done, m_progress->maximum())));
}

void ResultForm::addRow(const ResultRow &row)
{
    m_model->append(row);
}

void ResultForm::updateRow(qsizetype index, const QString &status, const QString &remark)
{
    m_model->update(index, status, remark);
}

void ResultForm::viewSelected()
{
    QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // selectedRows() promises no order. Sorting makes the topmost selected row the one that opens:
    // with rows 7, 2 and 5 selected, row 2.
    std::sort(selected.begin(), selected.end());
    // The row's own columns are lower case; the kept full path names the file as it is, which
    // matters where names are case-sensitive.
    const ResultRow &row = m_model->row(selected.first().row());
    // A row without a path names no file to open, so nothing is emitted.
    if (!row.path.isEmpty())
        Q_EMIT viewRequested(row.path);
}

void ResultForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // Refused whatever the answer is; after a yes the window closes later, through
        // setRunning(false).
        event->ignore();
        const Prompt::Answer answer = Prompt::instance().ask(this, QStringLiteral("Swapwright"),
            tr("操作正在进行中,确定要停止吗?"), Prompt::Buttons::YesNo, Prompt::Answer::No);
        // The run may end while the question is open, so m_running is tested again. Otherwise the
        // close would be noted with no setRunning(false) left to carry it out.
        if (answer == Prompt::Answer::Yes && m_running) {
            m_closeWhenStopped = true;
            Q_EMIT stopRequested();
        }
        return;
    }
    event->accept();
    // Tells the main window to come back; showResult() there had hidden it.
    Q_EMIT closedAfterRun();
}

void ResultForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At the starting width of 715 the four lines are 615 wide, and at the minimum width of 300
    // they are 200.
    const int lineWidth = qMax(0, width() - captionAllowance);
    for (QWidget *line : {static_cast<QWidget *>(m_operation), static_cast<QWidget *>(m_root),
             static_cast<QWidget *>(m_folder), static_cast<QWidget *>(m_progress)}) {
        line->setFixedWidth(lineWidth);
    }
}

void ResultForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The same event also reports maximising and restoring, hence the second test. minimizeAll()
    // passes over windows that are already minimised, this one included, so the events it sets off
    // in turn come to an end.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        AppWindows::minimizeAll();
}
