// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/resultform.h"

#include "common/prompt.h"
#include "core/filematches.h"
#include "core/resultmodel.h"
#include "core/runsetup.h"
#include "ui/appwindows.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The four top lines leave this much of the window's width to their captions and margins.
constexpr int captionAllowance = 100;

// Read-only and not disabled, so the user can still select and copy a long path.
QLineEdit *readOnlyLine(const QString &name, QWidget *parent)
{
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    return line;
}

// Inserts `text` with the stretches in `spans` marked in `colour`.
void insertMarked(
    QTextCursor &cursor, const QString &text, const QList<TextSpan> &spans, const QColor &colour)
{
    // Passed explicitly to each plain stretch, since text inserted without a format would take on
    // the marking of the stretch before it.
    const QTextCharFormat plain;
    QTextCharFormat marked;
    marked.setBackground(colour);
    // The end of the last marked stretch. The spans must be in ascending order and must not
    // overlap, or text would not come out exactly once. For "a cat sat" with a span at 2 of length
    // 3, "a " goes in plain, "cat" marked and " sat" plain; with no spans, the last insert takes
    // the whole text.
    qsizetype at = 0;
    for (const TextSpan &span : spans) {
        cursor.insertText(text.mid(at, span.start - at), plain);
        cursor.insertText(text.mid(span.start, span.length), marked);
        at = span.start + span.length;
    }
    cursor.insertText(text.mid(at), plain);
}

} // namespace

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
        // Left-aligned widgets don't fill their cell; resizeEvent() gives them their width.
        top->addWidget(lines[row].second, row, 1, Qt::AlignLeft);
    }
    // The row of the last line, the progress bar: with four lines that is row 3.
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
    m_list->setColumnWidth(ResultRow::Matches, 60);
    m_list->setColumnWidth(ResultRow::Encoding, 80);

    auto *view = new QAction(tr("查看文件"), m_list);
    view->setObjectName(QStringLiteral("ViewFileAction"));
    m_list->addAction(view);
    // The view shows the actions added to it as its context menu, so no menu has to be built by
    // hand.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(view, &QAction::triggered, this, &ResultForm::viewSelected);
    connect(m_list, &QTableView::doubleClicked, this, &ResultForm::viewSelected);

    // Has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &ResultForm::showMatches);

    m_matchPane = new QWidget(this);
    m_matchPane->setObjectName(QStringLiteral("MatchPane"));
    m_matchSummary = new QLabel(m_matchPane);
    m_matchSummary->setObjectName(QStringLiteral("MatchSummary"));
    m_matchLines = new QPlainTextEdit(m_matchPane);
    m_matchLines->setObjectName(QStringLiteral("MatchLines"));
    m_matchLines->setReadOnly(true);
    m_matchLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_matchLines->setUndoRedoEnabled(false);
    auto *paneLayout = new QVBoxLayout(m_matchPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(m_matchSummary);
    paneLayout->addWidget(m_matchLines, 1);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_list);
    splitter->addWidget(m_matchPane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // Keeps the user from dragging the list or the match pane down to nothing.
    splitter->setChildrenCollapsible(false);

    m_replaceBar = new QWidget(this);
    m_replaceBar->setObjectName(QStringLiteral("ReplaceTickedBar"));
    m_replacement = new QLineEdit(m_replaceBar);
    m_replacement->setObjectName(QStringLiteral("TickedReplacement"));
    m_backup = new QCheckBox(tr("替换前备份文件(*.rpk)"), m_replaceBar);
    m_backup->setObjectName(QStringLiteral("TickedBackupCheck"));
    m_replaceTicked = new QPushButton(tr("替换勾选的文件"), m_replaceBar);
    m_replaceTicked->setObjectName(QStringLiteral("ReplaceTickedButton"));
    m_replaceTicked->setEnabled(false);
    auto *barLayout = new QHBoxLayout(m_replaceBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new QLabel(tr("替换为:"), m_replaceBar));
    barLayout->addWidget(m_replacement, 1);
    barLayout->addWidget(m_backup);
    barLayout->addWidget(m_replaceTicked);
    // The preview follows the typing; an untouched box previews nothing (an empty replacement
    // typed on purpose deletes, and is previewed).
    connect(m_replacement, &QLineEdit::textEdited, this, &ResultForm::showMatches);
    connect(m_replaceTicked, &QPushButton::clicked, this,
        [this] { Q_EMIT replaceTickedRequested(m_replacement->text(), m_backup->isChecked()); });

    auto *layout = new QVBoxLayout(this);
    // Narrow margins keep captions and margins within the allowance of the top lines.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_replaceBar);
    // Both stay hidden until prepare() gets a find that has a text to look for.
    m_matchPane->hide();
    m_replaceBar->hide();

    setMinimumSize(300, 300);
    resize(715, 437);
    AppWindows::centre(this);
}

