// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/wholefilewriter.h"
#include "filebytes.h"
#include "killedrun.h"
#include "runmarks.h"
#include "writefailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/file.h>
#endif

namespace {

/// Every name in `dir`, hidden ones too.
QStringList entriesOf(const QString &dir)
{
    // The temporary names start with a dot, so without QDir::Hidden a leftover would go unseen on
    // Unix. Sorting by name lets the tests compare whole lists.
    QStringList names = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

QByteArray payload()
{
    // Neighbouring bytes differ, so a piece that is lost or written twice shows when the contents
    // are compared. The length of 500 is what the byte counts in the failure tests refer to.
    QByteArray bytes;
    for (int i = 0; i < 500; ++i)
        bytes += char('a' + i % 26);
    return bytes;
}

} // namespace

// Checks that a target file is either replaced as a whole or left exactly as it was. The tests
// look at the folder's entries as well as the contents, because a temporary file left behind is a
// failure too. Short and failing writes are simulated inside this process; a kill needs a process
// of its own, which main() provides for.
class TestWholeFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void writesWholeFiles_data();
    void writesWholeFiles();
    void keepsPermissionsAndWritesThroughLinks();
    void shortWritesAreContinued();
    void failedWriteLeavesTheOldFile_data();
    void failedWriteLeavesTheOldFile();
    void droppedWriteLeavesTheOldFile();
    void leftoversOfEndedRunsGo_data();
    void leftoversOfEndedRunsGo();
    void killedWriteIsClearedByTheNext();

private:
    QString target() const { return m_dir->filePath(QStringLiteral("物品.txt")); }

    // Replaced in init(), which deletes the folder of the test before, so no test sees another's
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWholeFileWriter::init()
{
    // An installed hook outlives the test function that set it. Starting with an empty one keeps
    // it from acting on the next test's writes.
    WholeFileWriterHook::install({});
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWholeFileWriter::writesWholeFiles_data()
{
    QTest::addColumn<QByteArray>("earlier"); // "<none>" for no file
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("new file") << QByteArray("<none>") << payload();
    QTest::newRow("over an earlier file") << QByteArray(5000, 'e') << payload();
    QTest::newRow("empty over an earlier file") << QByteArray("earlier") << QByteArray();
}

void TestWholeFileWriter::writesWholeFiles()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, bytes);
    if (earlier != "<none>")
        writeFile(target(), earlier);
    {
        WholeFileWriter writer(target());
        QVERIFY(writer.open());
        // Until the commit the old file is there as it was.
        QVERIFY(writer.append(bytes.first(bytes.size() / 2)));
        // 250 bytes in each half. In the empty row both halves are empty: appending nothing must
        // succeed, and the commit must still replace the earlier file with an empty one.
        QVERIFY(writer.append(bytes.sliced(bytes.size() / 2)));
        QCOMPARE(writer.size(), bytes.size());
        QCOMPARE(bytesOf(target()), earlier == "<none>" ? QByteArray("<missing>") : earlier);
        QVERIFY2(writer.commit(), qPrintable(writer.errorString()));
        QVERIFY(writer.errorString().isEmpty());
    }
    // Read after the writer is destroyed, so its destructor is shown neither to undo the commit
    // nor to leave a temporary file.
    QCOMPARE(bytesOf(target()), bytes);
    QCOMPARE(entriesOf(m_dir->path()), QStringList {QStringLiteral("物品.txt")});
}

void TestWholeFileWriter::keepsPermissionsAndWritesThroughLinks()
{
#ifdef Q_OS_WIN
    QSKIP("permission bits and links are the Unix forms");
#else
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    writeFile(target(), "old");
    QVERIFY(QFile::setPermissions(target(), shared));
    const QString link = m_dir->filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(target(), link));

    QString error;
    QVERIFY2(WholeFileWriter::write(link, "new", &error), qPrintable(error));
    // Putting the new file in place under the link's own name would turn the link into a plain
    // file and leave the old target unchanged.
    QVERIFY(QFileInfo(link).isSymbolicLink());
    QCOMPARE(bytesOf(target()), QByteArray("new"));
    // Qt also reports what the current user may do, in the User bits. They were not part of what
    // was set, so they are masked out before the comparison.
    QCOMPARE(QFile::permissions(target()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
        shared);
#endif
}

