// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/viewfileform.h"

#include "common/prompt.h"
#include "common/ui/pickers.h"
#include "core/fileactions.h"
#include "core/nativefile.h"
#include "ui/appwindows.h"
#include "ui/findreplacedialog.h"
#include "ui/swapwrightpickers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Loads one text file into a plain-text editor and writes it back through ViewerRules, with a
// button row above and a status line below. Loading and writing both set the remembered name, the
// path and the unmodified state, and do so only after they succeed, so a failure leaves the form
// on its earlier file. Text found not to survive a save exactly is noted at load and checked again
// at write. The document's modified flag drives the save button and the question asked before the
// text is emptied, another file is picked or the window closes. Dialogs and message boxes go
// through the installed Pickers and Prompt.
const QString programTitle = QStringLiteral("Swapwright");

// A font with the GB2312 characters; the first family the system has wins.
QFont chineseFont(const QFont &base)
{
    // Starts from the editor's own font, so its size and other settings carry over and only the
    // family list and the style hint change.
    QFont font = base;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
        QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("AR PL UMing CN")});
    // Guides the system's choice when none of the listed families is installed.
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// Makes one status bar field. The width is a minimum, so a longer text can still widen the field.
QLabel *panel(const QString &name, int width, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(width);
    return label;
}

} // namespace

ViewFileForm::ViewFileForm(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TfrmViewFile"));
    setWindowTitle(tr("Swapwright - 文本编辑器"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    bar->setSpacing(4);
    // Adds a button at the right end of the row so far, so the order of the calls below is the
    // order on screen. The button is returned for the caller to connect.
    auto addButton = [this, bar](const QString &text, const QString &name) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        // Nine buttons and the check box share the minimum width of 650: as wide as the caption.
        button->setMaximumWidth(button->fontMetrics().horizontalAdvance(text) + 28);
        bar->addWidget(button);
        return button;
    };
    connect(addButton(tr("新建"), QStringLiteral("NewButton")), &QPushButton::clicked, this,
        &ViewFileForm::newFile);
    connect(addButton(tr("打开"), QStringLiteral("OpenButton")), &QPushButton::clicked, this,
        &ViewFileForm::openFile);
    m_save = addButton(tr("保存"), QStringLiteral("SaveButton"));
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &ViewFileForm::save);
    connect(addButton(tr("另存为"), QStringLiteral("SaveAsButton")), &QPushButton::clicked, this,
        &ViewFileForm::saveAs);
    connect(addButton(tr("字体"), QStringLiteral("FontButton")), &QPushButton::clicked, this,
        &ViewFileForm::chooseFont);
    connect(addButton(tr("背景色"), QStringLiteral("ColorButton")), &QPushButton::clicked, this,
        &ViewFileForm::chooseColour);
    connect(addButton(tr("查找"), QStringLiteral("FindButton")), &QPushButton::clicked, this,
        &ViewFileForm::showFindDialog);
    connect(addButton(tr("替换"), QStringLiteral("ReplaceButton")), &QPushButton::clicked, this,
        &ViewFileForm::showReplaceDialog);
    connect(addButton(tr("关闭"), QStringLiteral("CloseButton")), &QPushButton::clicked, this,
        &QWidget::close);
    bar->addStretch();
    m_autoScroll = new QCheckBox(tr("自动滚屏"), this);
    m_autoScroll->setObjectName(QStringLiteral("AutoScrollCheck"));
    bar->addWidget(m_autoScroll);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setFont(chineseFont(m_editor->font()));
    // Both objects are watched because key events reach the editor itself, while mouse presses go
    // to its viewport.
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &ViewFileForm::updateLineCount);
    // Save follows the document's modified flag: the first change enables it, and undoing back to
    // the saved state disables it again.
    connect(m_editor->document(), &QTextDocument::modificationChanged, m_save,
        &QPushButton::setEnabled);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(true);
    m_lines = panel(QStringLiteral("LinesPanel"), 120, status);
    m_line = panel(QStringLiteral("LinePanel"), 80, status);
    m_column = panel(QStringLiteral("ColumnPanel"), 80, status);
    m_path = panel(QStringLiteral("PathPanel"), 50, status);
    status->addWidget(m_lines);
    status->addWidget(m_line);
    status->addWidget(m_column);
    // The stretch of 1 gives the path the width the other three fields leave over.
    status->addWidget(m_path, 1);
    m_lines->setText(ViewerRules::lineCountText(0));
    m_line->setText(ViewerRules::lineText(0));
    m_column->setText(ViewerRules::columnText(0));
    m_path->setText(ViewerRules::pathText({}));

    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setObjectName(QStringLiteral("AutoScrollTimer"));
    // One step a second while the check box is on.
    m_scrollTimer->setInterval(1000);
    connect(m_scrollTimer, &QTimer::timeout, this, &ViewFileForm::scrollOneLine);
    // The check box is the only switch of the timer, so code that wants the scrolling ended
    // unticks the box and the two cannot disagree.
    connect(m_autoScroll, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_scrollTimer->start();
        else
            m_scrollTimer->stop();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *barHolder = new QWidget(this);
    barHolder->setLayout(bar);
    layout->addWidget(barHolder);
    layout->addWidget(m_editor, 1);
    layout->addWidget(status);

    setMinimumSize(650, 300);
    resize(650, 500);
    AppWindows::centre(this);
}

