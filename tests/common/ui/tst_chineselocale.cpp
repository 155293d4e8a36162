// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/chineselocale.h"
#include "common/ui/filedatesproxy.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Checks that Qt's own texts and dates come out in Chinese once installChineseLocale() has run.
// initTestCase() installs it a single time and the other tests depend on that; if it fails, they
// do not run. The file dialog's dates are checked without a dialog, by placing FileDatesProxy over
// a QFileSystemModel and reading the date cell through it.
class TestChineseLocale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void standardButtonsAreChinese();
    void datesUseTheChineseLocale();
    void fileDialogDatesUseTheChineseLocale();
};

void TestChineseLocale::initTestCase()
{
    QVERIFY2(installChineseLocale(*QCoreApplication::instance()),
        "Qt's zh_CN translations are missing (package qt6-translations-l10n)");
}

void TestChineseLocale::standardButtonsAreChinese()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Button texts may carry an & for the shortcut key, which is taken out before comparing.
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text().remove(u'&'), QStringLiteral("确定"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("取消"));
}

void TestChineseLocale::datesUseTheChineseLocale()
{
    const QString text = QLocale().toString(QDate(2026, 12, 15), QLocale::LongFormat);
    QVERIFY2(text.contains(QStringLiteral("年")) && text.contains(QStringLiteral("月")),
        qPrintable(text));
}

void TestChineseLocale::fileDialogDatesUseTheChineseLocale()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime changed(QDate(2027, 1, 2), QTime(10, 30));
    QVERIFY(file.open(QIODevice::ReadWrite));
    // setFileTime() works on an open file, hence the second open.
    QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
    file.close();

    QFileSystemModel files;
    FileDatesProxy dates;
    dates.setSourceModel(&files);
    const QModelIndex root = files.setRootPath(dir.path());
    // The model reads the folder in the background, so the row turns up some time after
    // setRootPath(). An index asked for earlier could be invalid.
    QTRY_COMPARE(files.rowCount(root), 1);
    // Column 3 of QFileSystemModel is the modification date.
    const QModelIndex date = dates.mapFromSource(files.index(0, 3, root));
    // Whatever the system's locale, the program's (Chinese) one.
    QCOMPARE(date.data().toString(), QLocale().toString(changed, QLocale::ShortFormat));
    // Asks for the four-digit year; a short format with a two-digit one would fail here.
    QVERIFY2(date.data().toString().contains(QStringLiteral("2027")),
        qPrintable(date.data().toString()));
    QCOMPARE(
        dates.index(0, 0, dates.mapFromSource(root)).data().toString(), QStringLiteral("a.txt"));
}

QTEST_MAIN(TestChineseLocale)
#include "tst_chineselocale.moc"
