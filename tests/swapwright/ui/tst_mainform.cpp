// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "common/inifile.h"
#include "core/filewalk.h"
#include "core/historyfile.h"
#include "core/resultmodel.h"
#include "fakepickers.h"
#include "filebytes.h"
#include "gbkbytes.h"
#include "promptrecorder.h"
#include "ui/historybox.h"
#include "ui/mainform.h"
#include "ui/resultform.h"
#include "ui/viewfileform.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Text colour of the mode title and of the current mode's button. The buttons of the other modes
// are expected in black.
const QColor navy(0x00, 0x00, 0x80);

/// The lines of a text view, each with the stretches shown on `colour`.
struct ShownLine
{
    QString text;
    QStringList marked;
};

// Walks the document's blocks and, within each, its fragments. A fragment is a run of characters
// with one format, so "金币 金币" gives two marked stretches because the space between them is
// unmarked. Two matches with nothing between them would come out as one stretch.
QList<ShownLine> shownLines(const QPlainTextEdit *view, const QColor &colour)
{
    QList<ShownLine> out;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        ShownLine line {block.text(), {}};
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A format with no background set returns a default brush, whose colour is black and
            // whose style is NoBrush. Without the style test, asking for black would count all
            // unmarked text as marked.
            if (fragment.charFormat().background().color() == colour
                && fragment.charFormat().background().style() != Qt::NoBrush)
                line.marked << fragment.text();
        }
        out << line;
    }
    return out;
}

/// The top-level window named `name`: the result window and the viewer have no parent.
template<typename T>
T *topLevelWindow(const char *name)
{
    // Hidden windows are in this list too, so a form can be found before it is first shown. The
    // first match wins, so only one window of a given name and type should be alive at a time. A
    // miss ends the whole test program through qFatal, which is why callers don't check for null.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->objectName() == QLatin1String(name)) {
            if (auto *found = qobject_cast<T *>(window))
                return found;
        }
    }
    qFatal("no window %s", name);
}

} // namespace

// Drives the real windows by pressing their buttons and reading their controls, with recorders
// standing in for message boxes and folder pickers. Qt Test runs init and cleanup around each test
// and each data row, so no test sees files, settings or prompts left by another. A slot ending in
// _data fills the table for the slot of the same name.
class TestMainForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void initialState();
    void modeButtons_data();
    void modeButtons();
    void refusedRunChangesNothing_data();
    void refusedRunChangesNothing();
    void replaceRunEndToEnd();
    void findAndRestoreRuns();
    void historyRules();
    void browseNormalizesFolder();
    void viewFileFromResultList();
    void findShowsMatchingLines();
    void replaceTickedFilesOnly();
    void gbkOnlyOptionFromHistory();
    void resultWindowSizes();
    void stopKeepsFilesDone_data();
    void stopKeepsFilesDone();

