// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainform.h"

#include "common/prompt.h"
#include "common/ui/pickers.h"
#include "core/filewalk.h"
#include "core/resultmodel.h"
#include "ui/appwindows.h"
#include "ui/historybox.h"
#include "ui/modepanel.h"
#include "ui/resultform.h"
#include "ui/viewfileform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds the main window and takes a run from its start button to its end. The panel's input is
// checked into a plan, which goes to the result window and to the controller; the controller's
// signals then fill the result window directly, while the code here decides when histories are
// saved and which window shows. The plan, the files-found flag and the show timer carry the state
// of a run between these steps. Replacing ticked files is a second way in: it starts from the
// result window and builds on the plan of the finished find.
const QColor navy(0x00, 0x00, 0x80);

// The labels are children of the frame, and the two columns pass to the frame's own layout through
// addLayout, so deleting the frame frees everything made here.
QFrame *aboutPanel(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("AboutPanel"));
    frame->setFrameShape(QFrame::StyledPanel);

    auto *icon = new QLabel(frame);
    icon->setObjectName(QStringLiteral("AboutIcon"));
    // Without a window icon the pixmap would be empty and the label blank, so the style's own icon
    // stands in.
    const QIcon programIcon = QApplication::windowIcon().isNull()
        ? frame->style()->standardIcon(QStyle::SP_FileDialogContentsView)
        : QApplication::windowIcon();
    icon->setPixmap(programIcon.pixmap(32, 32));
    icon->setAlignment(Qt::AlignCenter);
    auto *free = new QLabel(MainForm::tr("免费"), frame);
    auto *software = new QLabel(MainForm::tr("软件"), frame);
    free->setAlignment(Qt::AlignCenter);
    software->setAlignment(Qt::AlignCenter);
    auto *iconColumn = new QVBoxLayout;
    iconColumn->addWidget(icon);
    iconColumn->addWidget(free);
    iconColumn->addWidget(software);

    auto *name = new QLabel(MainForm::tr("软件:Swapwright v2.5"), frame);
    name->setObjectName(QStringLiteral("AboutName"));
    auto *maker = new QLabel(MainForm::tr("作者:%1").arg(HistoryFile::author()), frame);
    // Links open in the desktop's browser and mailer (QDesktopServices: no shell command line).
    auto *site
        = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(HistoryFile::website()), frame);
    site->setObjectName(QStringLiteral("WebsiteLink"));
    site->setOpenExternalLinks(true);
    auto *mail = new QLabel(
        QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(HistoryFile::email()), frame);
    mail->setObjectName(QStringLiteral("MailLink"));
    mail->setOpenExternalLinks(true);
    auto *text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(maker);
    text->addWidget(site);
    text->addWidget(mail);

    auto *layout = new QHBoxLayout(frame);
    layout->addLayout(iconColumn);
    layout->addLayout(text, 1);
    return frame;
}

// Changes one role in a copy of the button's palette. setColor without a colour group sets the
// role for all groups, so the palette holds the same colour for a disabled button, as during a
// run.
void paintCaption(QPushButton *button, const QColor &colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
}

} // namespace

