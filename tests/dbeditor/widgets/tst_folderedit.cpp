// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/pickers.h"
#include "widgets/folderedit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

/// Answers the folder chooser from a field and records what it was asked.
class FakePickers final : public Pickers
{
public:
    QString folder;
    // Grows by one with each call, so its size tells how often the chooser was opened; start keeps
    // just the latest directory.
    QStringList captions;
    QString start;

    QColor pickColour(QWidget *, const QColor &) override { return {}; }
    std::optional<QFont> pickFont(QWidget *, const QFont &) override { return std::nullopt; }
    QString pickFolder(QWidget *, const QString &caption, const QString &from) override
    {
        captions << caption;
        start = from;
        return folder;
    }
    QString pickOpenFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString pickSaveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

} // namespace

// Checks when FolderEdit reports a new folder: after typing is finished, after setText() with a
// different text and after a choice in the folder chooser. init() puts a FakePickers in place of
// the real choosers, so that no dialog opens and the test decides the answer.
class TestFolderEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void designedLook();
    void typedTextReportedWhenFinished();
    void chosenFolder_data();
    void chosenFolder();

private:
    // Not owned: Pickers holds the fake from install() on. Usable between init() and cleanup().
    FakePickers *m_pickers = nullptr;
};

void TestFolderEdit::init()
{
    // Runs anew for each test and data row, so the recorded captions start out empty.
    auto pickers = std::make_unique<FakePickers>();
    m_pickers = pickers.get();
    Pickers::install(std::move(pickers));
}

void TestFolderEdit::cleanup()
{
    Pickers::install(nullptr);
    m_pickers = nullptr;
}

void TestFolderEdit::designedLook()
{
    FolderEdit box;
    auto *edit = box.findChild<QLineEdit *>();
    auto *button = box.findChild<QPushButton *>();
    QVERIFY(edit && button);
    QCOMPARE(box.text(), QStringLiteral("D:\\MirServer"));
    QVERIFY(edit->font().bold());
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::blue));
    QCOMPARE(button->text(), QStringLiteral("选择服务端目录"));
    QCOMPARE(box.toolTip(),
        QStringLiteral("请选择服务端根目录或数据库目录，如需选择指定数据库，请使用菜单栏中的打开"));
}

void TestFolderEdit::typedTextReportedWhenFinished()
{
    QWidget window;
    auto *box = new FolderEdit(&window);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    // Keyboard focus moves only within an active window, and the reports on leaving the box depend
    // on it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy changed(box, &FolderEdit::textChanged);
    auto *edit = box->findChild<QLineEdit *>();

    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("/srv/mir"));
    QCOMPARE(changed.size(), 0); // no reload per keystroke
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("/srv/mir"));

    QTest::keyClick(edit, Qt::Key_Return); // unchanged: nothing new
    other->setFocus();
    QCOMPARE(changed.size(), 1);

    // Focus given by code does not select the text, and the cursor is still at its end, so the "2"
    // is appended: "/srv/mir2".
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("2"));
    other->setFocus(); // leaving the box finishes the edit
    QTRY_COMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("/srv/mir2"));

    box->setText(QStringLiteral("/srv/mir2")); // the same text again
    QCOMPARE(changed.size(), 2);
    // Text set by code is reported as well, but only when it differs: the same text left the count
    // at 2, this one makes it 3.
    box->setText(QStringLiteral("/srv/other"));
    QCOMPARE(changed.size(), 3);
    QCOMPARE(m_pickers->captions.size(), 0);
}

void TestFolderEdit::chosenFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("viaButton");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("reports");
    QTest::newRow("chosen by the button") << "/srv/mir" << true << "/srv/mir" << 1;
    QTest::newRow("chosen by the call") << "/srv/mir" << false << "/srv/mir" << 1;
    // An empty answer stands for a closed chooser: the designed text stays and nothing is
    // reported.
    QTest::newRow("cancelled") << "" << true << "D:\\MirServer" << 0;
}

void TestFolderEdit::chosenFolder()
{
    QFETCH(QString, answer);
    QFETCH(bool, viaButton);
    QFETCH(QString, text);
    QFETCH(int, reports);
    FolderEdit box;
    QSignalSpy changed(&box, &FolderEdit::textChanged);
    m_pickers->folder = answer;
    // A click has no result to look at; the direct call must return true exactly when a folder
    // came back.
    if (viaButton)
        QTest::mouseClick(box.findChild<QPushButton *>(), Qt::LeftButton);
    else
        QCOMPARE(box.chooseFolder(), !answer.isEmpty());
    // One caption means one opening of the chooser, which starts from the text the box held at
    // that moment.
    QCOMPARE(m_pickers->captions, QStringList {QStringLiteral("请选择一个目录，软件将自动识别")});
    QCOMPARE(m_pickers->start, QStringLiteral("D:\\MirServer"));
    QCOMPARE(box.text(), text);
    QCOMPARE(changed.size(), reports);
    if (reports > 0)
        QCOMPARE(changed.at(0).at(0).toString(), text);
}

QTEST_MAIN(TestFolderEdit)
#include "tst_folderedit.moc"