ViewFileForm::~ViewFileForm() = default;

bool ViewFileForm::isModified() const
{
    return m_editor->document()->isModified();
}

bool ViewFileForm::viewFile(const QString &path)
{
    // An empty text names no file and is turned away before it is converted.
    if (path.isEmpty())
        return false;
    return viewFile(NativePath::fromText(path));
}

bool ViewFileForm::viewFile(const NativePath &path)
{
    // Folders and missing files are refused here without a message; a file that is there but
    // cannot be read gets its message box from load().
    const std::optional<FileStatus> status = NativeFile::statusOf(path);
    if (path.isEmpty() || !status || !status->isFile)
        return false;
    if (!load(path))
        return false;
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    return true;
}

void ViewFileForm::newFile()
{
    // Comes first because saving needs the old text and the old file name, both of which are
    // cleared below.
    askToSaveChanges();
    m_fileName.clear();
    m_file = NativePath();
    // An empty text has no undecodable bytes behind it, so the doubt left by an earlier file must
    // not carry over.
    m_loadedExactly = true;
    m_editor->clear();
    m_lines->setText(ViewerRules::lineCountText(0));
    m_line->setText(ViewerRules::lineText(0));
    m_column->setText(ViewerRules::columnText(0));
    m_path->setText(ViewerRules::pathText({}));
    // Comes last, since clearing the editor can itself change the modified flag.
    setUnmodified();
}

void ViewFileForm::openFile()
{
    // The question comes before the file dialog; when no file is then picked, the current text
    // stays in the editor.
    askToSaveChanges();
    const QString path = Pickers::instance().pickOpenFile(this, tr("请选择文本文件"),
        QFileInfo(m_fileName).absolutePath(), ViewerRules::filterString());
    if (!path.isEmpty())
        load(NativePath::fromText(path));
}

bool ViewFileForm::save()
{
    // Without a remembered file, or when that file has since gone from the disk, the user picks a
    // place instead of the old path being written again.
    if (m_fileName.isEmpty() || !FileActions::exists(m_file))
        return saveAs();
    return writeTo(m_file);
}

bool ViewFileForm::saveAs()
{
    Pickers &pickers = Pickers::instance();
    QString path = pickers.pickSaveFile(this, tr("保存文本文件"),
        QFileInfo(m_fileName).absolutePath(), ViewerRules::filterString());
    if (path.isEmpty())
        return false;
    // A cross-cast to an interface Pickers does not have itself: pickers that do not implement it
    // give null, and the path is then used as picked.
    if (const auto *source = dynamic_cast<const SelectedFilterSource *>(&pickers))
        path = ViewerRules::withFilterExtension(path, source->lastSelectedFilter());
    return writeTo(NativePath::fromText(path));
}

void ViewFileForm::chooseFont()
{
    // An empty result leaves the font as it is.
    if (const std::optional<QFont> font = Pickers::instance().pickFont(this, m_editor->font()))
        m_editor->setFont(*font);
}

void ViewFileForm::chooseColour()
{
    const QColor colour
        = Pickers::instance().pickColour(this, m_editor->palette().color(QPalette::Base));
    // An invalid colour means that none was chosen.
    if (!colour.isValid())
        return;
    // Changes a copy of the palette in the one role for the background, so the text and selection
    // colours stay.
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, colour);
    m_editor->setPalette(palette);
}