// The result window and the editor get no parent: they are windows of their own, freed by their
// unique_ptr members. All other widgets belong to this window.
MainForm::MainForm(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
            | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_result(std::make_unique<ResultForm>())
    , m_viewer(std::make_unique<ViewFileForm>())
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(tr("Swapwright v2.5"));

    auto *modeBar = new QHBoxLayout;
    // Buttons and panels are both appended in this order, and modeButton() and panel() use
    // int(mode) as the index. The order here, that of the names below and the numeric values of
    // RunMode therefore have to agree.
    const QList<std::pair<RunMode, QString>> modes = {
        {RunMode::Replace, tr("替换文件")},
        {RunMode::Find, tr("查找文件")},
        {RunMode::Restore, tr("还原文件")},
    };
    const QStringList buttonNames = {QStringLiteral("ReplaceModeButton"),
        QStringLiteral("FindModeButton"), QStringLiteral("RestoreModeButton")};
    for (qsizetype i = 0; i < modes.size(); ++i) {
        auto *button = new QPushButton(modes[i].second, this);
        button->setObjectName(buttonNames[i]);
        // A copy for the lambda to keep, as the list is gone when the constructor ends.
        const RunMode mode = modes[i].first;
        connect(button, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
        modeBar->addWidget(button);
        m_modeButtons << button;
    }
    m_exit = new QPushButton(tr("退出"), this);
    m_exit->setObjectName(QStringLiteral("ExitButton"));
    // Goes through closeEvent(), so this button follows the same rule as the title bar's close
    // button.
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    modeBar->addWidget(m_exit);
    modeBar->addStretch();
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("ModeTitle"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, navy);
    m_title->setPalette(titlePalette);
    modeBar->addWidget(m_title);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modeBar);
    // One panel shows at a time; the stack is as large as the largest, so the window's fixed
    // size fits every mode.
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    for (const auto &[mode, caption] : modes) {
        auto *modePanel = new ModePanel(mode, this);
        connect(modePanel->browseButton(), &QPushButton::clicked, this,
            [this, modePanel] { browse(modePanel); });
        connect(modePanel->startButton(), &QPushButton::clicked, this,
            [this, mode] { startRun(mode); });
        m_stack->addWidget(modePanel);
        m_panels << modePanel;
    }
    layout->addWidget(aboutPanel(this));

    // Slots run in the order they were connected. The result window therefore has its folder or
    // total before filesFound(), connected further down, brings it to the screen.
    connect(&m_controller, &RunController::currentFolder, m_result.get(),
        &ResultForm::setCurrentFolder);
    connect(&m_controller, &RunController::stepped, m_result.get(), &ResultForm::step);
    connect(&m_controller, &RunController::counted, m_result.get(), &ResultForm::setTotal);
    connect(&m_controller, &RunController::rowAdded, m_result.get(), &ResultForm::addRow);
    connect(&m_controller, &RunController::rowUpdated, m_result.get(), &ResultForm::updateRow);
    // The worker reports a folder before the first file it handles: the run has files.
    connect(&m_controller, &RunController::currentFolder, this, &MainForm::filesFound);
    // A total of zero must not count as found files: runFinished() handles that case with its
    // warning box, and no history is saved.
    connect(&m_controller, &RunController::counted, this, [this](qsizetype total) {
        if (total > 0)
            filesFound();
    });
    connect(&m_controller, &RunController::finished, this, &MainForm::runFinished);
    connect(m_result.get(), &ResultForm::closedAfterRun, this, &MainForm::resultClosed);
    connect(m_result.get(), &ResultForm::stopRequested, &m_controller, &RunController::stop);
    connect(m_result.get(), &ResultForm::viewRequested, m_viewer.get(),
        qOverload<const NativePath &>(&ViewFileForm::viewFile));
    connect(m_result.get(), &ResultForm::replaceTickedRequested, this, &MainForm::replaceTicked);
    // One option shown in two panels.
    for (ModePanel *each : std::as_const(m_panels)) {
        if (QCheckBox *box = each->gbkOnlyCheck())
            connect(box, &QCheckBox::toggled, this, &MainForm::setGbkOnly);
    }

    // A walk that takes long to find a file shows the result window (and its "停止") anyway.
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(500);
    // If the controller has finished by the time this fires, runFinished() decides which window
    // shows.
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        if (!m_controller.isFinished())
            showResult();
    });

    m_history.writeAbout();
    loadHistories();
    // Needs the connections above: ticking the box of one panel reaches the other through its
    // toggled signal.
    setGbkOnly(m_history.encodingRule() == EncodingRule::AllGbk);
    setMode(RunMode::Replace);
    // Comes after all panels are filled, since the size hint is worked out from their contents.
    setFixedSize(sizeHint());
    AppWindows::centre(this);
}

// Defaulted here and not in the header, because the unique_ptr members need the complete types of
// both windows to delete them.
MainForm::~MainForm() = default;

