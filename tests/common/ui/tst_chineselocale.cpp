// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/chineselocale.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

// Installs the Chinese locale on the running application and checks what a user then sees: the
// texts of standard buttons and a long date. QtTest runs initTestCase once before the other slots,
// and both of those depend on the state it leaves behind.
class TestChineseLocale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void standardButtonsAreChinese();
    void datesUseTheChineseLocale();
};

void TestChineseLocale::initTestCase()
{
    QVERIFY2(installChineseLocale(*QCoreApplication::instance()),
             "Qt's zh_CN translations are missing (package qt6-translations-l10n)");
}

void TestChineseLocale::standardButtonsAreChinese()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The & that marks a keyboard shortcut is removed first, so only the wording is compared.
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text().remove(u'&'), QStringLiteral("确定"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("取消"));
}

void TestChineseLocale::datesUseTheChineseLocale()
{
    const QString text = QLocale().toString(QDate(2026, 12, 15), QLocale::LongFormat);
    QVERIFY2(text.contains(QStringLiteral("年")) && text.contains(QStringLiteral("月")),
             qPrintable(text));
}

QTEST_MAIN(TestChineseLocale)
#include "tst_chineselocale.moc"