ResultForm::~ResultForm() = default;

// Brings the window back to its starting state for a new plan. It must run before the controller
// starts, as it empties the list and sets the counters to zero.
void ResultForm::prepare(const RunPlan &plan)
{
    setWindowTitle(plan.caption);
    m_operation->setText(plan.titleLine);
    m_root->setText(plan.folder);
    m_folder->clear();
    m_done = 0;
    // A wish to close that belonged to an earlier run must not close the window at the end of this
    // one.
    m_closeWhenStopped = false;
    // An empty range makes the bar show that work goes on until the count is known.
    m_progress->setRange(0, plan.count < 0 ? 0 : int(plan.count));
    m_progress->setValue(0);
    m_model->clear();
    m_plan = plan;
    // A find without a text has no matches to show, so the list gets no ticks and both the match
    // pane and the replace bar are hidden.
    m_showsMatches = plan.mode == RunMode::Find && !plan.findText.isEmpty();
    m_model->setTickable(m_showsMatches);
    m_matchPane->setVisible(m_showsMatches);
    m_replaceBar->setVisible(m_showsMatches);
    m_replacement->clear();
    // showMatches() takes a modified box as a wish for a preview, so the emptied box has to count
    // as untouched.
    m_replacement->setModified(false);
    m_replaceTicked->setEnabled(false);
    // Comes last, as it reads the plan, the flag and the replacement box set above.
    showMatches();
}

// Steps may arrive before the total. They are kept in m_done, so with 5 files done and a total of
// 200 the bar starts at 5 and not at 0.
void ResultForm::setTotal(qsizetype total)
{
    m_progress->setRange(0, int(total));
    m_progress->setValue(int(qMin(m_done, total)));
}

void ResultForm::setRunning(bool running)
{
    // Must be set before close() below, or closeEvent() would still see a run, refuse to close and
    // ask the user again.
    m_running = running;
    m_stop->setEnabled(running);
    // Ticked files can be replaced only once the run is over, and only after a find that looked
    // for a text.
    m_replaceTicked->setEnabled(!running && m_showsMatches);
    // Carries out the close that closeEvent() put off while the run was still going.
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
    // Counted even while the bar has no range, because setTotal() needs the sum later. With a
    // maximum of 10 and 8 done, a step of 5 makes m_done 13 and the bar shows 10.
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
    // selectedRows() promises no order. Model indexes sort by row first, so of several selected
    // rows the topmost is the one opened.
    std::sort(selected.begin(), selected.end());
    // The row's own columns are lower case; the kept full path names the file as it is, which
    // matters where names are case-sensitive.
    const ResultRow &row = m_model->row(selected.first().row());
    if (!row.path.isEmpty())
        Q_EMIT viewRequested(row.path);
}

