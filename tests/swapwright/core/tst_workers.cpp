// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "core/fileactions.h"
#include "core/filetext.h"
#include "core/filewalk.h"
#include "core/findthread.h"
#include "core/mbcstext.h"
#include "core/replacethread.h"
#include "core/restorethread.h"
#include "filebytes.h"
#include "gbkbytes.h"
#include "workerrun.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

/// Gives `target` a second name; false where the file system cannot.
bool makeLink(const QString &target, const QString &name, bool hard)
{
#ifdef Q_OS_WIN
    // QFile::link makes a shortcut here, a file of its own rather than a second name.
    return hard
        && CreateHardLinkW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(name).utf16()),
            reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(target).utf16()), nullptr);
#else
    return hard
        ? ::link(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0
        : QFile::link(target, name);
#endif
}

// What a file's mode can keep here: on Windows only the read-only attribute.
QFileDevice::Permissions keepable(QFileDevice::Permissions mode)
{
#ifdef Q_OS_WIN
    return mode & (QFile::ReadOwner | QFile::WriteOwner);
#else
    return mode;
#endif
}

// The mode bits alone, without the flags that describe the running user's own rights.
QFileDevice::Permissions modeOf(const QString &path)
{
    return keepable(
        QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
}

// Sets a file's time a while back, so a rewrite shows in its last-write time.
void age(const QString &path)
{
    // ReadWrite opens the existing file without emptying it, which WriteOnly alone would do. The
    // content stays as it was and only the time changes.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
}

// A worker whose file step fails in a way no step handles.
class FailingWorker final : public WorkerThread
{
public:
    explicit FailingWorker(const QString &root)
        : WorkerThread(root, {QStringLiteral(".*"), false}, false)
    {
    }

private:
    // Reports a step and a finished row before throwing, so the test can tell the row of the file
    // from the one the run adds for the error. The exception leaves fileStep on the worker's
    // thread, and what becomes of it there is what unexpectedErrorEndsRun checks.
    void fileStep(const NativePath &folder, const NativePath &fileName) override
    {
        step();
        addRow(folder, fileName, ResultRow::done());
        throw std::runtime_error("disk on fire");
    }
};

#ifdef Q_OS_LINUX
// The immutable flag stops even root from changing or deleting a file.
bool setImmutable(const QString &path, bool on)
{
    // O_NONBLOCK keeps the open from waiting should the path be something like a pipe. Reading
    // rights are enough for the flag calls below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first and written back with a single bit changed, so other attributes of
    // the file survive.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Setting the flag takes a special privilege and a file system that supports it. Without
        // either this gives false, which lets the caller skip its test rather than fail.
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
#endif

} // namespace

// Runs the workers on real files in a temporary folder and compares what is on disk, and what was
// reported, with what is expected. Qt Test calls the private slots as tests, except init, which
// runs before each test and each data row, and the slots ending in _data, which supply the rows
// for the test of the same name.
class TestWorkers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void replaceRewritesOnlyFilesWithTheText();
    void replaceRowColumns();
    void replaceCaseInsensitive_data();
    void replaceCaseInsensitive();
    void replaceGbkText();
    void replaceKeepsFirstBackups();
    void replaceReadOnlyFile();
    void replaceFailedBackupStopsRewrite();
    void replaceFailedWriteLeavesFileWhole();
    void replaceNulBytes();
    void replaceAllFilesSkipsBackups();
    void replaceThroughLink();
    void reportsInOrderFinishedLast();
    void findWithText_data();
    void findWithText();
    void findEmptyTextListsEverything();
    void findUnreadableFile();
    void findManyFilesInWalkOrder();
    void restoreCopiesBack();
    void restoreOffDeleteOn();
    void restoreFailureKeepsBackup();
    void deleteFailureUpdatesRow();
    void everyFileOnce_data();
    void everyFileOnce();
    void gbkNamedFiles();
    void bigFileStreams();
    void stopBeforeAnyFile();
    void stopInsideBigFile();
    void unexpectedErrorEndsRun();

private:
    // Valid only after init has made the folder, which holds for test bodies.
    QString path(const QString &relative) const { return m_dir->path() + u'/' + relative; }
    // The normalized form ends in a separator; tests append names to it directly, as in root() +
    // "怪物/".
    QString root() const { return NormalizePath(m_dir->path()); }
    // Common settings for the replace tests. Backup and block size are not set here and keep the
    // defaults of the type; a test that depends on them sets them on the returned copy.
    ReplaceThread::Parameters replaceParameters(
        const QByteArray &find, const QByteArray &with) const
    {
        ReplaceThread::Parameters p;
        p.folder = root();
        p.findText = find;
        p.replacement = with;
        p.mask = QStringLiteral("*.txt");
        p.caseSensitive = true;
        p.includeSubfolders = true;
        return p;
    }

    // Replaced by init, which destroys the previous folder with its content, so no test sees files
    // of another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWorkers::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWorkers::replaceRewritesOnlyFilesWithTheText()
{
    writeFile(path("lf.txt"), "one OLD\ntwo\nOLD three");
    writeFile(path("untouched.txt"), "nothing here\n");
    writeFile(path("other.htm"), "OLD\n");
    writeFile(path("sub/deep.txt"), "x OLD y\r\n");
    age(path("untouched.txt"));
    const QDateTime before = QFileInfo(path("untouched.txt")).lastModified();
    QFile::setPermissions(path("untouched.txt"), QFile::ReadOwner | QFile::ReadGroup);

    const Outcome out = runWorker(new ReplaceThread(replaceParameters("OLD", "NEW")));

    QCOMPARE(bytesOf(path("lf.txt")), QByteArray("one NEW\r\ntwo\r\nNEW three\r\n"));
    QCOMPARE(bytesOf(path("sub/deep.txt")), QByteArray("x NEW y\r\n"));
    QCOMPARE(bytesOf(path("untouched.txt")), QByteArray("nothing here\n"));
    QCOMPARE(QFileInfo(path("untouched.txt")).lastModified(), before);
    QCOMPARE(modeOf(path("untouched.txt")), keepable(QFile::ReadOwner | QFile::ReadGroup));
    QCOMPARE(bytesOf(path("other.htm")), QByteArray("OLD\n"));
    QCOMPARE(out.fileNames(), (QStringList {"deep.txt", "lf.txt"}));
    QCOMPARE(out.steps, 3); // every .txt file is a step, with or without the text
    QCOMPARE(out.steps, CountFiles(root(), true, QStringLiteral(".txt"), true));
    QVERIFY(!QFile::exists(path("lf.txt.rpk"))); // backups off
    for (const ResultRow &row : out.rows) {
        QCOMPARE(row.status, QStringLiteral("完成"));
        QVERIFY(row.remark.isEmpty());
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(path(".")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// The name and folder have mixed case on purpose. File name, extension and folder are shown in
// lower case, while the full path keeps the real spelling, without which the file could not be
// opened again on a case-sensitive file system.
void TestWorkers::replaceRowColumns()
{
    writeFile(path("Sub Dir/Notes.TXT"), "OLD");
    age(path("Sub Dir/Notes.TXT"));

    const Outcome out = runWorker(new ReplaceThread(replaceParameters("OLD", "NEW")));

    QCOMPARE(out.rows.size(), 1);
    const ResultRow &row = out.rows.first();
    const QString folder = NormalizePath(path("Sub Dir"));
    QCOMPARE(row.number, QStringLiteral("1"));
    QCOMPARE(row.status, QStringLiteral("完成"));
    QCOMPARE(row.fileName, QStringLiteral("notes.txt"));
    QCOMPARE(row.extension, QStringLiteral(".txt"));
    QCOMPARE(row.folder, folder.toLower());
    QCOMPARE(row.fullPath, folder + QStringLiteral("Notes.TXT"));
    const QDateTime written = QFileInfo(row.fullPath).lastModified();
    // The file was set three days back, so a time less than a day old can only come from the
    // rewrite.
    QVERIFY(written.daysTo(QDateTime::currentDateTime()) < 1); // after the operation
    QCOMPARE(row.date, ResultRow::formatTime(written));
    QCOMPARE(row.columns().size(), 7);
}

void TestWorkers::replaceCaseInsensitive_data()
{
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QByteArray>("expected");
    // ABC, abc and aBc match and abd does not. With case respected, only the first word equals the
    // search text ABC.
    QTest::newRow("insensitive") << false << QByteArray("x x x abd\r\n");
    QTest::newRow("sensitive") << true << QByteArray("x abc aBc abd\r\n");
}

void TestWorkers::replaceCaseInsensitive()
{
    QFETCH(bool, caseSensitive);
    QFETCH(QByteArray, expected);
    writeFile(path("a.txt"), "ABC abc aBc abd");
    ReplaceThread::Parameters p = replaceParameters("ABC", "x");
    p.caseSensitive = caseSensitive;
    runWorker(new ReplaceThread(p));
    QCOMPARE(bytesOf(path("a.txt")), expected);
}

void TestWorkers::replaceGbkText()
{
    writeFile(path("物品.txt"), gbk(u"屠龙刀,攻击\r\n裁决之杖,攻击\r\n"_qs));
    writeFile(path("trap.txt"), gbk(u"癮bc\r\n"_qs)); // F0 61: 'a' as second byte
    const Outcome out
        = runWorker(new ReplaceThread(replaceParameters(gbk(u"攻击"_qs), gbk(u"魔法"_qs))));
    QCOMPARE(bytesOf(path("物品.txt")), gbk(u"屠龙刀,魔法\r\n裁决之杖,魔法\r\n"_qs));
    QCOMPARE(out.fileNames(), QStringList {QStringLiteral("物品.txt")});

    const Outcome trap = runWorker(new ReplaceThread(replaceParameters("abc", "X")));
    QVERIFY(trap.rows.isEmpty());
    QCOMPARE(bytesOf(path("trap.txt")), gbk(u"癮bc\r\n"_qs));
}

void TestWorkers::replaceKeepsFirstBackups()
{
    writeFile(path("a.txt"), "v1 OLD\n");
    writeFile(path("sub/b.txt"), "OLD OLD");
    age(path("a.txt"));
    const QDateTime original = QFileInfo(path("a.txt")).lastModified();
    ReplaceThread::Parameters p = replaceParameters("OLD", "MID");
    p.backup = true;
    runWorker(new ReplaceThread(p));
    QCOMPARE(bytesOf(path("a.txt.rpk")), QByteArray("v1 OLD\n"));
    QCOMPARE(bytesOf(path("sub/b.txt.rpk")), QByteArray("OLD OLD"));
    QCOMPARE(QFileInfo(path("a.txt.rpk")).lastModified(), original);

    p.findText = "MID";
    p.replacement = "NEW";
    const Outcome second = runWorker(new ReplaceThread(p));
    QCOMPARE(second.rows.size(), 2);
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("v1 NEW\r\n"));
    QCOMPARE(bytesOf(path("a.txt.rpk")), QByteArray("v1 OLD\n"));
    QCOMPARE(bytesOf(path("sub/b.txt.rpk")), QByteArray("OLD OLD"));
}

void TestWorkers::replaceReadOnlyFile()
{
    writeFile(path("ro.txt"), "OLD");
    writeFile(path("ro2.txt"), "OLD");
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(path("ro.txt"), readOnly));
    QVERIFY(QFile::setPermissions(path("ro2.txt"), QFile::ReadOwner));
    const Outcome out = runWorker(new ReplaceThread(replaceParameters("OLD", "NEW")));
    QCOMPARE(out.rows.size(), 2);
    QCOMPARE(bytesOf(path("ro.txt")), QByteArray("NEW\r\n"));
#ifndef Q_OS_WIN
    // The owner may now write; the group and others keep what they had.
    QCOMPARE(modeOf(path("ro.txt")), keepable(readOnly | QFile::WriteOwner));
    QCOMPARE(modeOf(path("ro2.txt")), QFile::ReadOwner | QFile::WriteOwner);
#else
    QVERIFY(QFileInfo(path("ro.txt")).isWritable());
#endif
}

void TestWorkers::replaceFailedBackupStopsRewrite()
{
    writeFile(path("a.txt"), "OLD\n");
    writeFile(path("b.txt"), "OLD\n");
    age(path("a.txt"));
    const QDateTime before = QFileInfo(path("a.txt")).lastModified();
    // A dangling link under the backup's name: the backup does not exist, yet cannot be made.
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shell shortcut on Windows, not a link");
#endif
    if (!QFile::link(path("nowhere/gone"), path("a.txt.rpk")))
        QSKIP("this file system cannot make links");

    ReplaceThread::Parameters p = replaceParameters("OLD", "NEW");
    p.backup = true;
    const Outcome out = runWorker(new ReplaceThread(p));

    QCOMPARE(out.rows.size(), 2);
    const ResultRow *failed = out.rowFor(QStringLiteral("a.txt"));
    QVERIFY(failed);
    QCOMPARE(failed->status, QStringLiteral("失败"));
    QVERIFY(!failed->remark.isEmpty());
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("OLD\n"));
    QCOMPARE(QFileInfo(path("a.txt")).lastModified(), before);
    // The walk goes on: the other file is backed up and rewritten.
    QCOMPARE(out.rowFor(QStringLiteral("b.txt"))->status, QStringLiteral("完成"));
    QCOMPARE(bytesOf(path("b.txt")), QByteArray("NEW\r\n"));
    QCOMPARE(bytesOf(path("b.txt.rpk")), QByteArray("OLD\n"));
}

void TestWorkers::replaceFailedWriteLeavesFileWhole()
{
#ifdef Q_OS_LINUX
    // A file-size limit makes the rewrite fail half-way, as a full disk would.
    const QByteArray original = QByteArray("head OLD tail\n").repeated(10);
    writeFile(path("big.txt"), original);
    writeFile(path("small.txt"), "OLD\n");
    const QByteArray replacement(20 * 1024, 'N');

    struct rlimit saved
    {
    };
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
    ReplaceThread::Parameters p = replaceParameters("OLD", replacement);
    const Outcome out = runWorker(new ReplaceThread(p));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    const ResultRow *big = out.rowFor(QStringLiteral("big.txt"));
    QVERIFY(big);
    QCOMPARE(big->status, QStringLiteral("失败"));
    QCOMPARE(big->remark, QString::fromLocal8Bit(std::strerror(EFBIG))); // the system's own text
    QCOMPARE(bytesOf(path("big.txt")), original);
    QCOMPARE(bytesOf(path("small.txt")).size(), replacement.size() + 2); // under the limit
    QCOMPARE(out.rowFor(QStringLiteral("small.txt"))->status, QStringLiteral("完成"));
    QCOMPARE(QDir(path(".")).entryList(QDir::Files | QDir::Hidden),
        (QStringList {"big.txt", "small.txt"}));
#else
    QSKIP("needs a file-size limit");
#endif
}

void TestWorkers::replaceNulBytes()
{
    // A file with NUL bytes is binary: rewriting its line ends would break it. Replace leaves it
    // (with a row when it holds the text); find still searches it.
    const QByteArray text("bin\0OLD\0rest OLD\n\0end", 21);
    writeFile(path("nulbytes.txt"), text);
    writeFile(path("nulbytes-without.txt"), QByteArray("bin\0\n", 5));
    age(path("nulbytes.txt"));
    const QDateTime before = QFileInfo(path("nulbytes.txt")).lastModified();
    ReplaceThread::Parameters p = replaceParameters("OLD", "NEW!");
    p.mask = QStringLiteral("*.*");
    p.blockSize = 4; // the NUL and the text in different blocks
    const Outcome out = runWorker(new ReplaceThread(p));
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(out.rows.first().fileName, QStringLiteral("nulbytes.txt"));
    QCOMPARE(out.rows.first().status, QStringLiteral("跳过"));
    QVERIFY(out.rows.first().remark.contains(QStringLiteral("二进制")));
    QCOMPARE(bytesOf(path("nulbytes.txt")), text);
    QCOMPARE(QFileInfo(path("nulbytes.txt")).lastModified(), before);
    QCOMPARE(out.steps, 2);

    FindThread::Parameters f {root(), "rest OLD", QStringLiteral("*.*"), true, false};
    QCOMPARE(runWorker(new FindThread(f)).fileNames(), QStringList {"nulbytes.txt"});
}

void TestWorkers::replaceAllFilesSkipsBackups()
{
    writeFile(path("a.txt"), "OLD");
    writeFile(path("README"), "OLD");
    writeFile(path("keep.txt.rpk"), "OLD");
    writeFile(path("sub/UPPER.RPK"), "OLD");
    ReplaceThread::Parameters p = replaceParameters("OLD", "NEW");
    p.mask = QStringLiteral("*.*");
    const Outcome out = runWorker(new ReplaceThread(p));
    QCOMPARE(out.fileNames(), (QStringList {"a.txt", "readme"}));
    QCOMPARE(out.steps, 2);
    QCOMPARE(bytesOf(path("README")), QByteArray("NEW\r\n"));
    QCOMPARE(bytesOf(path("keep.txt.rpk")), QByteArray("OLD"));
    QCOMPARE(bytesOf(path("sub/UPPER.RPK")), QByteArray("OLD"));
}

void TestWorkers::replaceThroughLink()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shell shortcut on Windows, not a link");
#endif
    writeFile(path("real/target.dat"), "OLD");
    QDir().mkpath(path("walked"));
    if (!QFile::link(path("real/target.dat"), path("walked/link.txt")))
        QSKIP("this file system cannot make links");
    ReplaceThread::Parameters p = replaceParameters("OLD", "NEW");
    p.folder = NormalizePath(path("walked"));
    runWorker(new ReplaceThread(p));
    QVERIFY(QFileInfo(path("walked/link.txt")).isSymLink());
    QCOMPARE(bytesOf(path("real/target.dat")), QByteArray("NEW\r\n"));
}

