// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "common/inifile.h"
#include "common/wholefilewriterhook.h"
#include "core/historyfile.h"
#include "filebytes.h"
#include "promptrecorder.h"
#include "refusedpaths.h"
#include "writefailure.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <cerrno>
#else
#include <qt_windows.h>
#endif

namespace {

// Numbers from 1: prefix "e" and count 3 give e1, e2, e3. A count of 0 gives an empty list.
QStringList numbered(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << prefix + QString::number(i);
    return out;
}

/// The next WholeFileWriter's first write fails as on a full disk; the writes after it go
/// through: a file that refuses while the next one takes the bytes.
class FirstWriteRefused final
{
public:
    FirstWriteRefused()
    {
        // The hook answers for each write with a byte count and a system error code: the requested
        // size and 0 let the write pass, 0 bytes and a code refuse it. The lambda holds this, so
        // the object must stay where it is while the hook is installed; that is why copy and move
        // are disabled.
        WholeFileWriterHook::install([this](qint64 requested) -> WholeFileWriterHook::Outcome {
            if (m_refused)
                return {requested, 0};
            // Set before the refusal is returned, so that the next call takes the branch above and
            // goes through.
            m_refused = true;
#ifdef Q_OS_WIN
            return {0, ERROR_DISK_FULL};
#else
            return {0, ENOSPC};
#endif
        });
    }
    // Takes the hook out before the object it points to is gone.
    ~FirstWriteRefused()
    {
        WholeFileWriterHook::install({});
    }
    Q_DISABLE_COPY_MOVE(FirstWriteRefused)

    bool refused() const
    {
        // Lets a test prove that a write was really attempted; without it, code that wrote nothing
        // would look the same as code that was refused.
        return m_refused;
    }

private:
    bool m_refused = false;
};

} // namespace

// The tests save and load through HistoryFile and then check the same file from outside, by its
// raw bytes, through IniFile or with a second HistoryFile. The second object matters where a write
// fails: the first one still answers from memory, so just a new one shows what the next run would
// find.
class TestHistoryFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void defaultPathFollowsEnvironment();
    void saveNewTextGoesFirst_data();
    void saveNewTextGoesFirst();
    void knownTextWritesNothing();
    void loadSkipsEmptyValues();
    void textIsGbkOnDisk();
    void aboutSectionKeepsHistories();
    void keysWithoutRegardToCase();
    void unreadableFileReadsEmpty();
    void refusedFile_data();
    void refusedFile();
    void failedWriteKeepsTheFile_data();
    void failedWriteKeepsTheFile();
    void sectionsInTableOrder();

private:
    // Names a file that does not exist yet at the start of a test; the first save creates it.
    QString iniPath() const { return m_dir->path() + QStringLiteral("/Quenlo.ini"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHistoryFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHistoryFile::defaultPathFollowsEnvironment()
{
    qputenv("SWAPWRIGHT_INI", iniPath().toLocal8Bit());
    QCOMPARE(HistoryFile::defaultPath(), iniPath());
    QCOMPARE(HistoryFile().path(), iniPath());
    // The variable belongs to the whole process, so it has to go before the default path is
    // checked and before other tests run.
    qunsetenv("SWAPWRIGHT_INI");
#ifndef Q_OS_WIN
    QVERIFY(HistoryFile::defaultPath().endsWith(QStringLiteral("/Swapwright/Quenlo.ini")));
#endif
}

void TestHistoryFile::saveNewTextGoesFirst_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty list") << QStringList {} << "new" << QStringList {"new"};
    QTest::newRow("short list") << QStringList {"b", "c"} << "a" << QStringList {"a", "b", "c"};
    // The list holds eight entries: the new text followed by e1 to e7, while e8 falls off the end.
    QTest::newRow("full list drops the eighth")
        << numbered("e", 8) << "new" << (QStringList {"new"} + numbered("e", 7));
    QTest::newRow("case differs is new")
        << QStringList {"abc"} << "ABC" << QStringList {"ABC", "abc"};
}

void TestHistoryFile::saveNewTextGoesFirst()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    HistoryFile history(iniPath());
    // Seed the file with the entries, oldest saved first so the list reads as given.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        history.save(
            QStringLiteral("FindContent"), *it, history.load(QStringLiteral("FindContent")));
    QCOMPARE(history.load(QStringLiteral("FindContent")), entries);

    history.save(QStringLiteral("FindContent"), typed, entries);
    QCOMPARE(history.load(QStringLiteral("FindContent")), expected);
    // The sections are separate: saving under one leaves the others empty.
    QVERIFY(history.load(QStringLiteral("ReplaceContent")).isEmpty());
}