// Runs when the current row changes, when the replacement is edited and when a new plan is
// prepared. Nothing is kept between calls: each one asks FileMatches again for the current file,
// so the pane follows the row, the plan and the typed text together.
void ResultForm::showMatches()
{
    // Cleared before the checks, so that an early return leaves an empty pane and not the matches
    // of another row.
    m_matchLines->clear();
    m_matchSummary->clear();
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    if (!m_showsMatches || !current.isValid())
        return;
    const ResultRow &row = m_model->row(current.row());
    // A row without a path names no file that could be read.
    if (row.path.isEmpty())
        return;
    FileMatches::Query query;
    query.findText = m_plan.findText;
    query.caseSensitive = m_plan.caseSensitive;
    query.encoding = m_plan.encoding;
    const bool preview = m_replacement->isModified();
    // The replacement is set only for a preview; showing an untouched box's text as a replacement
    // would preview a deletion nobody asked for.
    if (preview)
        query.replacement = m_replacement->text();
    const FileMatches matches = FileMatches::of(row.path, query);
    if (!matches.read) {
        m_matchSummary->setText(tr("无法读取文件: %1").arg(matches.error));
        return;
    }
    QString summary = tr("%1: 共%2处").arg(row.fileName).arg(matches.occurrences);
    if (matches.encoding)
        summary += tr(", 编码 %1").arg(Encoding::name(*matches.encoding));
    if (matches.cut)
        summary += tr(", 只显示前%1行").arg(matches.lines.size());
    m_matchSummary->setText(summary);

    // Each line as "number: text"; in a preview the line as it will read under it.
    qsizetype widest = 0;
    for (const MatchLine &line : matches.lines)
        widest = qMax(widest, QString::number(line.number).size());
    // Writes to the document directly; the pane's read-only setting only holds back the user.
    QTextCursor cursor(m_matchLines->document());
    bool firstLine = true;
    for (const MatchLine &line : matches.lines) {
        // The break goes before each line but the first, so the pane neither begins nor ends with
        // an empty line.
        if (!firstLine)
            cursor.insertBlock();
        firstLine = false;
        const QString number = QString::number(line.number);
        cursor.insertText(QString(widest - number.size(), u' ') + number + QStringLiteral(": "),
            QTextCharFormat());
        insertMarked(cursor, line.text, line.found, foundColour());
        if (preview) {
            cursor.insertBlock();
            // The blanks and the arrow are as many characters as a number with its colon: for a
            // width of 3, both prefixes have 5. In a fixed-width font the new text stands exactly
            // under the old.
            cursor.insertText(QString(widest, u' ') + QStringLiteral("→ "), QTextCharFormat());
            insertMarked(cursor, line.after, line.replaced, replacedColour());
        }
    }
    // Puts the pane's own cursor at the top, so the first match is in view even when the list is
    // long.
    m_matchLines->moveCursor(QTextCursor::Start);
}

void ResultForm::closeEvent(QCloseEvent *event)
{
    // A close during a run is refused for now. If the user agrees to stop, only the wish is noted
    // and the stop requested; setRunning(false) closes the window once the run has ended.
    if (m_running) {
        event->ignore();
        const Prompt::Answer answer = Prompt::instance().ask(this, QStringLiteral("Swapwright"),
            tr("操作正在进行中,确定要停止吗?"), Prompt::Buttons::YesNo, Prompt::Answer::No);
        // The run may end while the question is open, so m_running is tested again: by then there
        // is nothing left to stop.
        if (answer == Prompt::Answer::Yes && m_running) {
            m_closeWhenStopped = true;
            Q_EMIT stopRequested();
        }
        return;
    }
    event->accept();
    // The main window was hidden when this one appeared; this signal brings it back.
    Q_EMIT closedAfterRun();
}

void ResultForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At the starting width of 715 the lines are 615 wide. The lower bound keeps a very narrow
    // window from giving a negative width.
    const int lineWidth = qMax(0, width() - captionAllowance);
    // The casts give all entries one type, which the braced list needs.
    for (QWidget *line : {static_cast<QWidget *>(m_operation), static_cast<QWidget *>(m_root),
             static_cast<QWidget *>(m_folder), static_cast<QWidget *>(m_progress)}) {
        line->setFixedWidth(lineWidth);
    }
}

void ResultForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The event also comes when the window is restored or maximized, hence the second test. Only
    // minimizing is passed on to the program's other windows.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        AppWindows::minimizeAll();
}