void TestWorkers::reportsInOrderFinishedLast()
{
    // Spreads the files over four folders. Those with an odd number hold the text, which gives 40
    // steps and 20 rows.
    for (int i = 0; i < 40; ++i)
        writeFile(path(QStringLiteral("d%1/f%2.txt").arg(i % 4).arg(i)), i % 2 ? "OLD" : "none");
    const Outcome out = runWorker(new ReplaceThread(replaceParameters("OLD", "NEW")));

    QCOMPARE(out.finishedReports, 1);
    QCOMPARE(out.reports.constLast().kind, RunReport::Kind::Finished);
    QCOMPARE(out.steps, 40);
    QCOMPARE(out.rows.size(), 20);
    // Rows arrive numbered 1, 2, 3... and each right after the step of its own file, which
    // follows the report of that file's folder.
    for (qsizetype i = 0; i < out.rows.size(); ++i)
        QCOMPARE(out.rows[i].number, QString::number(i + 1));
    for (qsizetype i = 0; i < out.reports.size(); ++i) {
        if (out.reports[i].kind != RunReport::Kind::NewRow)
            continue;
        // Guards the two look-backs below; a row this early would have no folder and step before
        // it.
        QVERIFY(i >= 2);
        QCOMPARE(out.reports[i - 1].kind, RunReport::Kind::Step);
        QCOMPARE(out.reports[i - 2].kind, RunReport::Kind::CurrentFolder);
        const QChar separator = QDir::separator();
        // Dropping the last section removes the file name, and the separator that went with it is
        // added again: /x/d1/f1.txt gives /x/d1/.
        QCOMPARE(out.reports[i - 2].text,
            out.reports[i].row.fullPath.section(separator, 0, -2) + separator);
    }
}