void TestHistoryFile::knownTextWritesNothing()
{
    HistoryFile history(iniPath());
    // The second save puts a before b, so the list on disk is a, b and the text saved next is
    // known but not first.
    history.save(QStringLiteral("FindPath"), QStringLiteral("b"), {});
    history.save(QStringLiteral("FindPath"), QStringLiteral("a"), {QStringLiteral("b")});
    const QByteArray before = bytesOf(iniPath());
    // Typed text already in the list (even not first): the list is not reordered.
    history.save(QStringLiteral("FindPath"), QStringLiteral("b"),
        {QStringLiteral("a"), QStringLiteral("b")});
    // Comparing the bytes covers more than the list: the file must not change at all.
    QCOMPARE(bytesOf(iniPath()), before);
    QCOMPARE(history.load(QStringLiteral("FindPath")), (QStringList {"a", "b"}));
}

void TestHistoryFile::loadSkipsEmptyValues()
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Keys 1 and 3 are empty and are skipped, key 9 lies past the eight entries and is ignored,
    // and key 8 is read although it stands after key 9. That leaves /two and /eight.
    file.write("[ReplacePath]\r\nReplacePath1=\r\nReplacePath2=/two\r\nReplacePath3=\r\n"
               "ReplacePath9=/nine\r\nReplacePath8=/eight\r\n");
    file.close();
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("ReplacePath")),
        (QStringList {"/two", "/eight"}));

    // Saving an empty typed text writes an empty key 1, which loading then skips.
    HistoryFile(iniPath()).save(QStringLiteral("ReplacePath"), QString(),
        {QStringLiteral("/two"), QStringLiteral("/eight")});
    // The file now holds an empty first entry, then /two and /eight, so the loaded list is the
    // same as before.
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("ReplacePath")),
        (QStringList {"/two", "/eight"}));
}

void TestHistoryFile::textIsGbkOnDisk()
{
    HistoryFile history(iniPath());
    history.save(QStringLiteral("FindFindContent"), QStringLiteral("屠龙刀"), {});
    const QByteArray bytes = bytesOf(iniPath());
    // The exact line is looked for, with no space around the equals sign and with CR LF at its
    // end. The encoded result can be dereferenced unchecked because these three characters have
    // GBK forms.
    QVERIFY(bytes.contains("FindFindContent1=" + *Gbk::encode(u"屠龙刀") + "\r\n"));
    QVERIFY(!bytes.contains(QStringLiteral("屠龙刀").toUtf8()));
    QCOMPARE(history.load(QStringLiteral("FindFindContent")), QStringList {"屠龙刀"});

    // A character without a GBK form is written as "?", the rest stays.
    history.save(QStringLiteral("FindFindContent"), QStringLiteral("刀😀"), {});
    // The emoji takes two UTF-16 units in the QString but becomes a single question mark.
    QCOMPARE(history.load(QStringLiteral("FindFindContent")).first(), QStringLiteral("刀?"));
}

void TestHistoryFile::aboutSectionKeepsHistories()
{
    HistoryFile history(iniPath());
    history.save(QStringLiteral("RestorePath"), QStringLiteral("/srv"), {});
    // Written twice on purpose: the second call must reuse the section, which the count of
    // [Quenlo] at the end proves.
    history.writeAbout();
    history.writeAbout();
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Software")),
        QStringLiteral("Swapwright"));
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Version")),
        QStringLiteral("v2.5 ( 20050706 )"));
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Author")), HistoryFile::author());
    QCOMPARE(
        ini.value(QStringLiteral("Quenlo"), QStringLiteral("Website")), HistoryFile::website());
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("E-Mail")), HistoryFile::email());
    QCOMPARE(history.load(QStringLiteral("RestorePath")), QStringList {"/srv"});
    QCOMPARE(bytesOf(iniPath()).count("[Quenlo]"), 1);
}

