// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "core/viewerrules.h"
#include "fakepickers.h"
#include "filebytes.h"
#include "promptrecorder.h"
#include "ui/findreplacedialog.h"
#include "ui/viewfileform.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs ViewFileForm alone, without a main form. Text goes in through the editor, commands through
// the buttons or direct calls such as save(), and the outcome is read from the editor, the status
// panels, the recorded prompts and the files on disk. Questions and pickers are answered inside
// the call that raises them, so a test sets its answers before it clicks.
class TestViewFileForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void initialState();
    void viewFileLoadsGbk();
    void editingEnablesSave();
    void newAsksWhenModified_data();
    void newAsksWhenModified();
    void openFile();
    void openFailureKeepsText();
    void saveAsAppendsFilterExtension_data();
    void saveAsAppendsFilterExtension();
    void saveFailureKeepsText();
    void findNext();
    void replaceOneAndAll();
    void equalTextsChangeNothing();
    void closeAsksAndSaves();
    void caretPanels();
    void autoScroll();
    void fontAndColour();
    void inexactTextSavedOnlyWhenConfirmed_data();
    void inexactTextSavedOnlyWhenConfirmed();
    void dialogLabelsShowNoAmpersand();

private:
    // Finds anything below the form by name, including the scroll timer and the find and replace
    // dialogs once they are open. A wrong name or type ends the program through qFatal, so callers
    // need no null check.
    template<typename T>
    T *child(const QString &name) const
    {
        T *widget = m_form->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    QPlainTextEdit *editor() const { return child<QPlainTextEdit>(QStringLiteral("Editor")); }
    QString panelText(const char *name) const { return child<QLabel>(QLatin1String(name))->text(); }
    // Builds the path only; the file need not exist, which the failure tests make use of.
    QString file(const QString &name) const { return m_dir->filePath(name); }
    // Typed as keys where QTest can (Latin-1), else inserted as an input method would.
    void typeText(const QString &text)
    {
        editor()->setFocus();
        // Keys are used only if each character is below 0x80. One character such as "刀" sends the
        // whole text through insertPlainText() instead.
        bool latin1 = true;
        for (const QChar c : text)
            latin1 = latin1 && c.unicode() < 0x80;
        if (latin1)
            QTest::keyClicks(editor(), text);
        else
            editor()->insertPlainText(text);
    }
    FindReplaceDialog *dialog(const char *name) const
    {
        return child<FindReplaceDialog>(QLatin1String(name));
    }
    // Serves both dialogs: the find dialog has no ReplaceTextEdit, so the replacement text is
    // ignored there. WholeWordCheck is not touched and keeps what an earlier step set.
    void setDialog(FindReplaceDialog *d, const QString &find, const QString &with, bool matchCase)
    {
        d->findChild<QLineEdit *>(QStringLiteral("FindTextEdit"))->setText(find);
        if (auto *replacement = d->findChild<QLineEdit *>(QStringLiteral("ReplaceTextEdit")))
            replacement->setText(with);
        d->findChild<QCheckBox *>(QStringLiteral("MatchCaseCheck"))->setChecked(matchCase);
    }
    // Looks inside the given dialog, not the whole form, because both dialogs have a
    // FindNextButton.
    void press(FindReplaceDialog *d, const char *button)
    {
        d->findChild<QPushButton *>(QLatin1String(button))->click();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ViewFileForm> m_form;
    // Borrowed from the installed Prompt, as m_pickers is from Pickers; both are valid from init()
    // to cleanup() only.
    PromptRecorder *m_prompt = nullptr;
    FakePickers *m_pickers = nullptr;
};

// The recorder and the pickers are installed before the form is built, so that what the form asks
// goes to them and no dialog waits for a user.
void TestViewFileForm::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    auto prompt = std::make_unique<PromptRecorder>();
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
    auto pickers = std::make_unique<FakePickers>();
    m_pickers = pickers.get();
    Pickers::install(std::move(pickers));
    m_form = std::make_unique<ViewFileForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// The form is destroyed while its prompt and pickers are still installed, so it can still reach
// them on the way out.
void TestViewFileForm::cleanup()
{
    m_form.reset();
    Prompt::install(nullptr);
    Pickers::install(nullptr);
}

void TestViewFileForm::initialState()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("TfrmViewFile"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Swapwright - 文本编辑器"));
    QCOMPARE(m_form->size(), QSize(650, 500));
    QCOMPARE(m_form->minimumSize(), QSize(650, 300));
    QVERIFY(!child<QPushButton>("SaveButton")->isEnabled());
    QCOMPARE(editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // An empty text counts as 0 lines, although a QTextDocument holds one block even when empty,
    // and the caret panels read 0 until the caret is used.
    QCOMPARE(panelText("LinesPanel"), QStringLiteral("文件共有0行"));
    QCOMPARE(panelText("LinePanel"), QStringLiteral("行 0"));
    QCOMPARE(panelText("ColumnPanel"), QStringLiteral("列 0"));
    QCOMPARE(panelText("PathPanel"), QStringLiteral("文件路径:无"));
    QCOMPARE(child<QLabel>("LinesPanel")->minimumWidth(), 120);
    QCOMPARE(child<QLabel>("LinePanel")->minimumWidth(), 80);
    QVERIFY(!child<QCheckBox>("AutoScrollCheck")->isChecked());
}

void TestViewFileForm::viewFileLoadsGbk()
{
    // Mixes \r\n with a bare \n and leaves the last line open; both endings must load as one line
    // break, which gives three lines.
    writeFile(file("a.txt"), *Gbk::encode(u"第一行\r\n第二行\nthird"));
    // init() has already shown the form, so it is hidden here to prove that viewFile() shows it by
    // itself.
    m_form->hide();
    QVERIFY(m_form->viewFile(file("a.txt")));
    QVERIFY(m_form->isVisible());
    QCOMPARE(editor()->toPlainText(), QStringLiteral("第一行\n第二行\nthird"));
    QCOMPARE(panelText("LinesPanel"), QStringLiteral("文件共有3行"));
    QCOMPARE(panelText("PathPanel"), QStringLiteral("文件路径:") + file("a.txt"));
    QVERIFY(!m_form->isModified());
    QVERIFY(!child<QPushButton>("SaveButton")->isEnabled());

    // A modified text is replaced without asking; a missing file changes nothing.
    typeText(QStringLiteral("x"));
    // The failed call must return before it touches the editor, or the typed text and its modified
    // mark would be lost.
    QVERIFY(!m_form->viewFile(file("missing.txt")));
    QVERIFY(m_form->isModified());
    QVERIFY(m_form->viewFile(file("a.txt")));
    QVERIFY(m_prompt->shown.isEmpty());
    QVERIFY(!m_form->isModified());
}

void TestViewFileForm::editingEnablesSave()
{
    writeFile(file("a.txt"), "one\r\n");
    QVERIFY(m_form->viewFile(file("a.txt")));
    editor()->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("\rtwo"));
    QVERIFY(m_form->isModified());
    QVERIFY(child<QPushButton>("SaveButton")->isEnabled());
    QCOMPARE(panelText("LinesPanel"), QStringLiteral("文件共有2行"));

    child<QPushButton>("SaveButton")->click();
    QCOMPARE(bytesOf(file("a.txt")), QByteArray("one\r\ntwo\r\n"));
    QVERIFY(!m_form->isModified());
    QVERIFY(!child<QPushButton>("SaveButton")->isEnabled());
    QVERIFY(m_pickers->captions.isEmpty()); // the file existed: no dialog
}

// Either answer lets New go ahead; the difference lies only in what is on disk afterwards.
void TestViewFileForm::newAsksWhenModified_data()
{
    QTest::addColumn<Prompt::Answer>("answer");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("yes saves") << Prompt::Answer::Yes << QByteArray("oldx\r\n");
    QTest::newRow("no discards") << Prompt::Answer::No << QByteArray("old\r\n");
}

void TestViewFileForm::newAsksWhenModified()
{
    QFETCH(Prompt::Answer, answer);
    QFETCH(QByteArray, onDisk);
    writeFile(file("a.txt"), "old\r\n");
    QVERIFY(m_form->viewFile(file("a.txt")));
    editor()->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("x"));
    m_prompt->answers.enqueue(answer);

    child<QPushButton>("NewButton")->click();

    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().kind, PromptRecorder::Shown::Question);
    QCOMPARE(m_prompt->shown.first().title, QStringLiteral("Swapwright"));
    QCOMPARE(m_prompt->shown.first().text, QStringLiteral("文件已经被修改,确定要保存吗?"));
    QCOMPARE(bytesOf(file("a.txt")), onDisk);
    QVERIFY(editor()->toPlainText().isEmpty());
    QVERIFY(m_form->fileName().isEmpty());
    QVERIFY(!m_form->isModified());
    QCOMPARE(panelText("LinesPanel"), QStringLiteral("文件共有0行"));
    QCOMPARE(panelText("LinePanel"), QStringLiteral("行 0"));
    QCOMPARE(panelText("ColumnPanel"), QStringLiteral("列 0"));
    QCOMPARE(panelText("PathPanel"), QStringLiteral("文件路径:无"));

    child<QPushButton>("NewButton")->click(); // unmodified: no question
    QCOMPARE(m_prompt->shown.size(), 1);
}