ModePanel *MainForm::panel(RunMode mode) const
{
    return m_panels.at(int(mode));
}

QPushButton *MainForm::modeButton(RunMode mode) const
{
    return m_modeButtons.at(int(mode));
}

// Changes only what is shown. A run takes its mode from the start button that was clicked, and the
// later steps read it from m_plan, not from m_mode.
void MainForm::setMode(RunMode mode)
{
    m_mode = mode;
    m_stack->setCurrentWidget(panel(mode));
    // All buttons are painted, not just the new one, so that the previous mode's caption goes back
    // to black.
    for (QPushButton *button : std::as_const(m_modeButtons))
        paintCaption(button, button == modeButton(mode) ? navy : QColor(Qt::black));
    m_title->setText(modeButton(mode)->text());
}

void MainForm::browse(ModePanel *modePanel)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = Pickers::instance().pickFolder(this, modePanel->browseTitle(), desktop);
    // An empty result leaves the typed folder untouched.
    if (!folder.isEmpty())
        modePanel->setFolder(NormalizePath(folder));
}

// Searches the panels for the box that carries the section name, and gives null if none does.
// loadHistories() and saveHistories() use the result unchecked, so each name in
// HistoryFile::sections() must be the section of a box made by ModePanel.
HistoryBox *MainForm::historyBox(const QString &section) const
{
    for (ModePanel *each : m_panels) {
        for (HistoryBox *box : each->historyBoxes()) {
            if (box->section() == section)
                return box;
        }
    }
    return nullptr;
}

// Replaces the lists only; setEntries() keeps what is typed, so this can also run after a run
// without disturbing the user's input.
void MainForm::loadHistories()
{
    for (const QString &section : HistoryFile::sections())
        historyBox(section)->setEntries(m_history.load(section));
}

// Saves the boxes of all modes, not only those of the mode that runs. It reads m_plan, so the plan
// must be in place before this is called.
void MainForm::saveHistories()
{
    for (const QString &section : HistoryFile::sections()) {
        const HistoryBox *box = historyBox(section);
        m_history.save(section, box->typed(), box->entries());
    }
    // The restore panel has no encoding box, and ModePanel::input() then falls back to AllGbk.
    // Saving the rule after a restore could overwrite the one chosen for replace and find.
    if (m_plan.mode != RunMode::Restore)
        m_history.saveEncodingRule(m_plan.encoding);
}

// The text boxes and options stay enabled; the running job works from its plan and not from them.
void MainForm::setButtonsEnabled(bool enabled)
{
    for (ModePanel *each : std::as_const(m_panels)) {
        each->browseButton()->setEnabled(enabled);
        each->startButton()->setEnabled(enabled);
    }
    for (QPushButton *button : std::as_const(m_modeButtons))
        button->setEnabled(enabled);
    m_exit->setEnabled(enabled);
}

bool MainForm::startRun(RunMode mode)
{
    if (!m_controller.isFinished())
        return false;
    // The result is either a refusal or a plan. Nothing has been changed up to here, so a refusal
    // needs no undoing.
    const auto prepared = RunSetup::prepare(panel(mode)->input());
    if (const auto *refusal = std::get_if<Refusal>(&prepared)) {
        Prompt::instance().message(this, refusal->title, refusal->message, Prompt::Icon::Warning);
        return false;
    }
    m_plan = std::get<RunPlan>(prepared);
    // A true left from the last run would make filesFound() return at once, and this run's
    // histories would not be saved.
    m_filesFound = false;
    setButtonsEnabled(false);
    // Clears the rows and counters of the last run, so it has to come before the controller starts
    // to report new ones.
    m_result->prepare(m_plan);
    m_result->setRunning(true);
    m_controller.start(m_plan);
    m_showTimer->start();
    return true;
}