private:
    // Looked up afresh on each call, so the result stays right after a test has destroyed the main
    // form and built another.
    ResultForm *resultForm() const { return topLevelWindow<ResultForm>("TfrmResult"); }
    ViewFileForm *viewFileForm() const { return topLevelWindow<ViewFileForm>("TfrmViewFile"); }
    template<typename T>
    T *child(const QString &name) const
    {
        // The main form is searched first and the result window second, so a name present in both
        // means the main form's control. The viewer is not searched; its controls have to be
        // fetched through viewFileForm.
        T *widget = m_form->findChild<T *>(name);
        if (!widget)
            widget = resultForm()->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // The argument is the history section's name in the INI file, and the control's name is that
    // plus "Box": section "FindContent" is edited in "FindContentBox". The same string therefore
    // works here and with HistoryFile.
    HistoryBox *box(const QString &section) const { return child<HistoryBox>(section + "Box"); }
    // A click() call works on a button in a hidden window or panel, but does nothing on a disabled
    // one.
    void click(const QString &button) { child<QPushButton>(button)->click(); }
    // With no argument this is the root of the sample files; tree("sub/c.txt") gives the path of
    // one of them below that root.
    QString tree(const QString &relative = {}) const
    {
        return m_dir->path() + QStringLiteral("/tree")
            + (relative.isEmpty() ? QString() : u'/' + relative);
    }
    // The INI file lies beside the "tree" folder, not in it, so runs over the tree don't meet it
    // and the file counts hold.
    QString iniPath() const { return m_dir->path() + QStringLiteral("/Quenlo.ini"); }
    // Keeps the event loop turning, which the worker's reports need in order to be applied, for up
    // to 20 seconds. isFinished also holds when no run is going, so this can be called after a
    // start that was refused.
    void waitForRun() { QTRY_VERIFY_WITH_TIMEOUT(m_form->isFinished(), 20000); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainForm> m_form;
    // Both pointers are borrowed: the objects are moved into Prompt and Pickers by init. Use them
    // only between init and cleanup.
    PromptRecorder *m_prompt = nullptr;
    FakePickers *m_pickers = nullptr;
};

void TestMainForm::init()
{
    // Assigning a new folder destroys the previous one, which removes the last test's files from
    // disk.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Has to come before the form is built, because the form already writes to its INI file while
    // starting, as initialState checks.
    qputenv("SWAPWRIGHT_INI", QFile::encodeName(iniPath()));
    auto prompt = std::make_unique<PromptRecorder>();
    m_prompt = prompt.get();
    Prompt::install(std::move(prompt));
    auto pickers = std::make_unique<FakePickers>();
    m_pickers = pickers.get();
    Pickers::install(std::move(pickers));

    // The counts in the tests rest on these three files. "OLD" is in a.txt and sub/c.txt but not
    // in b.txt, so a replace of "OLD" with subfolders goes through three files and lists two.
    // Without subfolders, sub/c.txt drops out.
    writeFile(tree("a.txt"), "one OLD\n");
    writeFile(tree("b.txt"), "none\n");
    writeFile(tree("sub/c.txt"), "OLD\n");
    m_form = std::make_unique<MainForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainForm::cleanup()
{
    // The form goes first, while the prompt and picker recorders are still installed and the INI
    // variable is still set, so whatever it does on its way out stays inside the test's
    // surroundings.
    m_form.reset();
    Prompt::install(nullptr);
    Pickers::install(nullptr);
    qunsetenv("SWAPWRIGHT_INI");
}

void TestMainForm::initialState()
{
    QCOMPARE(m_form->objectName(), QStringLiteral("TMainForm"));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Swapwright v2.5"));
    QCOMPARE(m_form->mode(), RunMode::Replace);
    QVERIFY(child<QWidget>("ReplacePanel")->isVisible());
    QVERIFY(!child<QWidget>("FindPanel")->isVisible());
    QVERIFY(!child<QWidget>("RestorePanel")->isVisible());
    QCOMPARE(child<QLabel>("ModeTitle")->text(), QStringLiteral("替换文件"));
    QVERIFY(child<QLabel>("ModeTitle")->font().bold());
    QVERIFY(child<QLabel>("ModeTitle")->font().underline());
    QCOMPARE(child<QLabel>("ModeTitle")->palette().color(QPalette::WindowText), navy);
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize()); // fixed size

    const auto *replaceMask = child<QComboBox>("ReplaceMaskBox");
    QCOMPARE(replaceMask->currentText(), QStringLiteral("*.txt"));
    QCOMPARE(replaceMask->count(), 30);
    QCOMPARE(replaceMask->itemText(29), QStringLiteral("*.bat"));
    const auto *findMask = child<QComboBox>("FindMaskBox");
    QCOMPARE(findMask->currentText(), QStringLiteral("*.*"));
    // The find list ends with the backup mask, *.rpk. Searching backups is allowed, while a
    // replace refuses that mask, as refusedRunChangesNothing shows.
    QCOMPARE(findMask->count(), 32);
    QCOMPARE(findMask->itemText(31), QStringLiteral("*.rpk"));
    for (const char *name :
        {"ReplaceCaseCheck", "BackupCheck", "ReplaceSubfoldersCheck", "FindCaseCheck",
            "FindSubfoldersCheck", "RestoreCheck", "DeleteCheck", "RestoreSubfoldersCheck"})
        QVERIFY2(!child<QCheckBox>(name)->isChecked(), name);
    QCOMPARE(child<QCheckBox>("BackupCheck")->text(), QStringLiteral("替换前备份文件(*.rpk)"));
    QCOMPARE(child<QPushButton>("StartReplaceButton")->text(), QStringLiteral("开始替换"));

    // The form writes its name and version on starting, before any run. Tests that check for an
    // unchanged INI file must therefore take their copy after the form is up.
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Software")),
        QStringLiteral("Swapwright"));
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Version")),
        QStringLiteral("v2.5 ( 20050706 )"));
    // Both windows exist from the start and are merely hidden, which is what lets the tests fetch
    // them before a run.
    QVERIFY(resultForm()->isHidden());
    QVERIFY(viewFileForm()->isHidden());
}

void TestMainForm::modeButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("title");
    QTest::newRow("find") << "FindModeButton"
                          << "FindPanel"
                          << "查找文件";
    QTest::newRow("restore") << "RestoreModeButton"
                             << "RestorePanel"
                             << "还原文件";
    QTest::newRow("replace") << "ReplaceModeButton"
                             << "ReplacePanel"
                             << "替换文件";
}

void TestMainForm::modeButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, panel);
    QFETCH(QString, title);
    // In the "restore" row this presses the same button twice, so that row also checks that
    // pressing the current mode's button leaves the mode as it is.
    click(QStringLiteral("RestoreModeButton")); // start from another mode
    click(button);
    // Compares all three panels with the expected one, so a panel left showing from the previous
    // mode fails the row as well.
    for (const char *name : {"ReplacePanel", "FindPanel", "RestorePanel"})
        QCOMPARE(child<QWidget>(name)->isVisible(), panel == QLatin1String(name));
    QCOMPARE(child<QLabel>("ModeTitle")->text(), title);
    for (const char *name : {"ReplaceModeButton", "FindModeButton", "RestoreModeButton"}) {
        const QColor expected = button == QLatin1String(name) ? navy : QColor(Qt::black);
        QCOMPARE(child<QPushButton>(name)->palette().color(QPalette::ButtonText), expected);
    }
}

