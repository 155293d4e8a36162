// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/faqwindow.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

// Compares the window's titles, fixed size and two answers with the expected text, then shows it
// and measures whether each answer fits its tab.
class TestFaqWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pages();
};

void TestFaqWindow::pages()
{
    FaqWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("TForm9"));
    QCOMPARE(window.windowTitle(), QStringLiteral("常见问题解疑"));
    QCOMPARE(window.minimumSize(), window.maximumSize()); // fixed size

    auto *tabs = window.findChild<QTabWidget *>();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("WIN10无法打开"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("字段错位"));
    const QStringList texts = {
        QStringLiteral(
            "1、右键管理员模式运行程序\n2、右键程序--属性--兼容性--修改为WINDOWS7兼容模式\n"
            "3、请查看当前是否为Administrator管理员或者修改当前普通管理员的权限为最高\n"
            "4、以上均失败时，请联系作者"),
        QStringLiteral(
            "1、当前打开的数据库非标准数据库（是其他引擎转换过来的）\n"
            "2、自行转换为标准格式的数据库（此处的标准指的是字段位置）\n3、自行修改自定义中文"),
    };
    for (int i = 0; i < 2; ++i) {
        // The label is the tab page itself, without a container; any other widget gives null and
        // stops the test before it is used.
        auto *label = qobject_cast<QLabel *>(tabs->widget(i));
        QVERIFY(label);
        QCOMPARE(label->text(), texts[i]);
    }
    // Every answer whole in the window, in whichever font this machine gives.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 2; ++i) {
        // A tab page is shown only while it is current, so each one is selected and waited for
        // before its size is trusted.
        tabs->setCurrentIndex(i);
        auto *label = qobject_cast<QLabel *>(tabs->widget(i));
        QTRY_VERIFY(label->isVisible());
        // heightForWidth() tells how tall the text becomes when wrapped at the label's present
        // width. More than the label's height would mean cut-off lines.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
            qPrintable(QStringLiteral("%1 needs %2 of %3")
                           .arg(i)
                           .arg(label->heightForWidth(label->width()))
                           .arg(label->height())));
    }
}

QTEST_MAIN(TestFaqWindow)
#include "tst_faqwindow.moc"