void TestViewFileForm::openFile()
{
    writeFile(file("b.ini"), "[x]\r\ny=1\r\n");
    // Set before the click, because the fake hands it back while the click is still being handled.
    m_pickers->openFile = file("b.ini");
    child<QPushButton>("OpenButton")->click();
    QCOMPARE(m_pickers->captions.last(), QStringLiteral("请选择文本文件"));
    QCOMPARE(m_pickers->lastFilter, ViewerRules::filterString());
    QCOMPARE(editor()->toPlainText(), QStringLiteral("[x]\ny=1"));
    QCOMPARE(m_form->fileName(), file("b.ini"));
    QCOMPARE(panelText("PathPanel"), QStringLiteral("文件路径:") + file("b.ini"));

    m_pickers->openFile.clear(); // cancelled
    child<QPushButton>("OpenButton")->click();
    QCOMPARE(m_form->fileName(), file("b.ini"));
}

// A failed open must not cost the user the text, not even after No was answered to the question
// about saving it.
void TestViewFileForm::openFailureKeepsText()
{
    typeText(QStringLiteral("mine"));
    m_prompt->answers.enqueue(Prompt::Answer::No);
    m_pickers->openFile = file("missing.txt");
    child<QPushButton>("OpenButton")->click();
    // The first box is the question about the modified text, the second the failure message, which
    // last() picks.
    QCOMPARE(m_prompt->shown.size(), 2);
    const auto &box = m_prompt->shown.last();
    QCOMPARE(box.title, QStringLiteral("Swapwright"));
    QCOMPARE(box.icon, Prompt::Icon::Information);
    QVERIFY2(box.text.startsWith(QStringLiteral("文件打开失败!\r错误信息:")), qPrintable(box.text));
    // Longer than the fixed part, so an actual reason follows it; its wording depends on the
    // system and is not compared.
    QVERIFY(box.text.size() > QStringLiteral("文件打开失败!\r错误信息:").size());
    QCOMPARE(editor()->toPlainText(), QStringLiteral("mine"));
}