void TestMainForm::refusedRunChangesNothing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    QTest::newRow("replace, no folder") << "StartReplaceButton"
                                        << ""
                                        << "OLD"
                                        << "*.txt"
                                        << "提示..."
                                        << "请选择需要替换的文件夹!";
    // The test uses "NEW" as the replacement in each replace row, so searching for "NEW" makes the
    // two texts equal.
    QTest::newRow("replace, equal") << "StartReplaceButton"
                                    << "TREE"
                                    << "NEW"
                                    << "*.txt"
                                    << "出错了..."
                                    << "查找和替换的内容不能相等!";
    // The upper-case mask checks that the ban on the backup format ignores case.
    QTest::newRow("replace, backups") << "StartReplaceButton"
                                      << "TREE"
                                      << "OLD"
                                      << "*.RPK"
                                      << "出错了..."
                                      << "文件格式不能为\"Swapwright\"的备份文件格式[.rpk]!";
    // The message shows the mask as it was used: " *.PAS " has lost its outer spaces and become
    // *.pas. Unlike a bad mask, this is known only after the folder has been searched.
    QTest::newRow("replace, no match") << "StartReplaceButton"
                                       << "TREE"
                                       << "OLD"
                                       << " *.PAS "
                                       << "提示..."
                                       << "文件夹无[*.pas]类型文件,操作失败!";
    QTest::newRow("find, bad folder") << "StartFindButton"
                                      << "/no/such"
                                      << ""
                                      << "*.*"
                                      << "出错了..."
                                      << "需要查找的文件夹无效!";
    QTest::newRow("find, second char") << "StartFindButton"
                                       << "TREE"
                                       << ""
                                       << "*txt"
                                       << "出错了..."
                                       << "文件格式的第二个字符必须为\".\"号! 格式如:*.txt";
    // The sample tree holds no .rpk file. The empty text and mask are just fillers, as the restore
    // panel has neither box.
    QTest::newRow("restore, nothing") << "StartRestoreButton"
                                      << "TREE"
                                      << ""
                                      << ""
                                      << "提示..."
                                      << "文件夹无[*.rpk]类型文件,操作失败!";
}

void TestMainForm::refusedRunChangesNothing()
{
    QFETCH(QString, start);
    QFETCH(QString, folder);
    QFETCH(QString, findText);
    QFETCH(QString, mask);
    QFETCH(QString, title);
    QFETCH(QString, message);
    // The table is filled before init has made the temporary folder, so a row can't hold the real
    // path. The word TREE stands for it until here.
    if (folder == QLatin1String("TREE"))
        folder = tree();
    // "StartReplaceButton" loses its first 5 characters, giving "ReplaceButton", and then its last
    // 6, giving "Replace". The names of the mode button, path box and start button are all built
    // on this word.
    const QString prefix = start.mid(5).chopped(6); // Replace, Find, Restore
    click(prefix + QStringLiteral("ModeButton"));
    box(prefix + QStringLiteral("Path"))->setEditText(folder);
    if (prefix == QLatin1String("Replace")) {
        box(QStringLiteral("FindContent"))->setEditText(findText);
        box(QStringLiteral("ReplaceContent"))->setEditText(QStringLiteral("NEW"));
        child<QComboBox>("ReplaceMaskBox")->setEditText(mask);
    } else if (prefix == QLatin1String("Find")) {
        // The plain "FindContent" box belongs to the replace panel; the find panel's own box is
        // "FindFindContent".
        box(QStringLiteral("FindFindContent"))->setEditText(findText);
        child<QComboBox>("FindMaskBox")->setEditText(mask);
    }
    const QByteArray iniBefore = bytesOf(iniPath());

    click(start);
    waitForRun(); // a run that finds no file ends by itself

    // Some rows are refused within the click and others only once the worker has reported, so the
    // message is waited for. Exactly one may appear.
    QTRY_COMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().kind, PromptRecorder::Shown::Message);
    QCOMPARE(m_prompt->shown.first().title, title);
    QCOMPARE(m_prompt->shown.first().text, message);
    QCOMPARE(m_prompt->shown.first().icon, Prompt::Icon::Warning);
    QCOMPARE(bytesOf(iniPath()), iniBefore); // no history saved
    QVERIFY(m_form->isVisible());
    QVERIFY(resultForm()->isHidden());
    QVERIFY(child<QPushButton>(start)->isEnabled());
    QCOMPARE(bytesOf(tree("a.txt")), QByteArray("one OLD\n"));
}