void TestWorkers::findWithText_data()
{
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("sensitive") << QByteArray("Needle") << true << QStringList {"a.txt"};
    // Unlike replace, find also searches .rpk files, so the backup is listed here.
    QTest::newRow("insensitive") << QByteArray("needle") << false
                                 << QStringList {"a.txt", "b.txt", "c.txt.rpk"};
    // b.txt holds a bare LF between the two words. The match shows that line ends are treated as
    // CRLF while searching, so a search text that spans lines has to use CRLF.
    QTest::newRow("across a line break")
        << QByteArray("end\r\nstart") << true << QStringList {"b.txt"};
    QTest::newRow("absent") << QByteArray("zzz") << true << QStringList {};
}

void TestWorkers::findWithText()
{
    QFETCH(QByteArray, find);
    QFETCH(bool, caseSensitive);
    QFETCH(QStringList, expected);
    writeFile(path("a.txt"), "a Needle");
    writeFile(path("b.txt"), "NEEDLE end\nstart");
    writeFile(path("c.txt.rpk"), "needle");
    writeFile(path("d.txt"), "nothing");
    const QByteArray aBefore = bytesOf(path("a.txt"));

    FindThread::Parameters p {root(), find, QStringLiteral("*.*"), caseSensitive, true};
    const Outcome out = runWorker(new FindThread(p));
    QCOMPARE(out.fileNames(), expected);
    QCOMPARE(out.steps, 4);
    QCOMPARE(bytesOf(path("a.txt")), aBefore); // finding never writes
}