void TestViewFileForm::saveAsAppendsFilterExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    QTest::newRow("html") << "readme"
                          << "*.html"
                          << "readme.html";
    QTest::newRow("rpk") << "readme"
                         << "*.rpk"
                         << "readme";
    QTest::newRow("all files") << "readme"
                               << "all files ( *.* )"
                               << "readme";
    QTest::newRow("own extension") << "notes.ini"
                                   << "*.txt"
                                   << "notes.ini";
}

void TestViewFileForm::saveAsAppendsFilterExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    typeText(QStringLiteral("刀"));
    m_pickers->saveFile = file(name);
    m_pickers->selectedFilter = filter;
    child<QPushButton>("SaveAsButton")->click();
    QCOMPARE(m_pickers->captions.last(), QStringLiteral("保存文本文件"));
    QCOMPARE(m_pickers->lastFilter, ViewerRules::filterString());
    QCOMPARE(bytesOf(file(saved)), *Gbk::encode(u"刀") + "\r\n");
    QCOMPARE(m_form->fileName(), file(saved));
    QCOMPARE(panelText("PathPanel"), QStringLiteral("文件路径:") + file(saved));
    QVERIFY(!m_form->isModified());

    // "保存" of a text without a file goes through "另存为".
    child<QPushButton>("NewButton")->click();
    typeText(QStringLiteral("y"));
    m_pickers->saveFile = file(QStringLiteral("second.txt"));
    child<QPushButton>("SaveButton")->click();
    QCOMPARE(bytesOf(file(QStringLiteral("second.txt"))), QByteArray("y\r\n"));
}