void TestWholeFileWriter::shortWritesAreContinued()
{
    int calls = 0;
    // Every write stores at most seven bytes, as a pipe-like device or a signal may make it.
    WholeFileWriterHook::install([&calls](qint64 requested) -> WholeFileWriterHook::Outcome {
        ++calls;
        return {std::min<qint64>(requested, 7), 0};
    });
    QString error;
    const bool written = WholeFileWriter::write(target(), payload(), &error);
    // The hook holds a reference to the local counter, so it goes before the checks, which may
    // leave the function early.
    WholeFileWriterHook::install({});
    QVERIFY2(written, qPrintable(error));
    // Rounded up: 500 bytes at seven a call take (500 + 6) / 7 = 72 calls, 71 full ones for 497
    // bytes and a last one for 3.
    QCOMPARE(calls, (payload().size() + 6) / 7);
    QCOMPARE(bytesOf(target()), payload());
}

void TestWholeFileWriter::failedWriteLeavesTheOldFile_data()
{
    QTest::addColumn<InjectedWriteFailure::Kind>("failure");
    QTest::addColumn<qint64>("landing"); // bytes that reach the disk before the failure
    QTest::addColumn<bool>("earlier"); // a file of the name is there before
    for (const auto &[name, kind] : InjectedWriteFailure::all()) {
        // The three landing points lie at the start of the payload, at its middle (250 of 500) and
        // at an uneven place (120) where no earlier file exists.
        QTest::newRow((name + ", first byte").constData()) << kind << qint64(0) << true;
        QTest::newRow((name + ", half way").constData()) << kind << qint64(250) << true;
        QTest::newRow((name + ", new file").constData()) << kind << qint64(120) << false;
    }
}

void TestWholeFileWriter::failedWriteLeavesTheOldFile()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    QFETCH(qint64, landing);
    QFETCH(bool, earlier);
    const QByteArray old(3000, 'o');
    if (earlier)
        writeFile(target(), old);
    const QStringList before = entriesOf(m_dir->path());

    WholeFileWriter writer(target());
    QVERIFY(writer.open());
    bool accepted = true;
    {
        const InjectedWriteFailure injected(failure, landing);
        // append() stands left of the && so that the later pieces are still offered after one was
        // refused; the other way round the first failure would end the calls. commit() below is
        // tried for the same reason.
        for (qsizetype at = 0; at < payload().size(); at += 100)
            accepted = writer.append(payload().sliced(at, 100)) && accepted;
        accepted = writer.commit() && accepted;
        // Makes sure the injected failure was really met, so that the refusal checked next has the
        // expected cause.
        QVERIFY(injected.failures() > 0);
    }
    QVERIFY(!accepted);
    QCOMPARE(writer.errorString(), InjectedWriteFailure::systemText(failure));
    // Nothing the writer does after a failure puts anything in place.
    QVERIFY(!writer.append("more"));
    // The injecting object is gone by now, so the writer itself has to remember that it failed.
    QVERIFY(!writer.commit());
    QCOMPARE(bytesOf(target()), earlier ? old : QByteArray("<missing>"));
    // The writer is still alive here: the temporary file must be gone already after the failure,
    // not just once the writer is destroyed.
    QCOMPARE(entriesOf(m_dir->path()), before);
}

void TestWholeFileWriter::droppedWriteLeavesTheOldFile()
{
    writeFile(target(), "old");
    {
        WholeFileWriter writer(target());
        QVERIFY(writer.open());
        QVERIFY(writer.append(payload()));
        // Finished but not committed: the new file lies beside the old one, and leaving the block
        // must remove it.
        QVERIFY(writer.finish());
        QCOMPARE(entriesOf(m_dir->path()).size(), 2); // the old file and the new one
    }
    QCOMPARE(bytesOf(target()), QByteArray("old"));
    QCOMPARE(entriesOf(m_dir->path()), QStringList {QStringLiteral("物品.txt")});
}