void TestMainForm::replaceRunEndToEnd()
{
    box(QStringLiteral("ReplacePath"))->setEditText(tree());
    box(QStringLiteral("FindContent"))->setEditText(QStringLiteral("OLD"));
    box(QStringLiteral("ReplaceContent"))->setEditText(QStringLiteral("新"));
    child<QCheckBox>("ReplaceSubfoldersCheck")->setChecked(true);
    child<QCheckBox>("BackupCheck")->setChecked(true);
    ResultForm *result = resultForm();
    // Watches the model's signals and indexes while the run adds its rows, and turns a broken
    // model rule into a test failure. It has to be attached before the start to see the whole run.
    QAbstractItemModelTester tester(result->model());

    click(QStringLiteral("StartReplaceButton"));

    // Right after the start, before any report is applied: the run is going and the buttons are
    // off. Closing the result window then asks whether to stop (answered No: it goes on).
    QVERIFY(m_prompt->shown.isEmpty());
    QVERIFY(!m_form->isFinished());
    for (const char *name : {"ReplaceBrowseButton", "FindBrowseButton", "RestoreBrowseButton",
             "StartReplaceButton", "StartFindButton", "StartRestoreButton", "ReplaceModeButton",
             "FindModeButton", "RestoreModeButton", "ExitButton"})
        QVERIFY2(!child<QPushButton>(name)->isEnabled(), name);
    QVERIFY(child<QPushButton>("StopButton")->isEnabled());
    // The window is not showing yet, but close() sends the close event to a hidden window too. No
    // answer was queued in the recorder, so it replies with its default.
    result->close();
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().kind, PromptRecorder::Shown::Question);
    QCOMPARE(m_prompt->shown.first().text, QStringLiteral("操作正在进行中,确定要停止吗?"));
    QVERIFY(!m_form->isFinished());

    // The worker finds the files: the result window takes over and the histories are saved.
    QTRY_VERIFY(result->isVisible());
    QVERIFY(m_form->isHidden());
    QCOMPARE(result->windowTitle(), QStringLiteral("Swapwright - 替换结果"));
    QCOMPARE(child<QLineEdit>("OperationLine")->text(),
        QStringLiteral("文件: [ *.txt ]    替换字符:[ OLD ] ==> [ 新 ]"));
    // The window shows the normalised folder, while the history below keeps the path just as it
    // was typed.
    QCOMPARE(child<QLineEdit>("RootLine")->text(), NormalizePath(tree()));
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("FindContent")), QStringList {"OLD"});
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("ReplacePath")), QStringList {tree()});

    waitForRun();
    QCOMPARE(child<QProgressBar>("ProgressBar")->maximum(), 3); // counted by the worker
    QCOMPARE(child<QProgressBar>("ProgressBar")->value(), 3);
    QVERIFY(!child<QPushButton>("StopButton")->isEnabled());
    // Three files were gone through, but b.txt doesn't hold "OLD", so only a.txt and sub/c.txt get
    // a row.
    QCOMPARE(result->model()->rowCount(), 2);
    QCOMPARE(child<QLineEdit>("FolderLine")->text().isEmpty(), false);
    for (const char *name : {"StartReplaceButton", "ExitButton", "FindModeButton"})
        QVERIFY2(child<QPushButton>(name)->isEnabled(), name);
    QCOMPARE(box(QStringLiteral("FindContent"))->entries(), QStringList {"OLD"}); // reloaded
    QCOMPARE(box(QStringLiteral("FindContent"))->typed(), QStringLiteral("OLD"));
    // The new character is written as its two GBK bytes, D0 C2, and the bare line feed has become
    // CR LF. The backup on the next line keeps the original bytes, line feed included.
    QCOMPARE(bytesOf(tree("a.txt")), QByteArray("one \xD0\xC2\r\n"));
    QCOMPARE(bytesOf(tree("a.txt.rpk")), QByteArray("one OLD\n"));

    result->close();
    QVERIFY(result->isHidden());
    QVERIFY(m_form->isVisible());
}

void TestMainForm::findAndRestoreRuns()
{
    writeFile(tree("a.txt.rpk"), "saved\n");
    click(QStringLiteral("FindModeButton"));
    box(QStringLiteral("FindPath"))->setEditText(tree());
    click(QStringLiteral("StartFindButton"));
    ResultForm *result = resultForm();
    // Read straight after the click with no wait: the title and the operation line are set by the
    // start itself, not by a report from the worker.
    QCOMPARE(result->windowTitle(), QStringLiteral("Swapwright - 查找结果"));
    QCOMPARE(child<QLineEdit>("OperationLine")->text(),
        QStringLiteral("查找文件: [ *.* ]    包含字符:[  ]"));
    waitForRun();
    // An empty search text accepts every file that fits the mask, and *.* takes in the backup. The
    // subfolder box is clear, so sub/c.txt is not listed.
    QCOMPARE(result->model()->rowCount(), 3); // a.txt, b.txt, a.txt.rpk
    result->close();

    click(QStringLiteral("RestoreModeButton"));
    box(QStringLiteral("RestorePath"))->setEditText(tree());
    child<QCheckBox>("RestoreCheck")->setChecked(true);
    child<QCheckBox>("DeleteCheck")->setChecked(true);
    click(QStringLiteral("StartRestoreButton"));
    QCOMPARE(result->windowTitle(), QStringLiteral("Swapwright - 还原结果"));
    QCOMPARE(child<QLineEdit>("OperationLine")->text(), QStringLiteral("还原文件: [ *.rpk ]"));
    QCOMPARE(result->model()->rowCount(), 0); // emptied for the new run
    waitForRun();
    QCOMPARE(result->model()->rowCount(), 1);
    QCOMPARE(result->model()->row(0).status, QStringLiteral("完成"));
    // A restore puts back the backup's bytes as they are: the bare line feed stays, where a
    // replace would write CR LF. With the delete box ticked, the backup is gone afterwards.
    QCOMPARE(bytesOf(tree("a.txt")), QByteArray("saved\n"));
    QVERIFY(!QFile::exists(tree("a.txt.rpk")));
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("RestorePath")), QStringList {tree()});
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("FindPath")), QStringList {tree()});
}