// With an empty search text, find becomes a listing of what the mask matches: empty files, hidden
// files, backups and names without an extension are all included.
void TestWorkers::findEmptyTextListsEverything()
{
    writeFile(path("a.txt"), "x");
    writeFile(path("a.txt.rpk"), "x");
    writeFile(path("noext"), "");
    writeFile(path("sub/.hidden"), "x");
    FindThread::Parameters p {root(), {}, QStringLiteral("*.*"), false, true};
    const Outcome out = runWorker(new FindThread(p));
    QCOMPARE(out.fileNames(), (QStringList {".hidden", "a.txt", "a.txt.rpk", "noext"}));
    for (const ResultRow &row : out.rows)
        QCOMPARE(row.status, QStringLiteral("完成"));

    // Reuses the parameters for the top folder and backups only, which leaves a single name.
    p.includeSubfolders = false;
    p.mask = QStringLiteral("*.rpk");
    QCOMPARE(runWorker(new FindThread(p)).fileNames(), QStringList {"a.txt.rpk"});
}

void TestWorkers::findManyFilesInWalkOrder()
{
    // Files are searched on two threads, a few at a time; the rows, and which name of a file met
    // twice comes first, still follow the walk. Many more files than are searched ahead, links
    // among them whose first name may be searched on either thread.
    for (int i = 0; i < 600; ++i) {
        writeFile(path(QStringLiteral("d%1/f%2.txt").arg(i % 3).arg(i, 3, 10, QLatin1Char('0'))),
            i % 7 == 0 ? "x needle\n" : "x nothing\n");
    }
    for (int i = 0; i < 40; ++i) {
        const QString target
            = path(QStringLiteral("d%1/f%2.txt").arg(i % 3).arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::link(target, path(QStringLiteral("d%1/link%2.txt").arg((i + 1) % 3).arg(i))))
            QSKIP("this file system cannot make links");
    }

    // What a walk file by file on one thread gives.
    QStringList expected;
    QHash<QString, QString> firstNames; // real file -> first name met
    QSet<QString> listed;
    FileWalk({QStringLiteral(".txt"), false}, true)
        .run(NativePath::fromText(root()), nullptr,
            [&](const NativePath &folder, const NativePath &name) {
                const QString shown = (folder + name).toText();
                const QString real = QFileInfo(shown).canonicalFilePath();
                if (firstNames.contains(real)) {
                    if (listed.contains(real))
                        expected << QStringLiteral("跳过 ") + shown;
                    return;
                }
                firstNames.insert(real, shown);
                if (bytesOf(shown).contains("needle")) {
                    listed.insert(real);
                    expected << QStringLiteral("完成 ") + shown;
                }
            });
    QVERIFY(expected.size() >= 86); // every seventh file holds the text

    FindThread::Parameters p {root(), "needle", QStringLiteral("*.txt"), true, true};
    const Outcome out = runWorker(new FindThread(p));
    QStringList found;
    for (const ResultRow &row : out.rows)
        found << row.status + u' ' + row.fullPath;
    QCOMPARE(found, expected);
    QCOMPARE(out.steps, 640);
    QCOMPARE(out.counted, 640);
}