void TestWholeFileWriter::leftoversOfEndedRunsGo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageDays"); // since it was last written
    QTest::addColumn<bool>("held"); // a writer has it open
    QTest::addColumn<bool>("removed");
    // Builds a name as a writer would leave it: the prefix, the mark with its own dash, six
    // characters and the ending.
    const auto temp = [](const QString &mark) {
        return QStringLiteral(".tarnel-") + mark + QStringLiteral("-k3x9q0.tmp");
    };
    QTest::newRow("run that ended") << temp(RunMarks::endedRun()) << 0 << false << true;
    QTest::newRow("this run") << temp(RunMark::current()) << 0 << false << false;
    QTest::newRow("another machine") << temp(RunMarks::otherMachine()) << 0 << false << false;
    QTest::newRow("another machine, days ago")
        << temp(RunMarks::otherMachine()) << 2 << false << true;
    QTest::newRow("another machine, days ago, still written")
        << temp(RunMarks::otherMachine()) << 2 << true << false;
    // The mark names a run that ended and the file is two days old, yet the ending differs, so it
    // has to stay.
    QTest::newRow("not a temporary name")
        << QStringLiteral(".tarnel-") + RunMarks::endedRun() + QStringLiteral("-k3x9q0.txt") << 2
        << false << false;
    QTest::newRow("someone else's")
        << QStringLiteral("StdItems.DB.k3x9q0.tmp") << 2 << false << false;
}

void TestWholeFileWriter::leftoversOfEndedRunsGo()
{
    QFETCH(QString, name);
    QFETCH(int, ageDays);
    QFETCH(bool, held);
    QFETCH(bool, removed);
    const QString leftover = m_dir->filePath(name);
    QFile file(leftover);
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.write("part of a file");
    // Flushed before the time is set; bytes written out later would move the modification time
    // back to now.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime));
    // The file has to stay open until the write below is over, since closing it would also give up
    // the lock. LOCK_NB makes a conflict fail at once instead of hanging the test.
    if (held) {
#ifndef Q_OS_WIN
        // Windows keeps a file open without delete sharing from being removed; elsewhere the
        // writer's lock does.
        QCOMPARE(::flock(file.handle(), LOCK_EX | LOCK_NB), 0);
#endif
    } else {
        file.close();
    }

    QString error;
    // The write is of another file in the same folder; clearing the leftovers is a side effect of
    // it.
    QVERIFY2(WholeFileWriter::write(target(), "new", &error), qPrintable(error));
    QCOMPARE(bytesOf(target()), QByteArray("new"));
    QCOMPARE(QFileInfo::exists(leftover), !removed);
}

void TestWholeFileWriter::killedWriteIsClearedByTheNext()
{
    writeFile(target(), "old");
    QVERIFY(KilledRun::run(QStringLiteral("write"), target()));
    // Killed half way: the old file is whole, the temporary one is left.
    QCOMPARE(bytesOf(target()), QByteArray("old"));
    QCOMPARE(entriesOf(m_dir->path()).size(), 2);

    // The next write into the folder, of any file, removes it.
    QString error;
    QVERIFY2(WholeFileWriter::write(m_dir->filePath(QStringLiteral("other.txt")), "x", &error),
        qPrintable(error));
    QCOMPARE(entriesOf(m_dir->path()), (QStringList {"other.txt", "物品.txt"}));
    QCOMPARE(bytesOf(target()), QByteArray("old"));
}

// Plays two parts. When KilledRun names the work "write", the process does one write to the path
// in its first argument and runs no tests; otherwise it runs the test class.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (KilledRun::work() == QLatin1String("write")) {
        // Armed before the write begins. The return below is reached only if the process outlives
        // the write.
        KilledRun::dieAtWrite(100);
        WholeFileWriter::write(app.arguments().value(1), payload());
        return 0;
    }
    TestWholeFileWriter test;
    // QTEST_MAIN would set this; a hand-written main() has to do it itself.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wholefilewriter.moc"