void TestHistoryFile::keysWithoutRegardToCase()
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header and the key differ from FindContent in case, and the key line has spaces on both
    // sides of the equals sign. Spaces around the key are dropped, but the one before the value is
    // part of it, so the entry loads as a space and x.
    file.write("; kept\r\n[findcontent]\r\n findcontent1 = x\r\nother=1\r\n");
    file.close();
    HistoryFile history(iniPath());
    QCOMPARE(history.load(QStringLiteral("FindContent")), QStringList {" x"});
    // The save has to land in the section that is already there. The header keeps its own
    // spelling, and the comment line and the foreign key other=1 survive.
    history.save(QStringLiteral("FindContent"), QStringLiteral("y"), {QStringLiteral(" x")});
    QCOMPARE(history.load(QStringLiteral("FindContent")), (QStringList {"y", " x"}));
    const QByteArray bytes = bytesOf(iniPath());
    QVERIFY(bytes.startsWith("; kept\r\n[findcontent]\r\n"));
    QVERIFY(bytes.contains("other=1\r\n"));
    QCOMPARE(bytes.count("[findcontent]"), 1);
    QVERIFY(!bytes.contains("[FindContent]"));
}

void TestHistoryFile::unreadableFileReadsEmpty()
{
    // A folder where the file should be: reading gives nothing, writing is told once, and the
    // histories hold until the run ends.
    auto recorder = std::make_unique<PromptRecorder>();
    // Prompt takes ownership of the recorder in the next line, so the plain pointer is fetched
    // first. It stays valid until the guard below installs nullptr, which also happens when a
    // failed check returns early.
    PromptRecorder *prompt = recorder.get();
    Prompt::install(std::move(recorder));
    const auto restore = qScopeGuard([] { Prompt::install(nullptr); });
    const QString blocked = m_dir->path() + QStringLiteral("/blocked");
    QVERIFY(QDir().mkpath(blocked));
    HistoryFile history(blocked);
    QVERIFY(history.load(QStringLiteral("FindPath")).isEmpty());
    // Two refused writes in a row must give one message, not two.
    history.save(QStringLiteral("FindPath"), QStringLiteral("x"), {});
    history.writeAbout();
    QVERIFY(history.inMemoryOnly());
    QCOMPARE(history.load(QStringLiteral("FindPath")), QStringList {"x"});
    QCOMPARE(prompt->texts().size(), 1);
    QVERIFY2(prompt->texts()[0].contains(QDir::toNativeSeparators(blocked)),
        qPrintable(prompt->texts()[0]));
    // A new object has none of the first one's memory, so it shows that nothing reached the disk.
    QVERIFY(HistoryFile(blocked).load(QStringLiteral("FindPath")).isEmpty());
}

void TestHistoryFile::refusedFile_data()
{
    QTest::addColumn<QString>("file"); // "missing" (its folder cannot be made) or "with histories"
    QTest::addColumn<bool>("userFileWritable");
    // The rows combine what the first file does with whether the second path can take over: a new
    // user file, a user file that must inherit earlier histories, and no place to write at all.
    QTest::newRow("no file, user file") << "missing" << true;
    QTest::newRow("file with histories, user file") << "with histories" << true;
    QTest::newRow("no file, user file refused too") << "missing" << false;
}