void TestViewFileForm::saveFailureKeepsText()
{
    typeText(QStringLiteral("text"));
    // The folder is missing, and the save has to fail rather than create it.
    m_pickers->saveFile = file(QStringLiteral("no/such/folder/x.txt"));
    // Called directly instead of through the button, because the return value is part of the
    // check.
    QVERIFY(!m_form->saveAs());
    QCOMPARE(m_prompt->shown.size(), 1);
    QVERIFY(m_prompt->shown.first().text.startsWith(QStringLiteral("文件保存失败!\r错误信息:")));
    QCOMPARE(m_prompt->shown.first().title, QStringLiteral("Swapwright"));
    // The text, the modified mark and the empty file name all stay as they were, so another try at
    // saving starts from the same state.
    QCOMPARE(editor()->toPlainText(), QStringLiteral("text"));
    QVERIFY(m_form->isModified());
    QVERIFY(m_form->fileName().isEmpty());
}

void TestViewFileForm::findNext()
{
    // The matches start at 0, 11 and 17: "Alpha beta" takes ten characters, the line break is the
    // eleventh, and "alpha " takes six more.
    editor()->setPlainText(QStringLiteral("Alpha beta\nalpha ALPHA"));
    child<QPushButton>("FindButton")->click();
    FindReplaceDialog *find = dialog("FindDialog");
    QVERIFY(find->isVisible());
    // This missing field is what setDialog() goes by when it skips the replacement text.
    QVERIFY(!find->findChild<QLineEdit *>(QStringLiteral("ReplaceTextEdit")));
    setDialog(find, QStringLiteral("alpha"), {}, false);

    press(find, "FindNextButton");
    // A match is left selected, and the next search goes on behind it instead of finding it again.
    QCOMPARE(editor()->textCursor().selectionStart(), 0);
    QCOMPARE(editor()->textCursor().selectedText(), QStringLiteral("Alpha"));
    press(find, "FindNextButton");
    QCOMPARE(editor()->textCursor().selectionStart(), 11);
    press(find, "FindNextButton");
    QCOMPARE(editor()->textCursor().selectionStart(), 17);
    QVERIFY(m_prompt->shown.isEmpty());
    press(find, "FindNextButton"); // searched to the end only
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().text, QStringLiteral("找不到[alpha]."));
    QCOMPARE(m_prompt->shown.first().title, QStringLiteral("Swapwright"));
    QCOMPARE(m_prompt->shown.first().icon, Prompt::Icon::Information);
    // The failed search leaves the last match selected.
    QCOMPARE(editor()->textCursor().selectionStart(), 17);

    // Back at the start with case matching on, the search must pass over "Alpha" and "alpha" and
    // stop at the third word.
    editor()->moveCursor(QTextCursor::Start);
    setDialog(find, QStringLiteral("ALPHA"), {}, true);
    press(find, "FindNextButton");
    QCOMPARE(editor()->textCursor().selectionStart(), 17);
}

void TestViewFileForm::replaceOneAndAll()
{
    // Ignoring case there are four matches: "cat", "Cat", the end of "concat" and the "cat" on the
    // second line. As whole words there are three.
    editor()->setPlainText(QStringLiteral("cat Cat concat\ncat"));
    child<QPushButton>("ReplaceButton")->click();
    FindReplaceDialog *replace = dialog("ReplaceDialog");
    setDialog(replace, QStringLiteral("cat"), QStringLiteral("dog"), false);

    press(replace, "ReplaceOneButton"); // nothing selected: nothing replaced
    QCOMPARE(editor()->toPlainText(), QStringLiteral("cat Cat concat\ncat"));
    // Pressed twice to land on "Cat", whose capital differs from the search text, so the
    // comparison with the selection is tested for case as well.
    press(replace, "FindNextButton");
    press(replace, "FindNextButton");
    QCOMPARE(editor()->textCursor().selectedText(), QStringLiteral("Cat"));
    press(replace, "ReplaceOneButton"); // the selection equals, ignoring case
    QCOMPARE(editor()->toPlainText(), QStringLiteral("cat dog concat\ncat"));
    press(replace, "ReplaceOneButton"); // it did not move on to the next one
    QCOMPARE(editor()->toPlainText(), QStringLiteral("cat dog concat\ncat"));

    replace->findChild<QCheckBox *>(QStringLiteral("WholeWordCheck"))->setChecked(true);
    // The first "cat" lies before the selection just replaced, so Replace All has to cover the
    // text from its beginning; "concat" stays because it is not a whole word.
    press(replace, "ReplaceAllButton");
    QCOMPARE(editor()->toPlainText(), QStringLiteral("dog dog concat\ndog"));
    QVERIFY(m_form->isModified());
    // Two words were replaced, and a single undo must bring both back while the earlier "dog"
    // stays.
    editor()->undo(); // one edit
    QCOMPARE(editor()->toPlainText(), QStringLiteral("cat dog concat\ncat"));

    replace->findChild<QCheckBox *>(QStringLiteral("WholeWordCheck"))->setChecked(false);
    // The replacement is shorter than the match, so later matches shift as the text shrinks:
    // "concat" becomes "conc" and the last "cat" must still be hit.
    setDialog(replace, QStringLiteral("CAT"), QStringLiteral("c"), false);
    press(replace, "ReplaceAllButton");
    QCOMPARE(editor()->toPlainText(), QStringLiteral("c dog conc\nc"));
}