void TestWorkers::findUnreadableFile()
{
    writeFile(path("locked.txt"), "needle");
    QFile::setPermissions(path("locked.txt"), {});
    // Taking away the permissions does not stop a privileged user, nor does it block reading on
    // Windows, so the test first checks that the file really is unreadable.
    if (QFile(path("locked.txt")).open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");

    FindThread::Parameters p {root(), "needle", QStringLiteral("*.txt"), true, false};
    Outcome out = runWorker(new FindThread(p));
    QCOMPARE(out.steps, 1);
    QVERIFY(out.rows.isEmpty()); // with a text: skipped without a row

    // Without a text, each matching file is to be listed, so one that cannot be opened gets a
    // failed row instead of being left out.
    p.findText.clear();
    out = runWorker(new FindThread(p));
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(out.rows.first().status, QStringLiteral("失败"));
    QVERIFY(!out.rows.first().remark.isEmpty());
}

void TestWorkers::restoreCopiesBack()
{
    writeFile(path("a.txt"), "changed");
    writeFile(path("a.txt.rpk"), "original a");
    writeFile(path("sub/b.txt.rpk"), "original b"); // its file is gone
    QFile::setPermissions(path("a.txt.rpk"), QFile::ReadOwner);
    QFile::setPermissions(path("a.txt"), QFile::ReadOwner | QFile::ReadGroup);
    age(path("a.txt.rpk"));
    const QDateTime backupTime = QFileInfo(path("a.txt.rpk")).lastModified();

    RestoreThread::Parameters p {root(), true, false, true};
    const Outcome out = runWorker(new RestoreThread(p));

    QCOMPARE(out.fileNames(), (QStringList {"a.txt.rpk", "b.txt.rpk"}));
    for (const ResultRow &row : out.rows) {
        QCOMPARE(row.status, QStringLiteral("完成"));
        QCOMPARE(row.extension, QStringLiteral(".rpk"));
    }
    QCOMPARE(out.steps, 2);
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("original a"));
    QCOMPARE(bytesOf(path("sub/b.txt")), QByteArray("original b"));
    QVERIFY(QFile::exists(path("a.txt.rpk")));
    QCOMPARE(QFileInfo(path("a.txt")).lastModified(), backupTime);
    QVERIFY(QFileInfo(path("a.txt")).isWritable());
}