void TestMainForm::historyRules()
{
    // Eight earlier texts, newest first.
    HistoryFile history(iniPath());
    QStringList eight;
    for (int i = 8; i >= 1; --i) {
        // The last argument is the list as it stood before this save, so it is extended only after
        // the call. Saving runs from t8 down to t1, which leaves t1 as the newest and the list as
        // t1 to t8.
        history.save(QStringLiteral("FindContent"), QStringLiteral("t%1").arg(i), eight);
        eight.prepend(QStringLiteral("t%1").arg(i));
    }
    // The boxes are filled when the form is built, so the saved texts show only in a new one. The
    // old form is destroyed first, so that lookups by window name can't find its windows.
    m_form.reset();
    m_form = std::make_unique<MainForm>();
    QCOMPARE(box(QStringLiteral("FindContent"))->entries(), eight);

    box(QStringLiteral("ReplacePath"))->setEditText(tree());
    box(QStringLiteral("FindContent"))->setEditText(QStringLiteral("t5")); // already listed
    box(QStringLiteral("ReplaceContent"))->setEditText(QStringLiteral("x"));
    click(QStringLiteral("StartReplaceButton"));
    waitForRun();
    // The sample files don't hold "t5", but the run did find files, so the histories are saved. A
    // text already in the list keeps its place and is not moved to the front.
    QCOMPARE(box(QStringLiteral("FindContent"))->entries(), eight);
    QCOMPARE(box(QStringLiteral("ReplaceContent"))->entries(), QStringList {"x"});
    resultForm()->close();

    box(QStringLiteral("FindContent"))->setEditText(QStringLiteral("x"));
    box(QStringLiteral("ReplaceContent"))->setEditText(QStringLiteral("t5"));
    click(QStringLiteral("StartReplaceButton"));
    waitForRun();
    // The list holds at most eight texts: "x" goes in front, t1 to t7 move down one place and t8
    // drops out.
    const QStringList expected = QStringList {"x"} + eight.mid(0, 7);
    QCOMPARE(box(QStringLiteral("FindContent"))->entries(), expected);
    QCOMPARE(box(QStringLiteral("FindContent"))->typed(), QStringLiteral("x"));
    // Each box has its own list, so "t5" is new here although FindContent already has it. The
    // extra brackets keep the macro from splitting its arguments at the comma.
    QCOMPARE(box(QStringLiteral("ReplaceContent"))->entries(), (QStringList {"t5", "x"}));
}

void TestMainForm::browseNormalizesFolder()
{
    QString picked = tree();
#ifndef Q_OS_WIN
    // Elsewhere than on Windows the path is given backslashes, so the box can match the normalised
    // path only if the form has converted what the picker returned.
    picked.replace(u'/', u'\\');
#endif
    m_pickers->folder = picked;
    click(QStringLiteral("FindModeButton"));
    click(QStringLiteral("FindBrowseButton"));
    QCOMPARE(m_pickers->captions.last(), QStringLiteral("请选择需要查找的目录:"));
    QCOMPARE(box(QStringLiteral("FindPath"))->typed(), NormalizePath(tree()));

    m_pickers->folder.clear(); // cancelled: the box keeps its text
    click(QStringLiteral("RestoreModeButton"));
    box(QStringLiteral("RestorePath"))->setEditText(QStringLiteral("kept"));
    click(QStringLiteral("RestoreBrowseButton"));
    QCOMPARE(m_pickers->captions.last(), QStringLiteral("请选择需要还原的目录:"));
    QCOMPARE(box(QStringLiteral("RestorePath"))->typed(), QStringLiteral("kept"));
    click(QStringLiteral("ReplaceModeButton"));
    click(QStringLiteral("ReplaceBrowseButton"));
    QCOMPARE(m_pickers->captions.last(), QStringLiteral("请选择需要替换的目录:"));
}

void TestMainForm::viewFileFromResultList()
{
    writeFile(tree("Mixed Case.TXT"), "第一行\r\nsecond\r\n");
    QFile file(tree("Mixed Case.TXT"));
    // WriteOnly empties the file on opening, so the bytes written above are replaced by the same
    // text in GBK.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*Gbk::encode(u"第一行\r\nsecond\r\n"));
    file.close();
    click(QStringLiteral("FindModeButton"));
    box(QStringLiteral("FindPath"))->setEditText(tree());
    box(QStringLiteral("FindFindContent"))->setEditText(QStringLiteral("second"));
    click(QStringLiteral("StartFindButton"));
    waitForRun();
    ResultForm *result = resultForm();
    QCOMPARE(result->model()->rowCount(), 1);
    // The list shows the name in lower case, but the viewer below must open "Mixed Case.TXT" as
    // spelt on disk. On a file system that tells case apart, the lower-case name would not be
    // found.
    QCOMPARE(result->model()->row(0).fileName, QStringLiteral("mixed case.txt"));

    auto *list = child<QTableView>("ResultList");
    auto *action = list->findChild<QAction *>(QStringLiteral("ViewFileAction"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("查看文件"));
    ViewFileForm *viewer = viewFileForm();
    action->trigger(); // nothing selected: nothing happens
    QVERIFY(viewer->isHidden());

    list->selectRow(0);
    action->trigger();
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->fileName(), tree("Mixed Case.TXT"));
    // The line breaks arrive as plain line feeds, and the break that ends the last line adds no
    // empty line to the view.
    QCOMPARE(viewer->findChild<QPlainTextEdit *>(QStringLiteral("Editor"))->toPlainText(),
        QStringLiteral("第一行\nsecond"));
    QCOMPARE(viewer->findChild<QLabel *>(QStringLiteral("PathPanel"))->text(),
        QStringLiteral("文件路径:") + tree("Mixed Case.TXT"));
    viewer->hide();

    // A double-click does the same.
    const QRect cell = list->visualRect(result->model()->index(0, 2));
    // A real double-click starts with a press on the same row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(viewer->isVisible());
    viewer->hide();
}