void TestViewFileForm::equalTextsChangeNothing()
{
    editor()->setPlainText(QStringLiteral("same same"));
    // Starts from an unmodified text, so a mark seen at the end can come only from the buttons
    // pressed below.
    editor()->document()->setModified(false);
    child<QPushButton>("ReplaceButton")->click();
    FindReplaceDialog *replace = dialog("ReplaceDialog");
    setDialog(replace, QStringLiteral("same"), QStringLiteral("same"), true);
    // Replace One does nothing without a matching selection, so a match is selected first;
    // otherwise the test would pass for the wrong reason.
    press(replace, "FindNextButton");
    press(replace, "ReplaceOneButton");
    press(replace, "ReplaceAllButton");
    QVERIFY(!m_form->isModified());
    // Catches a replacement that writes the same text again: the content would look untouched, but
    // an undo step would be left behind.
    QVERIFY(!editor()->document()->isUndoAvailable());
}

void TestViewFileForm::closeAsksAndSaves()
{
    writeFile(file("a.txt"), "a\r\n");
    QVERIFY(m_form->viewFile(file("a.txt")));
    editor()->moveCursor(QTextCursor::End);
    typeText(QStringLiteral("b"));
    m_prompt->answers.enqueue(Prompt::Answer::Yes);
    child<QPushButton>("CloseButton")->click();
    QVERIFY(m_form->isHidden());
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(bytesOf(file("a.txt")), QByteArray("ab\r\n"));

    m_form->show();
    m_form->close(); // unmodified: closes without a question
    QVERIFY(m_form->isHidden());
    QCOMPARE(m_prompt->shown.size(), 1);
}

void TestViewFileForm::caretPanels()
{
    editor()->setPlainText(QStringLiteral("first\nsecond line"));
    QCOMPARE(panelText("LinePanel"), QStringLiteral("行 0")); // until a key or a click
    editor()->setFocus();
    editor()->moveCursor(QTextCursor::Start);
    // The panels count from 1, so one step down from the first line gives 2.
    QTest::keyClick(editor(), Qt::Key_Down);
    QTRY_COMPARE(panelText("LinePanel"), QStringLiteral("行 2"));
    QTest::keyClick(editor(), Qt::Key_End);
    // "second line" has 11 characters, and the caret behind the last of them is in column 12.
    QTRY_COMPARE(panelText("ColumnPanel"), QStringLiteral("列 12"));

    const QRect first = editor()->cursorRect(QTextCursor(editor()->document()));
    QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, first.center() + QPoint(1, 0));
    QTRY_COMPARE(panelText("LinePanel"), QStringLiteral("行 1"));
    QCOMPARE(panelText("ColumnPanel"), QStringLiteral("列 1"));
}

void TestViewFileForm::autoScroll()
{
    QStringList lines;
    // With 300 lines the text is taller than the window, so the scroll bar has room to move.
    for (int i = 0; i < 300; ++i)
        lines << QString::number(i);
    editor()->setPlainText(lines.join(u'\n'));
    QScrollBar *bar = editor()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    auto *timer = child<QTimer>("AutoScrollTimer");
    QCOMPARE(timer->interval(), 1000); // a line a second
    QVERIFY(!timer->isActive());
    child<QCheckBox>("AutoScrollCheck")->setChecked(true);
    QVERIFY(timer->isActive());
    // The ticks are given here instead of waited for; no event is processed in between, so the
    // running timer adds none of its own.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    // One step of a QPlainTextEdit's vertical scroll bar is one line, so each tick must raise the
    // value by exactly 1.
    QCOMPARE(bar->value(), 1);
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(bar->value(), 2);
    child<QCheckBox>("AutoScrollCheck")->setChecked(false);
    QVERIFY(!timer->isActive());
    QCOMPARE(bar->value(), 2);
}

