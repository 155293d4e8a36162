// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/cornerpopup.h"
#include "widgets/popupprompt.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Checks the corner pop-up by its looks, its place on the screen, its replacement by a newer one
// and its timed end. Pop-ups are top-level windows that outlive the call that shows them, so the
// tests hold them through QPointer, which turns null on deletion, and find the visible ones by
// asking the application. Closing and deletion finish in the event loop; the checks for them
// therefore wait with QTRY macros.
class TestCornerPopup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void looksAndSitsInTheCorner();
    void newestReplacesEarlier();
    void closesAfterTimeout();
    void promptShowsPopup();

private:
    static QList<CornerPopup *> visiblePopups();
};

QList<CornerPopup *> TestCornerPopup::visiblePopups()
{
    // Searches all top-level windows rather than kept pointers, so a pop-up left over by mistake
    // is found too.
    QList<CornerPopup *> popups;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *popup = qobject_cast<CornerPopup *>(window); popup && popup->isVisible())
            popups << popup;
    }
    return popups;
}

void TestCornerPopup::cleanup()
{
    // Qt Test runs this after each test function. Waiting until no pop-up is visible keeps one
    // test's window out of the next test's count.
    CornerPopup::closeAll();
    QTRY_VERIFY(visiblePopups().isEmpty());
}

void TestCornerPopup::looksAndSitsInTheCorner()
{
    QPointer<CornerPopup> popup
        = CornerPopup::show(QStringLiteral("完成"), QStringLiteral("排序完成"));
    QVERIFY(popup);
    // No timeout was passed to show, so this is the default.
    QCOMPARE(popup->timeout(), 5000ms);
    QVERIFY(popup->isCounting());
    // Kept up while it is looked at, however slow the machine.
    popup->setTimeout(1h);
    QVERIFY(popup->isVisible());
    QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
    // Window types share bits: Qt::Tool is 0xB and a plain window 0x1. The type must be masked out
    // and compared whole, as a simple bit test would accept other types as well.
    QCOMPARE(popup->windowFlags() & Qt::WindowType_Mask, Qt::Tool);

    auto *title = popup->findChild<QLabel *>(QStringLiteral("title"));
    auto *text = popup->findChild<QLabel *>(QStringLiteral("text"));
    auto *icon = popup->findChild<QLabel *>(QStringLiteral("icon"));
    // The labels are found by object name; a renamed label gives null and stops the test here,
    // before it is used.
    QVERIFY(title && text && icon);
    QCOMPARE(title->text(), QStringLiteral("完成"));
    QVERIFY(title->font().bold());
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(Qt::red));
    QCOMPARE(text->text(), QStringLiteral("排序完成"));
    QCOMPARE(text->alignment(), Qt::AlignCenter);
    QVERIFY(!icon->pixmap().isNull());
    QVERIFY(icon->x() < title->x());
    QVERIFY(icon->y() < text->y());

    // The gradient runs from light blue at the top to white at the bottom.
    const QImage image = popup->grab().toImage();
    // Sampled near the right edge, at a distance from the labels' content. White has full blue as
    // well, so red tells the two ends apart: about 153 at the top, above 245 at the bottom.
    QCOMPARE(QColor(image.pixel(image.width() - 3, 2)).blue(), 255);
    QVERIFY(qAbs(QColor(image.pixel(image.width() - 3, 2)).red() - 153) < 6);
    QVERIFY(QColor(image.pixel(image.width() - 3, image.height() - 3)).red() > 245);

    // The available area leaves out space the desktop reserves, such as a taskbar.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Compares the frame, not just the content, and allows the window system time to place it.
    QTRY_COMPARE(popup->frameGeometry().bottomRight(), area.bottomRight());
}

void TestCornerPopup::newestReplacesEarlier()
{
    QPointer<CornerPopup> first = CornerPopup::show(QStringLiteral("完成"), QStringLiteral("一"));
    QPointer<CornerPopup> second = CornerPopup::show(QStringLiteral("完成"), QStringLiteral("二"));
    QVERIFY(second && second->isVisible());
    // The earlier pop-up may be deleted already or only hidden, and both are fine at this point.
    QVERIFY(!first || !first->isVisible());
    QCOMPARE(visiblePopups(), QList<CornerPopup *> {second.data()});
    // The last one stays while the earlier ones are awaited, however slow the machine.
    QPointer<CornerPopup> third
        = CornerPopup::show(QStringLiteral("错误"), QStringLiteral("三"), 1h);
    QCOMPARE(visiblePopups(), QList<CornerPopup *> {third.data()});
    // Hidden is not enough: the replaced pop-ups must also be deleted, which needs the event loop
    // that QTRY runs.
    QTRY_VERIFY(first.isNull());
    QTRY_VERIFY(second.isNull());
    QCOMPARE(third->text(), QStringLiteral("三"));
}

void TestCornerPopup::closesAfterTimeout()
{
    // An hour is beyond any test run: nothing but the count may close the pop-up.
    QPointer<CornerPopup> popup
        = CornerPopup::show(QStringLiteral("完成"), QStringLiteral("很快消失"), 1h);
    QVERIFY(popup->isVisible());
    QVERIFY(popup->isCounting());
    // Gives a timer that is wrongly due the chance to fire before the next check.
    QCoreApplication::processEvents();
    QVERIFY(popup && popup->isVisible());
    popup->setTimeout(0ms); // the count starts again and ends at once
    // A null pointer shows that the pop-up was deleted when its time ran out, not merely hidden.
    QTRY_VERIFY(popup.isNull());
}

void TestCornerPopup::promptShowsPopup()
{
    PopupPrompt prompt;
    prompt.popup(QStringLiteral("完成"), QStringLiteral("导入完成"));
    const QList<CornerPopup *> popups = visiblePopups();
    QCOMPARE(popups.size(), 1);
    QCOMPARE(popups.first()->title(), QStringLiteral("完成"));
    QCOMPARE(popups.first()->text(), QStringLiteral("导入完成"));
    prompt.popup(QStringLiteral("提示"), QStringLiteral("切换完成"));
    // Asks for the visible pop-ups afresh, since the earlier list points to the one that has just
    // been replaced.
    QCOMPARE(visiblePopups().size(), 1);
    QCOMPARE(visiblePopups().first()->title(), QStringLiteral("提示"));
}

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestCornerPopup)
#include "tst_cornerpopup.moc"
