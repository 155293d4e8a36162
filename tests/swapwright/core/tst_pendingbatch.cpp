// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/runmark.h"
#include "common/systemerror.h"
#include "core/filewalk.h"
#include "core/pendingbatchhook.h"
#include "core/replacethread.h"
#include "filebytes.h"
#include "killedrun.h"
#include "runmarks.h"
#include "workerrun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

using Step = PendingBatchHook::Step;
Q_DECLARE_METATYPE(PendingBatchHook::Step)

namespace {

const QByteArray oldText("a OLD line\n");
const QByteArray newText("a NEW line\r\n");

int ioError()
{
#ifdef Q_OS_WIN
    return ERROR_IO_DEVICE;
#else
    return EIO;
#endif
}

// The steps of every batch answer to `check` while this object lives.
class InjectedSteps final
{
public:
    explicit InjectedSteps(PendingBatchHook::Check check)
    {
        PendingBatchHook::install(std::move(check));
    }
    ~InjectedSteps() { PendingBatchHook::install({}); }
    Q_DISABLE_COPY_MOVE(InjectedSteps)
};

// The temporary files under `root`: a run that is over leaves none.
QStringList temporaries(const QString &root)
{
    QStringList found;
    QDirIterator it(root, {QStringLiteral(".swapwright-*")},
        QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

ReplaceThread::Parameters replaceParameters(const QString &root, bool backup)
{
    ReplaceThread::Parameters p;
    p.folder = NormalizePath(root);
    p.findText = "OLD";
    p.replacement = "NEW";
    p.mask = QStringLiteral("*.txt");
    p.caseSensitive = true;
    p.includeSubfolders = true;
    p.backup = backup;
    return p;
}

// The window's order: rows numbered 1, 2, 3..., each right after its own file's step, which
// follows the report of that file's folder.
void checkReportOrder(const Outcome &out)
{
    for (qsizetype i = 0; i < out.rows.size(); ++i)
        QCOMPARE(out.rows[i].number, QString::number(i + 1));
    for (qsizetype i = 0; i < out.reports.size(); ++i) {
        if (out.reports[i].kind != RunReport::Kind::NewRow || out.reports[i].row.path.isEmpty())
            continue;
        QVERIFY(i >= 2);
        QCOMPARE(out.reports[i - 1].kind, RunReport::Kind::Step);
        QCOMPARE(out.reports[i - 2].kind, RunReport::Kind::CurrentFolder);
        QCOMPARE(out.reports[i - 2].text, out.reports[i].row.path.folder().toText());
    }
}

// The child's work "replace:<backup 0 or 1>:<rename to die at>" on the folder it is given.
int killedReplace(const QString &work, const QString &folder)
{
    const QStringList parts = work.split(u':');
    const bool backup = parts.value(1) == QLatin1String("1");
    const int dieAt = parts.value(2).toInt();
    int renames = 0;
    PendingBatchHook::install([&](Step step, const NativePath &) {
        if (step == Step::Rename && ++renames == dieAt) {
#ifdef Q_OS_WIN
            TerminateProcess(GetCurrentProcess(), 9);
#else
            std::raise(SIGKILL);
#endif
        }
        return 0;
    });
    runWorker(new ReplaceThread(replaceParameters(folder, backup)));
    return 0;
}

} // namespace

class TestPendingBatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void failedStepLeavesFilesOldOrNew_data();
    void failedStepLeavesFilesOldOrNew();
    void rowsFollowTheirRenames();
    void killedRunLeavesFilesOldOrNew_data();
    void killedRunLeavesFilesOldOrNew();
    void leftoversOfEndedRunsGo_data();
    void leftoversOfEndedRunsGo();

private:
    QString path(const QString &relative) const { return m_dir->path() + u'/' + relative; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPendingBatch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestPendingBatch::failedStepLeavesFilesOldOrNew_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("at"); // the target or folder whose step fails; empty: every one
    QTest::addColumn<bool>("wholeSyncFails"); // the file system's sync fails too
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QStringList>("failing"); // the files whose rows fail
    QTest::addColumn<bool>("failingAreNew"); // renamed before the failure

    const QStringList none;
    QTest::newRow("file system's sync fails: each file synced on its own")
        << Step::SyncFileSystem << QString() << true << true << none << false;
    QTest::newRow("a file's own sync fails")
        << Step::SyncFile << "y/c.txt" << true << false << QStringList {"y/c.txt"} << false;
    QTest::newRow("a backup's own sync fails")
        << Step::SyncFile << "x/b.txt.rpk" << true << true << QStringList {"x/b.txt"} << false;
    QTest::newRow("a rename fails")
        << Step::Rename << "x/b.txt" << false << false << QStringList {"x/b.txt"} << false;
    QTest::newRow("a rename fails, with backups")
        << Step::Rename << "y/c.txt" << false << true << QStringList {"y/c.txt"} << false;
    QTest::newRow("a backup's rename fails")
        << Step::Rename << "y/d.txt.rpk" << false << true << QStringList {"y/d.txt"} << false;
    QTest::newRow("a folder's sync after the renames fails")
        << Step::SyncFolder << "y/" << false << false << QStringList {"y/c.txt", "y/d.txt"} << true;
    QTest::newRow("the backups' folder sync fails")
        << Step::SyncFolder << "x/" << false << true << QStringList {"x/a.txt", "x/b.txt"} << false;
}

void TestPendingBatch::failedStepLeavesFilesOldOrNew()
{
    QFETCH(Step, step);
    QFETCH(QString, at);
    QFETCH(bool, wholeSyncFails);
    QFETCH(bool, backup);
    QFETCH(QStringList, failing);
    QFETCH(bool, failingAreNew);
#ifdef Q_OS_WIN
    if (step != Step::Rename)
        QSKIP("Windows syncs each file as it is finished and writes each rename through");
#endif
#ifndef Q_OS_LINUX
    if (step == Step::SyncFileSystem)
        QSKIP("only Linux syncs a whole file system");
#endif
    const QStringList files {"x/a.txt", "x/b.txt", "y/c.txt", "y/d.txt"};
    for (const QString &file : files)
        writeFile(path(file), oldText);
    writeFile(path("x/plain.txt"), "nothing to replace\n");

    const QString root = NormalizePath(m_dir->path());
    const QString failingPath = QDir::toNativeSeparators(root + at);
    std::atomic<int> hits = 0;
    std::atomic<int> ownSyncs = 0;
    Outcome out;
    {
        InjectedSteps injected([&](Step asked, const NativePath &where) {
            if (asked == Step::SyncFile)
                ++ownSyncs;
            if (asked == step && (at.isEmpty() || where.toText() == failingPath)) {
                ++hits;
                return ioError();
            }
            return wholeSyncFails && asked == Step::SyncFileSystem ? ioError() : 0;
        });
        out = runWorker(new ReplaceThread(replaceParameters(m_dir->path(), backup)));
    }
    QVERIFY(hits > 0); // the failure was met
    if (step == Step::SyncFileSystem)
        QCOMPARE(ownSyncs.load(), int(files.size()) * 2); // every file and backup on its own

    QCOMPARE(out.ending, RunReport::Ending::Completed);
    QCOMPARE(out.rows.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        const ResultRow &row = out.rows[i];
        QCOMPARE(row.path.toText(), QDir::toNativeSeparators(path(file)));
        const bool failed = failing.contains(file);
        const bool isNew = !failed || failingAreNew;
        QCOMPARE(bytesOf(path(file)), isNew ? newText : oldText);
        if (failed) {
            QCOMPARE(row.status, ResultRow::failed());
            QCOMPARE(row.remark, SystemError::text(ioError())); // the system's reason
            QCOMPARE(row.findings.matches, -1);
        } else {
            QCOMPARE(row.status, ResultRow::done());
            QVERIFY(row.remark.isEmpty());
            QCOMPARE(row.findings.matches, 1);
        }
        // A file is never new without its backup; a backup there holds the file as it was.
        const QString backupPath = path(file) + QStringLiteral(".rpk");
        if (backup && isNew)
            QVERIFY2(QFile::exists(backupPath), qPrintable(backupPath));
        if (QFile::exists(backupPath))
            QCOMPARE(bytesOf(backupPath), oldText);
        if (!backup)
            QVERIFY(!QFile::exists(backupPath));
    }
    QCOMPARE(bytesOf(path("x/plain.txt")), QByteArray("nothing to replace\n"));
    QCOMPARE(temporaries(m_dir->path()), QStringList());
    checkReportOrder(out);
}

void TestPendingBatch::rowsFollowTheirRenames()
{
    // More files than a batch holds, rewritten and skipped ones mixed, in two folders; between
    // them a big file without the text, long to read in one-byte blocks: the reports due while
    // it is read reach the window, and no row among them may say a file not yet in place was
    // replaced.
    const QByteArray binary("bin\0OLD\n", 8);
    QHash<QString, QByteArray> expected;
    for (int i = 0; i < 700; ++i) {
        const QString name
            = QStringLiteral("%1/f%2.txt").arg(i < 350 ? "x" : "y").arg(i, 3, 10, QChar(u'0'));
        const QByteArray text = i % 7 == 3 ? binary : i % 5 == 4 ? QByteArray("none\n") : oldText;
        writeFile(path(name), text);
        expected.insert(QDir::toNativeSeparators(path(name)), text == oldText ? newText : text);
    }
    const QByteArray big(1 << 18, 'z');
    writeFile(path("x/slow.txt"), big);
    expected.insert(QDir::toNativeSeparators(path("x/slow.txt")), big);

    std::atomic<int> renames = 0;
    qsizetype early = 0;
    Outcome out;
    {
        InjectedSteps injected([&](Step step, const NativePath &) {
            renames += step == Step::Rename;
            return 0;
        });
        ReplaceThread::Parameters p = replaceParameters(m_dir->path(), false);
        p.blockSize = 1;
        out = runWorker(new ReplaceThread(p), [&](const RunReport &report) {
            if (report.kind == RunReport::Kind::NewRow && report.row.status == ResultRow::done()
                && bytesOf(report.row.fullPath) != newText)
                ++early;
        });
    }
    QCOMPARE(early, 0);
    QVERIFY(renames > 256); // several batches

    qsizetype done = 0;
    QString previous;
    for (const ResultRow &row : std::as_const(out.rows)) {
        QVERIFY2(previous < row.fullPath, qPrintable(row.fullPath)); // walk order
        previous = row.fullPath;
        if (row.status == ResultRow::done()) {
            ++done;
            QCOMPARE(bytesOf(row.fullPath), newText);
        } else {
            QCOMPARE(row.status, ResultRow::skipped());
            QCOMPARE(bytesOf(row.fullPath), binary);
        }
    }
    QCOMPARE(done, qsizetype(renames));
    QCOMPARE(out.steps, 701);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(bytesOf(it.key()), it.value());
    QCOMPARE(temporaries(m_dir->path()), QStringList());
    checkReportOrder(out);
}

void TestPendingBatch::killedRunLeavesFilesOldOrNew_data()
{
    QTest::addColumn<bool>("backup");
    QTest::addColumn<int>("dieAt"); // the rename the run dies at
    // With backups, the 20 backups go in place before the first file.
    QTest::newRow("without backups") << false << 5;
    QTest::newRow("with backups") << true << 25;
    QTest::newRow("with backups, among the backups") << true << 8;
}

void TestPendingBatch::killedRunLeavesFilesOldOrNew()
{
    QFETCH(bool, backup);
    QFETCH(int, dieAt);
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        files << QStringLiteral("%1/f%2.txt").arg(i < 10 ? "x" : "y").arg(i, 2, 10, QChar(u'0'));
        writeFile(path(files.last()), oldText);
    }

    QVERIFY(
        KilledRun::run(QStringLiteral("replace:%1:%2").arg(int(backup)).arg(dieAt), m_dir->path()));
    int renewed = 0;
    for (const QString &file : files) {
        const QByteArray now = bytesOf(path(file));
        QVERIFY2(now == oldText || now == newText, qPrintable(file));
        renewed += now == newText;
        if (QFile::exists(path(file) + ".rpk"))
            QCOMPARE(bytesOf(path(file) + ".rpk"), oldText);
    }
    QCOMPARE(renewed, backup ? qMax(0, dieAt - 21) : dieAt - 1);
    QVERIFY(!temporaries(m_dir->path()).isEmpty()); // it did die in the middle of a batch

    // The next run finishes the work and takes the killed run's temporary files away.
    const Outcome out = runWorker(new ReplaceThread(replaceParameters(m_dir->path(), backup)));
    QCOMPARE(out.rows.size(), files.size() - renewed);
    for (const QString &file : files) {
        QCOMPARE(bytesOf(path(file)), newText);
        if (backup)
            QCOMPARE(bytesOf(path(file) + ".rpk"), oldText);
    }
    QCOMPARE(temporaries(m_dir->path()), QStringList());
}

void TestPendingBatch::leftoversOfEndedRunsGo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageDays"); // since it was last written
    QTest::addColumn<bool>("removed");
    const auto temp = [](const QString &mark) {
        return QStringLiteral(".swapwright-") + mark + QStringLiteral("-k3x9Q0");
    };
    QTest::newRow("run that ended") << temp(RunMarks::endedRun()) << 0 << true;
    QTest::newRow("this run") << temp(RunMark::current()) << 0 << false;
    QTest::newRow("another machine") << temp(RunMarks::otherMachine()) << 0 << false;
    QTest::newRow("another machine, days ago") << temp(RunMarks::otherMachine()) << 2 << true;
    QTest::newRow("an earlier version's") << QStringLiteral(".swapwright-k3x9Q0") << 0 << false;
    QTest::newRow("an earlier version's, days ago")
        << QStringLiteral(".swapwright-k3x9Q0") << 2 << true;
    QTest::newRow("a mark in capitals") << temp(RunMarks::endedRun().toUpper()) << 2 << false;
    QTest::newRow("random part too short") << QStringLiteral(".swapwright-") + RunMarks::endedRun()
            + QStringLiteral("-k3x9Q") << 2 << false;
    QTest::newRow("not a temporary name")
        << QStringLiteral(".swapwright-") + RunMarks::endedRun() + QStringLiteral("-k3x9Q0.bak")
        << 2 << false;
}

void TestPendingBatch::leftoversOfEndedRunsGo()
{
    QFETCH(QString, name);
    QFETCH(int, ageDays);
    QFETCH(bool, removed);
    writeFile(path("x/a.txt"), oldText);
    const QString leftover = path(QStringLiteral("x/") + name);
    writeFile(leftover, "part of a file");
    {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(
            QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime));
    }
    const Outcome out = runWorker(new ReplaceThread(replaceParameters(m_dir->path(), true)));
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(bytesOf(path("x/a.txt")), newText);
    QCOMPARE(QFile::exists(leftover), !removed);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (KilledRun::work().startsWith(QLatin1String("replace:")))
        return killedReplace(KilledRun::work(), app.arguments().value(1));
    TestPendingBatch test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pendingbatch.moc"