void TestMainForm::findShowsMatchingLines()
{
    // Three matches on two lines in UTF-8, and in the next file one match on the second line in
    // GBK. Each file must be searched in its own encoding for both to be listed.
    writeFile(tree("u.txt"), QStringLiteral("金币 x\nabc 金币 金币\n").toUtf8());
    writeFile(tree("g.txt"), gbk(QStringLiteral("第一行\r\n兑换金币\r\n")));
    click(QStringLiteral("FindModeButton"));
    QVERIFY(!child<QCheckBox>("FindGbkOnlyCheck")->isChecked()); // each file's encoding
    box(QStringLiteral("FindPath"))->setEditText(tree());
    box(QStringLiteral("FindFindContent"))->setEditText(QStringLiteral("金币"));
    click(QStringLiteral("StartFindButton"));
    waitForRun();
    ResultForm *result = resultForm();
    QAbstractItemModelTester tester(result->model());
    QCOMPARE(result->model()->rowCount(), 2);
    auto *list = child<QTableView>("ResultList");
    auto *lines = child<QPlainTextEdit>("MatchLines");
    QVERIFY(lines->isVisible());
    QVERIFY(child<QPushButton>("ReplaceTickedButton")->isEnabled());

    // Finds a row by its file name, as the order in which files are reported is not something the
    // test relies on.
    const auto rowOf = [result](const QString &name) {
        for (int i = 0; i < result->model()->rowCount(); ++i) {
            if (result->model()->row(i).fileName == name)
                return i;
        }
        return -1;
    };
    const int utf8Row = rowOf(QStringLiteral("u.txt"));
    const int gbkRow = rowOf(QStringLiteral("g.txt"));
    QVERIFY(utf8Row >= 0 && gbkRow >= 0);
    const auto cell = [result](int row, int column) {
        return result->model()->index(row, column).data().toString();
    };
    // Counts matches, not lines: u.txt has one on its first line and two on its second.
    QCOMPARE(cell(utf8Row, ResultRow::Matches), QStringLiteral("3"));
    QCOMPARE(cell(utf8Row, ResultRow::Encoding), QStringLiteral("UTF-8"));
    QCOMPARE(cell(gbkRow, ResultRow::Matches), QStringLiteral("1"));
    QCOMPARE(cell(gbkRow, ResultRow::Encoding), QStringLiteral("GBK"));
    QCOMPARE(result->model()->headerData(ResultRow::Matches, Qt::Horizontal).toString(),
        QStringLiteral("匹配数"));

    list->selectRow(utf8Row);
    QList<ShownLine> shown = shownLines(lines, ResultForm::foundColour());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("1: 金币 x"));
    QCOMPARE(shown[0].marked, QStringList {"金币"});
    QCOMPARE(shown[1].text, QStringLiteral("2: abc 金币 金币"));
    QCOMPARE(shown[1].marked, QStringList({"金币", "金币"}));
    QVERIFY(child<QLabel>("MatchSummary")->text().contains(QStringLiteral("共3处")));
    QVERIFY(child<QLabel>("MatchSummary")->text().contains(QStringLiteral("UTF-8")));

    list->selectRow(gbkRow);
    shown = shownLines(lines, ResultForm::foundColour());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("2: 兑换金币"));
    QCOMPARE(shown[0].marked, QStringList {"金币"});

    // Typing a replacement (as an input method commits Chinese text) previews each line as it
    // will read.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("元宝"));
    // Sent as an event so that the line edit treats it as typing; setText would not emit
    // textEdited.
    QApplication::sendEvent(child<QLineEdit>("TickedReplacement"), &typed);
    shown = shownLines(lines, ResultForm::replacedColour());
    // The one matching line now takes two rows in the view: the line as it is and, after an arrow,
    // the line as it will read.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("2: 兑换金币"));
    QCOMPARE(shown[1].text, QStringLiteral(" → 兑换元宝"));
    QCOMPARE(shown[1].marked, QStringList {"元宝"});
    QCOMPARE(
        bytesOf(tree("g.txt")), gbk(QStringLiteral("第一行\r\n兑换金币\r\n"))); // a preview only
}

