// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/systemerror.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

// Checks that system error conditions are put into Chinese words while the system's own text stays
// behind them. One table feeds errno values, a second feeds texts that must come back unchanged,
// and a third provokes real QFile failures and passes their error strings through explained(). On
// Windows the errno table is skipped and an explained Qt text merely has to be non-empty.
class TestSystemError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void conditionsInChinese_data();
    void conditionsInChinese();
    void otherTextsKept_data();
    void otherTextsKept();
    void fileErrorsOfQt_data();
    void fileErrorsOfQt();
};

void TestSystemError::conditionsInChinese_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");
    QTest::newRow("no space") << ENOSPC << "磁盘空间不足";
    QTest::newRow("access denied") << EACCES << "没有访问权限";
    QTest::newRow("not a folder") << ENOTDIR << "路径中有一项不是文件夹";
    QTest::newRow("missing") << ENOENT << "文件或文件夹不存在";
    QTest::newRow("in use") << EBUSY << "文件正被其他程序使用";
    QTest::newRow("disk fault") << EIO << "磁盘读写错误";
    QTest::newRow("read-only disk") << EROFS << "磁盘只读，不能写入";
}

void TestSystemError::conditionsInChinese()
{
    QFETCH(int, code);
    QFETCH(QString, words);
#ifdef Q_OS_WIN
    QSKIP("Windows reports its own codes; errno values are read through explained()");
#endif
    // The system's own text stays after the words, for the record.
    const QString own = QString::fromLocal8Bit(std::strerror(code));
    // Both values go into one arg() call, so a percent sign in the system's text is not taken for
    // a placeholder. With an English system ENOSPC gives 磁盘空间不足（No space left on device）.
    QCOMPARE(SystemError::text(code), QStringLiteral("%1（%2）").arg(words, own));
    QCOMPARE(SystemError::explained(own), QStringLiteral("%1（%2）").arg(words, own));
    // Set directly before last() is called, since other library calls in between could overwrite
    // errno.
    errno = code;
    QCOMPARE(SystemError::last(), SystemError::text(code));
}

void TestSystemError::otherTextsKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("unknown condition") << QStringLiteral("Something else went wrong");
    // A Chinese system says it in the user's words already.
    QTest::newRow("Chinese already") << QStringLiteral("磁盘空间不足。");
}

void TestSystemError::otherTextsKept()
{
    QFETCH(QString, text);
    QCOMPARE(SystemError::explained(text), text);
}

void TestSystemError::fileErrorsOfQt_data()
{
    QTest::addColumn<QString>("below"); // opened below the temporary folder
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("words");
    QTest::newRow("missing file") << "missing.txt" << false << "文件或文件夹不存在";
    // The path runs through file.txt, which the test creates as a plain file, so the open fails on
    // the parent and not on a missing name.
    QTest::newRow("file in place of a folder")
        << "file.txt/inner.txt" << true << "路径中有一项不是文件夹";
}

void TestSystemError::fileErrorsOfQt()
{
    QFETCH(QString, below);
    QFETCH(bool, write);
    QFETCH(QString, words);
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("file.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile file(dir.filePath(below));
    QVERIFY(!file.open(write ? QIODevice::WriteOnly : QIODevice::ReadOnly));
    const QString explained = SystemError::explained(file.errorString());
#ifdef Q_OS_WIN
    // Qt's Windows texts come from the system in the user's language.
    QVERIFY(!explained.isEmpty());
#else
    // The opening bracket shows that a text follows the words, without fixing that text, which
    // depends on the system.
    QVERIFY2(explained.startsWith(words + QStringLiteral("（")), qPrintable(explained));
#endif
}

QTEST_APPLESS_MAIN(TestSystemError)
#include "tst_systemerror.moc"