void TestViewFileForm::fontAndColour()
{
    QFont chosen(QStringLiteral("Monospace"), 17);
    m_pickers->font = chosen;
    child<QPushButton>("FontButton")->click();
    // Only the size is compared, so the test does not depend on which fonts are installed.
    QCOMPARE(editor()->font().pointSize(), 17);

    m_pickers->colour = QColor(Qt::yellow);
    child<QPushButton>("ColorButton")->click();
    QCOMPARE(editor()->palette().color(QPalette::Base), QColor(Qt::yellow));
    // An invalid colour is what a cancelled colour dialog returns; the yellow background has to
    // survive it.
    m_pickers->colour = QColor(); // cancelled
    child<QPushButton>("ColorButton")->click();
    QCOMPARE(editor()->palette().color(QPalette::Base), QColor(Qt::yellow));
}

// The "asks" column is true where the text on screen cannot be turned back into the file's bytes,
// or where a typed character has no GBK form.
void TestViewFileForm::inexactTextSavedOnlyWhenConfirmed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed"); // added before saving
    QTest::addColumn<bool>("asks");

    const QByteArray gbk = *Gbk::encode(u"屠龙刀");
    QTest::newRow("GBK text") << gbk + "\r\n" << QString() << false;
    QTest::newRow("GBK text, typed GBK") << gbk + "\r\n" << QStringLiteral("刀") << false;
    // FF cannot begin a GBK character, so the byte is already lost when the file is loaded.
    QTest::newRow("a stray byte") << QByteArray("ab\xFF\r\n") << QString() << true;
    // E4 B8 reads as one GBK pair, but AD is then followed by \r, which cannot complete a pair.
    QTest::newRow("UTF-8 text") << QByteArray("\xE4\xB8\xAD\r\n") << QString() << true; // 中
    // The six bytes split evenly into the pairs E6 94, BB E5 and 87 BB.
    QTest::newRow("UTF-8 that reads as GBK") // 攻击: three GBK characters that save back alike
        << QByteArray("\xE6\x94\xBB\xE5\x87\xBB\r\n") << QString() << false;
    // The file itself loads exactly; it is the typed character that makes the save inexact.
    QTest::newRow("typed a character GBK lacks") << gbk + "\r\n" << QStringLiteral("😀") << true;
}

void TestViewFileForm::inexactTextSavedOnlyWhenConfirmed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    QFETCH(bool, asks);
    writeFile(file("a.txt"), bytes);
    QVERIFY(m_form->viewFile(file("a.txt")));
    if (!typed.isEmpty())
        typeText(typed);
    else
        typeText(QStringLiteral(" ")); // modified, so that "保存" is on

    m_prompt->answers.enqueue(Prompt::Answer::No);
    const bool saved = m_form->save();
    if (!asks) {
        QVERIFY(saved);
        QVERIFY(m_prompt->shown.isEmpty());
        return;
    }
    // Refused with a question; nothing written, the text still modified.
    QVERIFY(!saved);
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().kind, PromptRecorder::Shown::Question);
    QVERIFY(m_prompt->shown.first().text.contains(QStringLiteral("\"?\"")));
    QCOMPARE(bytesOf(file("a.txt")), bytes);
    QVERIFY(m_form->isModified());

    // Confirmed: written, with "?" where the text had no GBK form.
    m_prompt->answers.enqueue(Prompt::Answer::Yes);
    QVERIFY(m_form->save());
    QCOMPARE(m_prompt->shown.size(), 2);
    QVERIFY(bytesOf(file("a.txt")).contains('?'));
    QVERIFY(!m_form->isModified());
}

void TestViewFileForm::dialogLabelsShowNoAmpersand()
{
    // A label's "&" marks its field's shortcut only when the label has a buddy; without one
    // the "&" shows.
    child<QPushButton>("FindButton")->click();
    // Both dialogs are opened before the loop, which fetches each of them by name.
    child<QPushButton>("ReplaceButton")->click();
    for (const char *name : {"FindDialog", "ReplaceDialog"}) {
        const QList<QLabel *> labels = dialog(name)->findChildren<QLabel *>();
        // Without this, a dialog in which no label was found would pass unchecked.
        QVERIFY(!labels.isEmpty());
        for (const QLabel *label : labels) {
            if (label->text().contains(u'&'))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
        }
    }
}

QTEST_MAIN(TestViewFileForm)
#include "tst_viewfileform.moc"