void TestMainForm::replaceTickedFilesOnly()
{
    // The three files differ in encoding, byte order mark and line ends, so the checks after the
    // run can tell what a replace keeps and what it changes.
    const QByteArray bom("\xEF\xBB\xBF");
    writeFile(tree("g.txt"), gbk(QStringLiteral("兑换金币\n")));
    writeFile(tree("u.txt"), QStringLiteral("金币\n").toUtf8());
    writeFile(tree("m.txt"), bom + QStringLiteral("一 金币\r\n").toUtf8());
    click(QStringLiteral("FindModeButton"));
    box(QStringLiteral("FindPath"))->setEditText(tree());
    box(QStringLiteral("FindFindContent"))->setEditText(QStringLiteral("金币"));
    click(QStringLiteral("StartFindButton"));
    waitForRun();
    ResultForm *result = resultForm();
    ResultModel *model = result->model();
    QCOMPARE(model->rowCount(), 3);
    int unticked = -1;
    for (int i = 0; i < model->rowCount(); ++i) {
        // Each file found starts out ticked, and the tick belongs to the number column. Leaving a
        // file out therefore takes an explicit untick.
        QCOMPARE(
            model->index(i, ResultRow::Number).data(Qt::CheckStateRole).value<Qt::CheckState>(),
            Qt::Checked);
        if (model->row(i).fileName == QLatin1String("u.txt"))
            unticked = i;
    }
    QVERIFY(model->setData(
        model->index(unticked, ResultRow::Number), Qt::Unchecked, Qt::CheckStateRole));

    child<QLineEdit>("TickedReplacement")->setText(QStringLiteral("元宝"));
    child<QCheckBox>("TickedBackupCheck")->setChecked(true);
    click(QStringLiteral("ReplaceTickedButton"));
    QVERIFY(m_prompt->shown.isEmpty());
    QCOMPARE(result->windowTitle(), QStringLiteral("Swapwright - 替换结果"));
    waitForRun();
    QVERIFY(result->isVisible());
    // The list now belongs to the replace run: the two ticked files have rows and the unticked
    // u.txt has gone.
    QCOMPARE(model->rowCount(), 2);
    QStringList names {model->row(0).fileName, model->row(1).fileName};
    names.sort();
    QCOMPARE(names, QStringList({"g.txt", "m.txt"}));
    // GBK stays GBK, and the line feed becomes CR LF. In m.txt, checked next, the byte order mark
    // and UTF-8 are kept, and its line ends were CR LF already.
    QCOMPARE(bytesOf(tree("g.txt")), gbk(QStringLiteral("兑换元宝\r\n")));
    QCOMPARE(bytesOf(tree("m.txt")), bom + QStringLiteral("一 元宝\r\n").toUtf8());
    QCOMPARE(bytesOf(tree("u.txt")), QStringLiteral("金币\n").toUtf8());
    QCOMPARE(bytesOf(tree("g.txt.rpk")), gbk(QStringLiteral("兑换金币\n")));
    QVERIFY(!QFile::exists(tree("u.txt.rpk")));
    // Other files holding nothing of the text stay as they were.
    QCOMPARE(bytesOf(tree("a.txt")), QByteArray("one OLD\n"));
    // A replace's rows have no ticks and offer no further replace.
    QVERIFY(child<QWidget>("ReplaceTickedBar")->isHidden());
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable));

    // With only backups ticked nothing starts: a backup is never rewritten.
    result->close();
    click(QStringLiteral("StartFindButton"));
    waitForRun();
    // g.txt and m.txt now hold the new text, so they no longer match, but their backups still hold
    // the old one.
    QCOMPARE(model->rowCount(), 3); // u.txt and the two backups
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->row(i).fileName == QLatin1String("u.txt"))
            QVERIFY(model->setData(
                model->index(i, ResultRow::Number), Qt::Unchecked, Qt::CheckStateRole));
    }
    // Two files are still ticked, so the refusal below comes from their being backups and not from
    // an empty selection.
    QCOMPARE(model->tickedFiles().size(), 2);
    child<QLineEdit>("TickedReplacement")->setText(QStringLiteral("元宝"));
    click(QStringLiteral("ReplaceTickedButton"));
    QCOMPARE(m_prompt->shown.size(), 1);
    QCOMPARE(m_prompt->shown.first().text, QStringLiteral("请勾选需要替换的文件!"));
    QVERIFY(m_form->isFinished());
    // The title still names the find, so the refusal came before the window was turned over to a
    // new run.
    QCOMPARE(result->windowTitle(), QStringLiteral("Swapwright - 查找结果"));
    QCOMPARE(bytesOf(tree("u.txt")), QStringLiteral("金币\n").toUtf8());
}

void TestMainForm::gbkOnlyOptionFromHistory()
{
    IniFile ini(iniPath());
    // Loaded before the change so that saving keeps the entries the form has already written.
    ini.load();
    ini.setValue(QStringLiteral("Options"), QStringLiteral("Encoding"), QStringLiteral("gbk"));
    QVERIFY(ini.save());
    writeFile(tree("u.txt"), QStringLiteral("金币\n").toUtf8());
    // The option is read while the form starts, so the form is rebuilt to pick it up.
    m_form.reset();
    m_form = std::make_unique<MainForm>();
    QVERIFY(child<QCheckBox>("ReplaceGbkOnlyCheck")->isChecked());
    QVERIFY(child<QCheckBox>("FindGbkOnlyCheck")->isChecked());

    click(QStringLiteral("FindModeButton"));
    box(QStringLiteral("FindPath"))->setEditText(tree());
    box(QStringLiteral("FindFindContent"))->setEditText(QStringLiteral("金币"));
    click(QStringLiteral("StartFindButton"));
    waitForRun();
    // In UTF-8 the text is the bytes E9 87 91 E5 B8 81, while a GBK search looks for BD F0 B1 D2,
    // so nothing matches.
    QCOMPARE(resultForm()->model()->rowCount(), 0); // a UTF-8 file read as GBK
    resultForm()->close();

    child<QCheckBox>("FindGbkOnlyCheck")->setChecked(false);
    QVERIFY(!child<QCheckBox>("ReplaceGbkOnlyCheck")->isChecked()); // one option
    click(QStringLiteral("StartFindButton"));
    waitForRun();
    QCOMPARE(resultForm()->model()->rowCount(), 1);
    // The cleared box has reached the INI file by the end of the run, so the next start would
    // detect each file's encoding again.
    QCOMPARE(HistoryFile(iniPath()).encodingRule(), EncodingRule::Detect);
}

