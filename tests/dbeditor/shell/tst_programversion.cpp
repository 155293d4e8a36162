// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/texthelpers.h"

#include <QTest>

/// The version the editor shows and compares with the stored one: on Windows the version
/// resource of the running file (this test program carries 9.8.7.6 for it), elsewhere the
/// version the program was built as.
class TestProgramVersion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromTheRunningFile();
};

void TestProgramVersion::fromTheRunningFile()
{
#ifdef Q_OS_WIN
    QCOMPARE(ProgramVersion(), QStringLiteral("9.8.7.6"));
#else
    QCOMPARE(ProgramVersion(), QStringLiteral("3.0.0.153"));
#endif
}

QTEST_APPLESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