void TestHistoryFile::refusedFile()
{
    QFETCH(QString, file);
    QFETCH(bool, userFileWritable);
    auto recorder = std::make_unique<PromptRecorder>();
    PromptRecorder *prompt = recorder.get();
    Prompt::install(std::move(recorder));
    const auto restore = qScopeGuard([] { Prompt::install(nullptr); });
    // A folder that is a regular file refuses even root; a file with histories refuses by an
    // injected full disk on its first write.
    const bool held = file == QLatin1String("with histories");
    const QString windowsFile = held
        ? iniPath()
        : RefusedPaths::belowRegularFile(m_dir->path(), QStringLiteral("Quenlo.ini"));
    // The folders user and Swapwright do not exist yet, so a successful switch also has to create
    // them.
    const QString userFile = userFileWritable
        ? m_dir->path() + QStringLiteral("/user/Swapwright/Quenlo.ini")
        : RefusedPaths::belowRegularFile(m_dir->path(), QStringLiteral("user.ini"));
    QByteArray before;
    // Seeded before the refusal is set up, so that there is an older entry to carry over and there
    // are bytes to compare with afterwards.
    if (held) {
        HistoryFile(windowsFile).save(QStringLiteral("ReplacePath"), QStringLiteral("/旧"), {});
        before = bytesOf(windowsFile);
    }

    HistoryFile history(windowsFile, userFile);
    if (held) {
        // Lives for this block alone. The first write, to windowsFile, is refused and the
        // following one, to userFile, goes through. The saves after the block run without a hook,
        // yet must still go to the user file.
        FirstWriteRefused refusal;
        history.writeAbout();
        QVERIFY(refusal.refused());
    } else {
        history.writeAbout();
    }
    history.save(QStringLiteral("FindPath"), QStringLiteral("/新"), {});
    history.save(QStringLiteral("FindPath"), QStringLiteral("/更新"), {QStringLiteral("/新")});

    // Three calls after the refusal, one message: the switch is announced once.
    QCOMPARE(prompt->texts().size(), 1);
    QVERIFY2(prompt->texts()[0].contains(QDir::toNativeSeparators(windowsFile)),
        qPrintable(prompt->texts()[0]));
    QVERIFY2(prompt->texts()[0].contains(
                 userFileWritable ? QStringLiteral("已改为保存到") : QStringLiteral("不会保留")),
        qPrintable(prompt->texts()[0]));
    // Holds in each row, even with no writable file, because the object keeps the lists of its own
    // run.
    QCOMPARE(history.load(QStringLiteral("FindPath")), (QStringList {"/更新", "/新"}));
    if (held)
        QCOMPARE(bytesOf(windowsFile), before);

    // The next run reads the histories where they went, the ones the first file held included.
    const HistoryFile next(windowsFile, userFile);
    if (userFileWritable) {
        // Given the same two paths, a new object must pick the user file by itself.
        QCOMPARE(next.path(), userFile);
        QCOMPARE(next.load(QStringLiteral("FindPath")), (QStringList {"/更新", "/新"}));
        // FindPath was saved after the switch, but /旧 was in the refused file alone, so finding it
        // here proves that the old histories were copied along.
        QCOMPARE(
            next.load(QStringLiteral("ReplacePath")), held ? QStringList {"/旧"} : QStringList {});
        IniFile ini(userFile);
        QVERIFY(ini.load());
        QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Software")),
            QStringLiteral("Swapwright"));
    } else {
        QVERIFY(next.load(QStringLiteral("FindPath")).isEmpty());
    }
}

void TestHistoryFile::failedWriteKeepsTheFile_data()
{
    InjectedWriteFailure::addRows();
}

void TestHistoryFile::failedWriteKeepsTheFile()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    auto recorder = std::make_unique<PromptRecorder>();
    PromptRecorder *prompt = recorder.get();
    Prompt::install(std::move(recorder));
    const auto restore = qScopeGuard([] { Prompt::install(nullptr); });
    HistoryFile history(iniPath());
    history.save(QStringLiteral("FindPath"), QStringLiteral("/旧"), {});
    const QByteArray before = bytesOf(iniPath());
    {
        const InjectedWriteFailure injected(failure);
        // A direct IniFile save comes first, because it returns the system's error text, which the
        // message to the user is later expected to contain.
        IniFile ini(iniPath());
        QVERIFY(ini.load());
        ini.setValue(
            QStringLiteral("FindPath"), QStringLiteral("FindPath1"), QStringLiteral("/新"));
        QString error;
        QVERIFY(!ini.save(&error));
        QCOMPARE(error, InjectedWriteFailure::systemText(failure));
        // The histories lose nothing by a failed write; the run keeps the new entry.
        history.save(QStringLiteral("FindPath"), QStringLiteral("/新"), {QStringLiteral("/旧")});
        history.writeAbout();
        // At least two refusals: one for the IniFile save above and one or more for the history's
        // own attempts.
        QVERIFY(injected.failures() >= 2);
    }
    QCOMPARE(prompt->texts().size(), 1);
    QVERIFY2(prompt->texts()[0].contains(InjectedWriteFailure::systemText(failure)),
        qPrintable(prompt->texts()[0]));
    QCOMPARE(bytesOf(iniPath()), before);
    // The disk still has the old entry alone, while the object that failed to write has both, the
    // new one first.
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("FindPath")),
        QStringList {QStringLiteral("/旧")});
    QCOMPARE(history.load(QStringLiteral("FindPath")), (QStringList {"/新", "/旧"}));
    // Hidden entries are listed too, so a temporary file left behind by a failed write would show
    // up here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Quenlo.ini")});
}

void TestHistoryFile::sectionsInTableOrder()
{
    // The order is part of what is checked, not just the set of names.
    QCOMPARE(HistoryFile::sections(),
        (QStringList {"ReplacePath", "FindContent", "ReplaceContent", "RestorePath", "FindPath",
            "FindFindContent"}));
}

// No application object is created; these tests run without one.
QTEST_APPLESS_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