void TestMainForm::resultWindowSizes()
{
    ResultForm *result = resultForm();
    QCOMPARE(result->objectName(), QStringLiteral("TfrmResult"));
    QCOMPARE(result->size(), QSize(715, 437));
    QCOMPARE(result->minimumSize(), QSize(300, 300));
    result->show();
    QVERIFY(QTest::qWaitForWindowExposed(result));
    result->resize(900, 500);
    // The lines and the progress bar stay 100 pixels narrower than the window: 800 at 900 and 300
    // at 400. The layout follows through events, hence the wait.
    QTRY_COMPARE(child<QLineEdit>("OperationLine")->width(), 800);
    QCOMPARE(child<QProgressBar>("ProgressBar")->width(), 800);
    result->resize(400, 400);
    QTRY_COMPARE(child<QLineEdit>("RootLine")->width(), 300);
    QCOMPARE(result->width(), 400);
    auto *list = child<QTableView>("ResultList");
    QCOMPARE(list->columnWidth(ResultRow::FileName), 150);
    QCOMPARE(list->columnWidth(ResultRow::Extension), 55);
    QCOMPARE(list->columnWidth(ResultRow::Folder), 250);
    QCOMPARE(list->columnWidth(ResultRow::Date), 120);
    QCOMPARE(list->columnWidth(ResultRow::Remark), 400);
    QCOMPARE(result->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    QCOMPARE(result->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("备注"));

    // Minimising the result window minimises the program.
    result->showMinimized();
    // The change of window state may arrive later through the event loop, so it is waited for.
    QTRY_VERIFY(m_form->isMinimized());
    result->showNormal();
    result->close();
}

void TestMainForm::stopKeepsFilesDone_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("停止") << false;
    QTest::newRow("closing the window, answered Yes") << true;
}

void TestMainForm::stopKeepsFilesDone()
{
    QFETCH(bool, byClosing);
    // Enough files that the stop arrives while many are still waiting. With only a few, the worker
    // could finish first and there would be nothing left to stop.
    const int files = 300;
    // The number is padded to three digits, giving f000.txt to f299.txt. The check after the run
    // builds the same names.
    for (int i = 0; i < files; ++i)
        writeFile(tree(QStringLiteral("many/f%1.txt").arg(i, 3, 10, QLatin1Char('0'))), "x OLD\n");
    box(QStringLiteral("ReplacePath"))->setEditText(tree(QStringLiteral("many")));
    box(QStringLiteral("FindContent"))->setEditText(QStringLiteral("OLD"));
    box(QStringLiteral("ReplaceContent"))->setEditText(QStringLiteral("NEW"));
    ResultForm *result = resultForm();

    click(QStringLiteral("StartReplaceButton"));
    // The worker is barely started: hundreds of files with a disk sync each are still ahead.
    if (byClosing) {
        // Queued before the close, because the question is asked inside close() and needs its
        // answer there.
        m_prompt->answers.enqueue(Prompt::Answer::Yes);
        result->close();
    } else {
        click(QStringLiteral("StopButton"));
    }
    waitForRun();

    const QList<ResultRow> &rows = result->model()->rows();
    QVERIFY(!rows.isEmpty());
    // A stopped run ends with a row that has this status and no file name. It stands for the stop
    // itself and not for a file.
    QCOMPARE(rows.last().status, QStringLiteral("停止"));
    QVERIFY(rows.last().fileName.isEmpty());
    qsizetype rewritten = 0;
    for (int i = 0; i < files; ++i) {
        const QByteArray bytes
            = bytesOf(tree(QStringLiteral("many/f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
        // Each file must be either fully rewritten or exactly as it was; a partly written one
        // matches neither. The CR LF also shows which files the worker has been through.
        QVERIFY2(bytes == "x NEW\r\n" || bytes == "x OLD\n", bytes.constData());
        rewritten += bytes == "x NEW\r\n";
    }
    // Files done stay done, each with its row; the rest are untouched.
    QCOMPARE(rewritten, rows.size() - 1);
    QVERIFY(rewritten < files);
    // Hidden files are counted as well, so a working file left behind by the interrupted run would
    // push the number above 300.
    QVERIFY(
        QDir(tree(QStringLiteral("many"))).entryList(QDir::Hidden | QDir::Files).size() == files);
    QVERIFY(child<QPushButton>("StartReplaceButton")->isEnabled());
    if (byClosing) {
        QVERIFY(result->isHidden()); // closed once the run had stopped
        QVERIFY(m_form->isVisible());
    } else {
        QVERIFY(result->isVisible());
        QVERIFY(!child<QPushButton>("StopButton")->isEnabled());
    }
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
