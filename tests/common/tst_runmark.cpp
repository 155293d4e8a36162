// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/runmark.h"
#include "runmarks.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

// Checks the marks that tell one program run from another: their text form, and the decision
// whether the run behind a mark has ended. The form is checked by holding isMark() against the
// pattern on good and broken texts. The decision is checked with a table of marks and ages, where
// each age becomes a last-written time just before the call.
class TestRunMark : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void currentMatchesThePattern();
    void isOver_data();
    void isOver();
};

void TestRunMark::currentMatchesThePattern()
{
    const QString mark = RunMark::current();
    // Anchored at both ends, so that a mark inside a longer text, such as 0123abcd-7x, does not
    // count as a match.
    const QRegularExpression whole(u'^' + RunMark::pattern() + u'$');
    QVERIFY2(whole.match(mark).hasMatch(), qPrintable(mark));
    QVERIFY(RunMark::isMark(mark));
    // isMark accepts what the pattern matches, and nothing else.
    for (const char *text :
        {"0123abcd-1", "0123abcd-4294967295", "0123abcd-", "0123abcd-12345678901", "0123ABCD-7",
            "0123abc-7", "0123abcde-7", "0123abcd-7x", "0123abcd--7", ""}) {
        const QString candidate = QString::fromLatin1(text);
        QCOMPARE(RunMark::isMark(candidate), whole.match(candidate).hasMatch());
    }
    QVERIFY(mark.endsWith(u'-' + QString::number(QCoreApplication::applicationPid())));
    // The machine part is the same for every run of this machine.
    QCOMPARE(RunMarks::endedRun().section(u'-', 0, 0), mark.section(u'-', 0, 0));
}

void TestRunMark::isOver_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("ageSeconds"); // since the leftover was last written
    QTest::addColumn<bool>("over");
    const int day = 24 * 60 * 60;
    QTest::newRow("this run") << RunMark::current() << 0 << false;
    QTest::newRow("this run, written long ago") << RunMark::current() << 3 * day << false;
    QTest::newRow("a run of this machine that ended") << RunMarks::endedRun() << 0 << true;
    QTest::newRow("another machine, written just now") << RunMarks::otherMachine() << 60 << false;
    // 86400 + 60 seconds: one minute past a full day, where the row above is one minute old.
    QTest::newRow("another machine, a day and more ago")
        << RunMarks::otherMachine() << day + 60 << true;
    QTest::newRow("no mark, written just now") << QString() << 60 << false;
    QTest::newRow("no mark, two days ago") << QString() << 2 * day << true;
    // The part before the first dash with the dash put back, so the process number is empty. Even
    // three days of age must not make it over.
    QTest::newRow("this machine, no process id")
        << RunMark::current().section(u'-', 0, 0) + u'-' << 3 * day << false;
}

void TestRunMark::isOver()
{
    QFETCH(QString, mark);
    QFETCH(int, ageSeconds);
    QFETCH(bool, over);
    QCOMPARE(RunMark::isOver(mark, QDateTime::currentDateTime().addSecs(-ageSeconds)), over);
}

QTEST_APPLESS_MAIN(TestRunMark)
#include "tst_runmark.moc"