void ViewFileForm::showFindDialog()
{
    // Made on first use and then kept, so the signal is connected once; connecting on each show
    // would run one search per connection for a single click. The form owns the dialog as its
    // parent.
    if (!m_findDialog) {
        m_findDialog = new FindReplaceDialog(FindReplaceDialog::Kind::Find, this);
        // The text to find is read from the dialog when the signal arrives, so changes typed since
        // the last search count.
        connect(m_findDialog, &FindReplaceDialog::findNextRequested, this,
            [this] { findNext(m_findDialog->match()); });
    }
    m_findDialog->show();
    m_findDialog->raise();
}

void ViewFileForm::showReplaceDialog()
{
    if (!m_replaceDialog) {
        m_replaceDialog = new FindReplaceDialog(FindReplaceDialog::Kind::Replace, this);
        connect(m_replaceDialog, &FindReplaceDialog::findNextRequested, this,
            [this] { findNext(m_replaceDialog->match()); });
        connect(m_replaceDialog, &FindReplaceDialog::replaceRequested, this,
            [this] { replaceSelection(m_replaceDialog->match(), m_replaceDialog->replacement()); });
        // Unlike the single replace, this does not depend on the selection.
        connect(m_replaceDialog, &FindReplaceDialog::replaceAllRequested, this,
            [this] { replaceAll(m_replaceDialog->match(), m_replaceDialog->replacement()); });
    }
    m_replaceDialog->show();
    m_replaceDialog->raise();
}

bool ViewFileForm::findNext(const ViewerRules::Match &match)
{
    QTextCursor cursor = m_editor->textCursor();
    // Starting at the end of the selection moves repeated searches on: a match of two characters
    // at 4 selects 4 to 6, and the next search begins at 6. With nothing selected this is the
    // caret.
    const qsizetype at = ViewerRules::find(m_editor->toPlainText(), match, cursor.selectionEnd());
    if (at < 0) {
        Prompt::instance().message(
            this, programTitle, tr("找不到[%1].").arg(match.text), Prompt::Icon::Information);
        return false;
    }
    // An index into the plain text is also a cursor position, as each line break counts as one
    // character in both. Setting the anchor first and then moving with KeepAnchor selects the
    // match and leaves the caret behind it.
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + match.text.size()), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    m_editor->setFocus();
    return true;
}

void ViewFileForm::replaceSelection(const ViewerRules::Match &match, const QString &replacement)
{
    // Replacing a text by itself would change nothing but still mark the document as modified.
    if (match.text == replacement)
        return;
    QTextCursor cursor = m_editor->textCursor();
    // Inserting over a selection replaces it. The check keeps a selection the user made by hand
    // from being overwritten when it is not the text to find.
    if (cursor.hasSelection() && ViewerRules::selectionMatches(cursor.selectedText(), match))
        cursor.insertText(replacement);
}

void ViewFileForm::replaceAll(const ViewerRules::Match &match, const QString &replacement)
{
    if (match.text == replacement)
        return;
    // The positions are taken once, from the text before any replacement, so a replacement that
    // contains the text to find is not searched again.
    const QList<qsizetype> found = ViewerRules::findAll(m_editor->toPlainText(), match);
    if (found.isEmpty())
        return;
    // From the last match back, so the earlier positions stay valid; one edit to undo.
    QTextCursor cursor(m_editor->document());
    cursor.beginEditBlock();
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        cursor.setPosition(int(*it));
        cursor.setPosition(int(*it + match.text.size()), QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    cursor.endEditBlock();
    // Leave the caret where a forward replace would end: after the last replacement.
    QTextCursor last(m_editor->document());
    // The last position is shifted by the growth of the replacements before it. For "a-a-a" with
    // "a" replaced by "xyz" the matches are at 0, 2 and 4: 4 + (3 - 1) * 2 + 3 = 11, the end of
    // "xyz-xyz-xyz".
    last.setPosition(int(found.last()
        + (replacement.size() - match.text.size()) * (found.size() - 1) + replacement.size()));
    m_editor->setTextCursor(last);
}

void ViewFileForm::closeEvent(QCloseEvent *event)
{
    askToSaveChanges();
    // Closing hides a widget by default and does not destroy it, so the timer would run on;
    // unticking the box stops it.
    m_autoScroll->setChecked(false);
    event->accept();
}

void ViewFileForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLineCount();
}

void ViewFileForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Minimising this window takes the program's other windows along.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        AppWindows::minimizeAll();
}

bool ViewFileForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool key
        = watched == m_editor && (type == QEvent::KeyPress || type == QEvent::KeyRelease);
    const bool mouse = watched == m_editor->viewport() && type == QEvent::MouseButtonPress;
    // The caret moves while the event is handled; read it once the event is through.
    if (key || mouse)
        QTimer::singleShot(0, this, &ViewFileForm::updateCaret);
    // The filter only watches: the base class lets the event go on to the editor.
    return QWidget::eventFilter(watched, event);
}

void ViewFileForm::askToSaveChanges()
{
    if (!isModified())
        return;
    // Yes is the preselected answer, so confirming without a choice keeps the changes.
    const Prompt::Answer answer = Prompt::instance().ask(this, programTitle,
        tr("文件已经被修改,确定要保存吗?"), Prompt::Buttons::YesNo, Prompt::Answer::Yes);
    if (answer == Prompt::Answer::Yes)
        save();
}

bool ViewFileForm::load(const NativePath &path)
{
    QString error;
    bool exact = true;
    // Reads into a local value first, so on failure the editor still holds the text and the file
    // it had.
    const std::optional<QString> text = ViewerRules::load(path, &error, &exact);
    if (!text) {
        Prompt::instance().message(this, programTitle, tr("文件打开失败!\r错误信息:%1").arg(error),
            Prompt::Icon::Information);
        return false;
    }
    m_editor->setPlainText(*text);
    // The editor may not keep every character it was given (a NUL, a separator).
    m_loadedExactly = exact && m_editor->toPlainText() == *text;
    m_fileName = path.toText();
    m_file = path;
    m_path->setText(ViewerRules::pathText(m_fileName));
    updateLineCount();
    // Must follow setPlainText(), so that the freshly loaded text counts as unchanged.
    setUnmodified();
    return true;
}

bool ViewFileForm::writeTo(const NativePath &path)
{
    const QString text = m_editor->toPlainText();
    // Two separate losses: the flag covers bytes already lost when the file was loaded, the check
    // covers characters typed or pasted since. Either one is enough to ask.
    if (!m_loadedExactly || !ViewerRules::savesExactly(text)) {
        const Prompt::Answer answer = Prompt::instance().ask(this, programTitle,
            tr("文件中有无法按GBK编码保存的字符(打开时无法识别的字节,或GBK中没有的字符),"
               "保存后这些字符将变为\"?\",原来的字节会丢失。\r确定仍要保存吗?"),
            Prompt::Buttons::YesNo, Prompt::Answer::No, Prompt::Icon::Warning);
        if (answer != Prompt::Answer::Yes)
            return false;
    }
    QString error;
    if (!ViewerRules::save(path, text, &error)) {
        Prompt::instance().message(this, programTitle, tr("文件保存失败!\r错误信息:%1").arg(error),
            Prompt::Icon::Information);
        return false;
    }
    // The target becomes the remembered file only now, so a failed "另存为" leaves the old name and
    // the modified flag in place.
    m_fileName = path.toText();
    m_file = path;
    m_path->setText(ViewerRules::pathText(m_fileName));
    setUnmodified();
    return true;
}

void ViewFileForm::setUnmodified()
{
    m_editor->document()->setModified(false);
    // Set directly as well, because the document signals only a change of its flag and stays
    // silent when it was already unmodified.
    m_save->setEnabled(false);
}

void ViewFileForm::updateLineCount()
{
    const QTextDocument *document = m_editor->document();
    // An empty document still has one block, which would read as one line; it is shown as 0.
    const qsizetype lines = document->isEmpty() ? 0 : document->blockCount();
    m_lines->setText(ViewerRules::lineCountText(lines));
}

void ViewFileForm::updateCaret()
{
    const QTextCursor cursor = m_editor->textCursor();
    m_line->setText(ViewerRules::lineText(cursor.blockNumber() + 1));
    m_column->setText(ViewerRules::columnText(cursor.positionInBlock() + 1));
}

void ViewFileForm::scrollOneLine()
{
    QScrollBar *bar = m_editor->verticalScrollBar();
    // A plain-text editor's vertical bar counts in lines, so 1 is one line. The bar limits the
    // value to its maximum, so at the end of the text further ticks change nothing.
    bar->setValue(bar->value() + 1);
}
