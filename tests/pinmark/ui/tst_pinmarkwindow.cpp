// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/pickers.h"
#include "ui/colourpicker.h"
#include "ui/pinmarkwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace {

/// Answers the colour dialog with a fixed colour and counts the questions.
class FakePickers final : public Pickers
{
public:
    QColor answer;
    // Counts cancelled questions as well as answered ones, since it goes up before the answer is
    // returned.
    int asked = 0;
    QColor pickColour(QWidget *, const QColor &) override
    {
        ++asked;
        return answer;
    }
    std::optional<QFont> pickFont(QWidget *, const QFont &) override { return std::nullopt; }
    QString pickFolder(QWidget *, const QString &, const QString &) override { return {}; }
    QString pickOpenFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString pickSaveFile(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

// Each generation writes this line once, ahead of its data lines. It ends in CR LF because log()
// hands back text in that form.
const QString comment = QStringLiteral(";请将以下内容复制到您的客户端补丁[MapDesc1.dat]中...\r\n");

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every test starts from a new
// window with default settings and a new fake picker. The tests reach the controls by object name
// and judge the outcome mainly by the text in the log box.
class TestPinmarkWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void initialState();
    void exampleDual();
    void singleModeAndAppend();
    void typedColourText();
    void colourPicked();
    void stayOnTop();

private:
    // Searches the window's whole object tree by type and object name. A missing name or a wrong
    // type ends the whole test program through qFatal, so callers use the result without a null
    // check.
    template<typename T>
    T *child(const QString &name) const
    {
        T *widget = m_window->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // A text box holds line breaks, not CR LF; the clipboard gives the platform's line end.
    QString log() const
    {
        return child<QPlainTextEdit>(QStringLiteral("编辑框_日志"))
            ->toPlainText()
            .replace(u'\n', QStringLiteral("\r\n"));
    }
    // The clicked handlers run before click() returns, so a test can read the log straight
    // afterwards. A disabled button would ignore the call.
    void click(const QString &button) { child<QPushButton>(button)->click(); }

    PinmarkWindow *m_window = nullptr;
    // Borrowed: ownership goes to Pickers::install(), so use it only between init() and cleanup().
    FakePickers *m_pickers = nullptr;
};

void TestPinmarkWindow::init()
{
    auto pickers = std::make_unique<FakePickers>();
    // Taken before the move, which leaves the unique_ptr empty.
    m_pickers = pickers.get();
    Pickers::install(std::move(pickers));
    m_window = new PinmarkWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestPinmarkWindow::cleanup()
{
    // The window goes first, so the fake is still installed while it is being destroyed.
    delete m_window;
    m_window = nullptr;
    Pickers::install(nullptr);
}

void TestPinmarkWindow::initialState()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Pinmark V1.0.0.0 Build 20200908"));
    QCOMPARE(m_window->size(), QSize(526, 387));
    QCOMPARE(child<QLineEdit>(QStringLiteral("编辑框_颜色"))->text(), QStringLiteral("$00D8D8"));
    // The text is in blue, green, red order: $00D8D8 is blue 00, green D8, red D8, hence
    // QColor(0xD8, 0xD8, 0x00).
    QCOMPARE(child<QLineEdit>(QStringLiteral("编辑框_颜色"))->palette().color(QPalette::Text),
        QColor(0xD8, 0xD8, 0x00));
    QCOMPARE(child<ColourPicker>(QStringLiteral("颜色选择器1"))->colour(), 0x00D8D8u);
    auto *mode = child<QComboBox>(QStringLiteral("组合框1"));
    QCOMPARE(mode->currentText(), QStringLiteral("全景模式"));
    QCOMPARE(mode->itemText(1), QStringLiteral("局部模式"));
    for (const QString &box :
        {QStringLiteral("选择框1"), QStringLiteral("选择框2"), QStringLiteral("选择框3")})
        QVERIFY(child<QCheckBox>(box)->isChecked());
    QCOMPARE(child<QCheckBox>(QStringLiteral("选择框1"))->text(), QStringLiteral("生成前清空"));
    QCOMPARE(child<QCheckBox>(QStringLiteral("选择框2"))->text(), QStringLiteral("双模式生成"));
    QCOMPARE(child<QCheckBox>(QStringLiteral("选择框3"))->text(), QStringLiteral("软件置顶"));
    QCOMPARE(child<QPushButton>(QStringLiteral("按钮_生成"))->text(), QStringLiteral("一键生成"));
    QCOMPARE(child<QPushButton>(QStringLiteral("按钮_范例"))->text(), QStringLiteral("载入范例"));
    QVERIFY(log().isEmpty());
    QVERIFY(m_window->findChild<QStatusBar *>(QStringLiteral("状态条1")));

    // All fields empty, default colour, dual mode.
    click(QStringLiteral("按钮_生成"));
    // Four empty fields leave four bare commas before the colour. Dual mode then writes the line
    // twice, ending in 0 and in 1.
    QCOMPARE(log(), comment + QStringLiteral(",,,,$00D8D8,0\r\n,,,,$00D8D8,1\r\n"));
}

void TestPinmarkWindow::exampleDual()
{
    click(QStringLiteral("按钮_范例"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("编辑框_颜色"))->text(), QStringLiteral("$00FF00"));
    click(QStringLiteral("按钮_生成"));
    click(QStringLiteral("按钮_生成")); // cleared first, so still one block
    QCOMPARE(log(),
        comment
            + QStringLiteral("盟重省,330,330,安全区,$00FF00,0\r\n"
                             "盟重省,330,330,安全区,$00FF00,1\r\n"));
}

void TestPinmarkWindow::singleModeAndAppend()
{
    click(QStringLiteral("按钮_范例"));
    child<QCheckBox>(QStringLiteral("选择框2"))->setChecked(false);
    // With clearing off, the second generation is added below the first.
    child<QCheckBox>(QStringLiteral("选择框1"))->setChecked(false);
    // The combo box index becomes the last field of the line. Choosing 1 before 0 gives the
    // reverse of the order dual mode writes.
    child<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(1);
    click(QStringLiteral("按钮_生成"));
    child<QComboBox>(QStringLiteral("组合框1"))->setCurrentIndex(0);
    click(QStringLiteral("按钮_生成"));
    const QString line = QStringLiteral("盟重省,330,330,安全区,$00FF00,");
    QCOMPARE(
        log(), comment + line + QStringLiteral("1\r\n") + comment + line + QStringLiteral("0\r\n"));
}

void TestPinmarkWindow::typedColourText()
{
    auto *colour = child<QLineEdit>(QStringLiteral("编辑框_颜色"));
    // Typed keys are inserted into the existing text, so the default colour has to go first.
    colour->clear();
    QTest::keyClicks(colour, QStringLiteral("$123"));
    click(QStringLiteral("按钮_生成"));
    // The short colour reaches the output as typed, not padded to six digits.
    QCOMPARE(log(), comment + QStringLiteral(",,,,$123,0\r\n,,,,$123,1\r\n"));
}

void TestPinmarkWindow::colourPicked()
{
    auto *picker = child<ColourPicker>(QStringLiteral("颜色选择器1"));
    auto *colour = child<QLineEdit>(QStringLiteral("编辑框_颜色"));
    QSignalSpy picked(picker, &ColourPicker::colourPicked);

    // A palette cell.
    const qsizetype red = ColourPicker::paletteColours().indexOf(0x0000FFu);
    // The index also forms the cell's object name, so a colour absent from the palette (-1) must
    // stop the test here.
    QVERIFY(red >= 0);
    child<QToolButton>(QStringLiteral("paletteCell%1").arg(red))->click();
    QCOMPARE(picked.size(), 1);
    QCOMPARE(colour->text(), QStringLiteral("$0000FF"));
    QCOMPARE(colour->palette().color(QPalette::Text), QColor(Qt::red));

    // The colour dialog; cancelling it changes nothing.
    QAction *custom = picker->menu()->findChild<QAction *>(QStringLiteral("customColour"));
    QVERIFY(custom);
    // Red 12, green 34, blue 56 come out reversed as $563412.
    m_pickers->answer = QColor(0x12, 0x34, 0x56);
    custom->trigger();
    QCOMPARE(colour->text(), QStringLiteral("$563412"));
    // An invalid QColor stands for a cancelled dialog.
    m_pickers->answer = QColor();
    custom->trigger();
    QCOMPARE(m_pickers->asked, 2);
    // One signal from the palette cell and one from the accepted dialog; the cancelled one adds
    // none.
    QCOMPARE(picked.size(), 2);
    QCOMPARE(colour->text(), QStringLiteral("$563412"));

    // Setting the colour by program raises nothing.
    picker->setColour(0x808080);
    QCOMPARE(picked.size(), 2);
}

void TestPinmarkWindow::stayOnTop()
{
    auto *onTop = child<QCheckBox>(QStringLiteral("选择框3"));
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    onTop->click();
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a widget when its window flags change, so the window has to be shown again after
    // each toggle.
    QVERIFY(m_window->isVisible());
    onTop->click();
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_window->isVisible());
}

QTEST_MAIN(TestPinmarkWindow)
#include "tst_pinmarkwindow.moc"