void TestWorkers::restoreOffDeleteOn()
{
    writeFile(path("a.txt"), "changed");
    writeFile(path("a.txt.rpk"), "original");
    writeFile(path("sub/b.txt.rpk"), "original b");
    QFile::setPermissions(path("sub/b.txt.rpk"), QFile::ReadOwner);

    RestoreThread::Parameters p {root(), false, true, true};
    const Outcome out = runWorker(new RestoreThread(p));

    QCOMPARE(out.rows.size(), 2);
    for (const ResultRow &row : out.rows)
        QCOMPARE(row.status, QStringLiteral("完成"));
    QVERIFY(!QFile::exists(path("a.txt.rpk")));
    QVERIFY(!QFile::exists(path("sub/b.txt.rpk")));
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("changed"));
    QVERIFY(!QFile::exists(path("sub/b.txt")));
}

void TestWorkers::restoreFailureKeepsBackup()
{
    // The backed-up name is a folder: the copy cannot replace it.
    QDir().mkpath(path("blocked.txt"));
    writeFile(path("blocked.txt.rpk"), "only good copy");
    writeFile(path("fine.txt"), "changed");
    writeFile(path("fine.txt.rpk"), "original");

    RestoreThread::Parameters p {root(), true, true, false};
    const Outcome out = runWorker(new RestoreThread(p));

    const ResultRow *blocked = out.rowFor(QStringLiteral("blocked.txt.rpk"));
    QVERIFY(blocked);
    QCOMPARE(blocked->status, QStringLiteral("失败"));
    QVERIFY(blocked->remark.isEmpty());
    QCOMPARE(bytesOf(path("blocked.txt.rpk")), QByteArray("only good copy"));
    QCOMPARE(out.rowFor(QStringLiteral("fine.txt.rpk"))->status, QStringLiteral("完成"));
    QCOMPARE(bytesOf(path("fine.txt")), QByteArray("original"));
    QVERIFY(!QFile::exists(path("fine.txt.rpk")));
}

void TestWorkers::deleteFailureUpdatesRow()
{
#ifdef Q_OS_LINUX
    writeFile(path("a.txt.rpk"), "a");
    writeFile(path("stuck.txt.rpk"), "s");
    if (!setImmutable(path("stuck.txt.rpk"), true))
        QSKIP("this file system or user cannot make a file immutable");
    RestoreThread::Parameters p {root(), false, true, false};
    const Outcome out = runWorker(new RestoreThread(p));
    // Cleared before any check can return early, since the temporary folder could not be removed
    // with an immutable file in it.
    setImmutable(path("stuck.txt.rpk"), false);

    const ResultRow *stuck = out.rowFor(QStringLiteral("stuck.txt.rpk"));
    QVERIFY(stuck);
    QCOMPARE(stuck->status, QStringLiteral("失败"));
    // The row was first reported as done, and the later update replaced both status and remark
    // with the deletion failure.
    QCOMPARE(stuck->remark, QStringLiteral("文件删除失败."));
    QCOMPARE(out.rowFor(QStringLiteral("a.txt.rpk"))->status, QStringLiteral("完成"));
    QVERIFY(!QFile::exists(path("a.txt.rpk")));
    // The update came after every row, through its own report.
    QCOMPARE(out.reports.at(out.reports.size() - 2).kind, RunReport::Kind::RowUpdate);
#else
    QSKIP("needs the immutable flag");
#endif
}

