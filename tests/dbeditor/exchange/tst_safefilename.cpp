// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/safefilename.h"

#include <QTest>

/// File names made from table content: refused with a reason wherever Windows would read them
/// as something else than one plain file.
class TestSafeFileName : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void names_data();
    void names();
};

// Qt Test runs this first and then calls names() for each row. The device column is compared
// whole, the reason column only as a part of the message.
void TestSafeFileName::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device"); // the device named, or empty
    QTest::addColumn<QString>("reason"); // part of the problem, or empty when the name is fine
    QTest::newRow("plain") << "技能MagName字段.txt"
                           << ""
                           << "";
    QTest::newRow("one dot") << "Boss.2.txt"
                             << ""
                             << "";
    // The whole part before the first dot has to be a device name, so CONSOLE passes although it
    // begins with CON.
    QTest::newRow("device inside a word") << "CONSOLE.txt"
                                          << ""
                                          << "";
    QTest::newRow("device after a prefix") << "xCON.txt"
                                           << ""
                                           << "";
    // Only the digits 1 to 9 make a COM or LPT device: COM0 passes here, and LPT10 below passes
    // because two digits follow.
    QTest::newRow("COM0") << "COM0.txt"
                          << ""
                          << "";
    QTest::newRow("LPT10") << "LPT10"
                           << ""
                           << "";
    QTest::newRow("CON") << "CON"
                         << "CON"
                         << "设备名 CON";
    QTest::newRow("prn lower case") << "prn"
                                    << "PRN"
                                    << "设备名 PRN";
    QTest::newRow("Aux with extension") << "Aux.txt"
                                        << "AUX"
                                        << "设备名 AUX";
    // The name is cut at its first dot, not its last: NUL.tar.gz gives NUL, where cutting at the
    // last would leave NUL.tar.
    QTest::newRow("NUL with two extensions") << "NUL.tar.gz"
                                             << "NUL"
                                             << "设备名 NUL";
    QTest::newRow("COM1") << "COM1.CSV"
                          << "COM1"
                          << "设备名 COM1";
    QTest::newRow("com9") << "com9"
                          << "COM9"
                          << "设备名 COM9";
    QTest::newRow("LPT1") << "LPT1"
                          << "LPT1"
                          << "设备名 LPT1";
    QTest::newRow("lpt9 with extension") << "lpt9.log"
                                         << "LPT9"
                                         << "设备名 LPT9";
    QTest::newRow("trailing dot") << "CON."
                                  << "CON"
                                  << "设备名 CON";
    // Blanks left after cutting at the dot are dropped as well, so "nul  " still becomes NUL.
    QTest::newRow("trailing blanks before the extension") << "nul  .txt"
                                                          << "NUL"
                                                          << "设备名 NUL";
    QTest::newRow("trailing blank") << "COM3 "
                                    << "COM3"
                                    << "设备名 COM3";
    // From here on no device is named but there is still a problem: windowsDevice() stays empty
    // while problem() gives another reason.
    QTest::newRow("slash") << "a/b"
                           << ""
                           << "路径分隔符";
    QTest::newRow("parent") << ".."
                            << ""
                            << "“..”";
    QTest::newRow("colon") << "c:x"
                           << ""
                           << ":";
}

void TestSafeFileName::names()
{
    QFETCH(QString, name);
    QFETCH(QString, device);
    QFETCH(QString, reason);
    // "No device" becomes an empty string, which equals the empty device column. The device comes
    // back in upper case, however the name was written.
    QCOMPARE(SafeFileName::windowsDevice(name).value_or(QString()), device);
    const auto problem = SafeFileName::problem(name);
    // Checked both ways: a fine name must give no problem, and a refused one must give some. The
    // text is looked at only when there is one.
    QCOMPARE(problem.has_value(), !reason.isEmpty());
    if (problem)
        QVERIFY2(problem->contains(reason), qPrintable(*problem));
}

QTEST_APPLESS_MAIN(TestSafeFileName)
#include "tst_safefilename.moc"