// Each change calls this again through toggled, and the comparison ends the circle. With both
// boxes clear, setGbkOnly(true) ticks the replace box; the nested call ticks the find box; the
// call nested in that finds both ticked and does nothing.
void MainForm::setGbkOnly(bool gbkOnly)
{
    for (ModePanel *each : std::as_const(m_panels)) {
        if (QCheckBox *box = each->gbkOnlyCheck(); box && box->isChecked() != gbkOnly)
            box->setChecked(gbkOnly);
    }
}

void MainForm::filesFound()
{
    // Called for each reported folder and for the count, but only the first call of a run gets
    // through. If two folders and then a count of 12 arrive, the histories are saved once.
    if (m_filesFound || m_controller.isFinished())
        return;
    m_filesFound = true;
    saveHistories();
    showResult();
}

void MainForm::replaceTicked(const QString &replacement, bool backup)
{
    // The find's plan is the base of the new one, so the last run must be a find and must be over.
    if (!m_controller.isFinished() || m_plan.mode != RunMode::Find)
        return;
    // The ticked files have to be read here, before prepare() below empties the model.
    const auto prepared
        = RunSetup::prepareReplaceIn(m_plan, replacement, backup, m_result->model()->tickedFiles());
    if (const auto *refusal = std::get_if<Refusal>(&prepared)) {
        Prompt::instance().message(
            m_result.get(), refusal->title, refusal->message, Prompt::Icon::Warning);
        return;
    }
    // The histories were saved by the find; the result window is showing already.
    m_plan = std::get<RunPlan>(prepared);
    // Set from the start, so filesFound() returns early and runFinished() skips its save.
    m_filesFound = true;
    setButtonsEnabled(false);
    m_result->prepare(m_plan);
    m_result->setRunning(true);
    m_controller.start(m_plan);
}

void MainForm::showResult()
{
    // Whichever comes first, a found file or the timeout, ends the wait. A window that is already
    // visible is left alone, so later calls don't raise it over the user's other windows.
    m_showTimer->stop();
    if (m_result->isVisible())
        return;
    m_result->show();
    m_result->raise();
    hide();
}

void MainForm::runFinished()
{
    m_showTimer->stop();
    // Both tests are needed: a run that was stopped or failed early may also have a total of zero,
    // but its result window is to stay.
    const bool noFiles
        = m_controller.ending() == RunReport::Ending::Completed && m_controller.total() == 0;
    if (noFiles) {
        // Nothing to handle: as if the checks had refused the run.
        m_result->setRunning(false);
        // The timer may have shown the window during a long search. hide() sends no close event,
        // so resultClosed() is not called as well.
        m_result->hide();
        show();
        const Refusal refusal = RunSetup::noFilesRefusal(m_plan);
        Prompt::instance().message(this, refusal.title, refusal.message, Prompt::Icon::Warning);
    } else {
        if (!m_filesFound) {
            // Stopped or failed before its first file: the run did start.
            m_filesFound = true;
            saveHistories();
        }
        // Must come before setRunning(false), which may close the window; the other way round, a
        // window the user has closed would be shown again.
        showResult();
        m_result->setRunning(false); // closes the window when the user stopped by closing it
    }
    // A failed run went through the else branch above, so the result window is there to be the
    // parent of this box.
    if (m_controller.ending() == RunReport::Ending::Failed) {
        Prompt::instance().message(m_result.get(), QStringLiteral("Swapwright"),
            tr("操作意外中止!\r错误信息:%1").arg(m_controller.failure()), Prompt::Icon::Critical);
    }
    // Brings the lists up to date with what saveHistories() stored for this run.
    loadHistories();
    setButtonsEnabled(true);
}

void MainForm::resultClosed()
{
    show();
    raise();
    activateWindow();
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // The main window is the program: closing it ends the program, the other windows included.
    // During a run it is hidden and "退出" disabled, so a run is never cut off here.
    if (!m_controller.isFinished()) {
        event->ignore();
        return;
    }
    event->accept();
    m_viewer->close(); // asks to save a changed text first
    // Hidden, not closed: closing would emit closedAfterRun, and resultClosed() would show the
    // main window again.
    m_result->hide();
    QCoreApplication::quit();
}