void TestWorkers::everyFileOnce_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("symbolic link") << "symbolic";
    QTest::newRow("hard link") << "hard";
}

void TestWorkers::everyFileOnce()
{
    // A file reachable under two names, rewritten so that the text is found again afterwards:
    // handled twice, its second backup would hold replaced text and restoring it would put that
    // back and delete the only good backup.
    QFETCH(QString, link);
    writeFile(path("real.txt"), "x OLD\n");
    QDir().mkpath(path("sub"));
    const bool hard = link == QLatin1String("hard");
    if (!makeLink(path("real.txt"), path("sub/other.txt"), hard))
        QSKIP("this file system cannot make such links");

    ReplaceThread::Parameters p = replaceParameters("OLD", "OLD OLD");
    p.backup = true;
    const Outcome out = runWorker(new ReplaceThread(p));
    QCOMPARE(out.rows.size(), 2);
    QCOMPARE(out.steps, 2);
    QCOMPARE(out.rows[1].status, QStringLiteral("跳过"));
    QVERIFY2(out.rows[1].remark.contains(out.rows[0].fullPath), qPrintable(out.rows[1].remark));
    const QString first = out.rows[0].fullPath;
    QVERIFY(!QFile::exists(out.rows[1].fullPath + ".rpk")); // never a second backup
    if (hard) {
        // A rename would split the names: the file is left alone, and says why.
        QCOMPARE(out.rows[0].status, QStringLiteral("跳过"));
        QVERIFY(out.rows[0].remark.contains(QStringLiteral("硬链接")));
        QCOMPARE(bytesOf(path("real.txt")), QByteArray("x OLD\n"));
        QCOMPARE(bytesOf(path("sub/other.txt")), QByteArray("x OLD\n"));
        QVERIFY(!QFile::exists(first + ".rpk"));
        return;
    }
    QCOMPARE(out.rows[0].status, QStringLiteral("完成"));
    QCOMPARE(bytesOf(first), QByteArray("x OLD OLD\r\n")); // replaced once
    QCOMPARE(bytesOf(first + ".rpk"), QByteArray("x OLD\n"));

    RestoreThread::Parameters r {root(), true, true, true};
    const Outcome restored = runWorker(new RestoreThread(r));
    QCOMPARE(restored.rows.size(), 1);
    QCOMPARE(bytesOf(path("real.txt")), QByteArray("x OLD\n"));
    QCOMPARE(bytesOf(path("sub/other.txt")), QByteArray("x OLD\n"));
    QVERIFY(!QFile::exists(first + ".rpk"));
}

void TestWorkers::gbkNamedFiles()
{
#ifdef Q_OS_LINUX
    // Names unpacked from a Windows archive: GBK bytes, not UTF-8. 物品.txt and a folder 怪物.
    const QByteArray folder = QFile::encodeName(root()) + "\xb9\xd6\xce\xef/";
    const QByteArray file = folder + "\xce\xef\xc6\xb7.txt";
    // The system calls take the name as raw bytes. Qt's file classes would encode a QString as
    // UTF-8 and could not produce these names.
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "a OLD\n", 6), ssize_t(6));
        ::close(fd);
    }
    // The count must see the file as well, despite a name that is not valid UTF-8.
    QCOMPARE(CountFiles(root(), true, QStringLiteral(".txt")), 1);

    ReplaceThread::Parameters p = replaceParameters("OLD", "NEW");
    p.backup = true;
    const Outcome out = runWorker(new ReplaceThread(p));
    QCOMPARE(out.rows.size(), 1);
    const ResultRow &row = out.rows.first();
    QCOMPARE(row.status, QStringLiteral("完成"));
    QCOMPARE(row.fileName, QStringLiteral("物品.txt")); // shown decoded as GBK
    QCOMPARE(row.folder, (root() + QStringLiteral("怪物/")).toLower());
    // The row keeps the name's real bytes beside the decoded text, because encoding the shown text
    // again would give UTF-8 and so a different name.
    QCOMPARE(row.path.native(), file);
    QVERIFY(!row.date.isEmpty());
    // Reads through system calls for the same reason as above. One read of at most 64 bytes is
    // enough for the short contents used here.
    const auto bytesOf = [](const QByteArray &name) {
        QByteArray out(64, 0);
        const int fd = ::open(name.constData(), O_RDONLY);
        if (fd < 0)
            return QByteArray("<missing>");
        out.resize(::read(fd, out.data(), out.size()));
        ::close(fd);
        return out;
    };
    QCOMPARE(bytesOf(file), QByteArray("a NEW\r\n"));
    QCOMPARE(bytesOf(file + ".rpk"), QByteArray("a OLD\n"));

    // The backup matches the mask too but still holds OLD, so only the rewritten file is found.
    FindThread::Parameters f {root(), "NEW", QStringLiteral("*.*"), true, true};
    QCOMPARE(runWorker(new FindThread(f)).fileNames(), QStringList {QStringLiteral("物品.txt")});

    RestoreThread::Parameters r {root(), true, true, true};
    const Outcome restored = runWorker(new RestoreThread(r));
    QCOMPARE(restored.fileNames(), QStringList {QStringLiteral("物品.txt.rpk")});
    QCOMPARE(bytesOf(file), QByteArray("a OLD\n"));
    QCOMPARE(bytesOf(file + ".rpk"), QByteArray("<missing>"));
#else
    QSKIP("names are UTF-16 here");
#endif
}

void TestWorkers::bigFileStreams()
{
    // A file many blocks long (the blocks are tiny here; a real block is megabytes): the same
    // bytes as a replacement of the whole text, and the backup made from the file as it was.
    QByteArray original;
    for (int i = 0; i < 300; ++i)
        original += gbk(QStringLiteral("第%1行 攻击 OLD\n").arg(i)) + (i % 7 ? "" : "\r");
    writeFile(path("big.txt"), original);
    QFile::setPermissions(path("big.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ReplaceThread::Parameters p = replaceParameters(gbk(u"攻击 OLD"_qs), gbk(u"魔法"_qs));
    p.backup = true;
    p.blockSize = 5;
    const Outcome out = runWorker(new ReplaceThread(p));
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(out.rows.first().status, QStringLiteral("完成"));
    QCOMPARE(bytesOf(path("big.txt")),
        MbcsReplace(FileText::normalize(original), gbk(u"攻击 OLD"_qs), gbk(u"魔法"_qs), true));
    QCOMPARE(bytesOf(path("big.txt.rpk")), original);
    QCOMPARE(
        modeOf(path("big.txt")), keepable(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    FindThread::Parameters f {root(), gbk(u"行 魔法"_qs), QStringLiteral("*.txt"), true, false, 3};
    QCOMPARE(runWorker(new FindThread(f)).fileNames(), QStringList {"big.txt"});
    f.findText = "OLD";
    QVERIFY(runWorker(new FindThread(f)).rows.isEmpty());
}

void TestWorkers::stopBeforeAnyFile()
{
    for (int i = 0; i < 5; ++i)
        writeFile(path(QStringLiteral("f%1.txt").arg(i)), "OLD");
    auto *worker = new ReplaceThread(replaceParameters("OLD", "NEW"));
    worker->stop();
    const Outcome out = runWorker(worker);
    QCOMPARE(out.ending, RunReport::Ending::Stopped);
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(out.rows.first().status, QStringLiteral("停止"));
    QVERIFY(!out.rows.first().remark.isEmpty());
    QCOMPARE(out.steps, 0);
    QCOMPARE(out.finishedReports, 1);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(bytesOf(path(QStringLiteral("f%1.txt").arg(i))), QByteArray("OLD"));
}

void TestWorkers::stopInsideBigFile()
{
    // One-byte blocks make the file long to go through; the stop comes with the first report.
    QByteArray original = QByteArray("OLD ").repeated(1 << 20);
    writeFile(path("big.txt"), original);
    ReplaceThread::Parameters p = replaceParameters("OLD", "NEW");
    p.blockSize = 1;
    p.backup = true;
    auto *worker = new ReplaceThread(p);
    QObject::connect(
        worker, &WorkerThread::reportsReady, worker, [worker] { worker->stop(); },
        Qt::DirectConnection);
    const Outcome out = runWorker(worker);
    QCOMPARE(out.ending, RunReport::Ending::Stopped);
    QCOMPARE(out.rows.size(), 1);
    QCOMPARE(out.rows.first().status, QStringLiteral("停止"));
    QCOMPARE(bytesOf(path("big.txt")), original);
    QVERIFY(!QFile::exists(path("big.txt.rpk")));
    QCOMPARE(QDir(path(".")).entryList(QDir::Files | QDir::Hidden), QStringList {"big.txt"});
}

void TestWorkers::unexpectedErrorEndsRun()
{
    writeFile(path("a.txt"), "x");
    writeFile(path("b.txt"), "x");
    const Outcome out = runWorker(new FailingWorker(root()));
    QCOMPARE(out.ending, RunReport::Ending::Failed);
    QCOMPARE(out.finishedReports, 1);
    // The text of the exception travels with the Finished report and also appears in the remark of
    // the last row, where the user can see it.
    QCOMPARE(out.reports.constLast().text, QStringLiteral("disk on fire"));
    QCOMPARE(out.rows.size(), 2); // the file's own row, then the run's
    QCOMPARE(out.rows.last().status, QStringLiteral("失败"));
    QVERIFY2(out.rows.last().remark.contains(QStringLiteral("disk on fire")),
        qPrintable(out.rows.last().remark));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestWorkers)
#include "tst_workers.moc"
