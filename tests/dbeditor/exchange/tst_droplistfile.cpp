// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/droplistfile.h"

#include "common/gbkcodec.h"
#include "failureof.h"
#include "filebytes.h"
#include "gbkbytes.h"
#include "writefailure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Tests DropListFile against real files: a name is located under a server root, then read, saved
// or created, and the result is compared byte for byte with the disk. Each test starts from the
// empty server tree that init() builds in a temporary folder, so rows of a data table can't affect
// one another. Files are written as GBK bytes, read back as text with LF ends and expected on disk
// with CR LF. Refusals are checked twice, by the kind of error thrown and by showing that the
// files are still as they were.
const QString FixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);

/// Every file below `dir`, relative to it.
QStringList filesBelow(const QString &dir)
{
    QStringList out;
    // Hidden and system files are listed too, so a stray temporary file left by a save shows up in
    // a comparison. Folders are walked but not reported themselves.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets two snapshots be compared directly.
    out.sort();
    return out;
}
} // namespace

// Qt Test calls init() before each test function and again for each data row. The tests therefore
// share nothing but the layout that monItems() and root() describe.
class TestDropListFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void nameProblem_data();
    void nameProblem();
    void refusedNamesWriteNothing_data();
    void refusedNamesWriteNothing();
    void roundTrip_data();
    void roundTrip();
    void fixtureList();
    void foldersAndFileFoundWithoutCase();
    void missingFolderIsNeverMade();
    void createNeverOverwrites();
    void unencodableTextIsRefused();
    void failedSaveKeepsTheOldList_data();
    void failedSaveKeepsTheOldList();
    void linkOutOfTheFolderIsRefused();
    void linkedFolderOutOfTheServerIsRefused();
    void linksMadeAfterLocatingAreRefused_data();
    void linksMadeAfterLocatingAreRefused();

private:
    // Gives the path only; init() makes the folder. It lies three levels below root(), which the
    // climbing names in refusedNamesWriteNothing_data rely on.
    QString monItems() const
    {
        return m_dir->filePath(QStringLiteral("server/Mir200/Envir/MonItems"));
    }
    QString root() const { return m_dir->filePath(QStringLiteral("server")); }

    // Null until init() has run. Replacing the object deletes the previous temporary folder with
    // all its contents, so no path may be kept from one row to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// mkpath also makes the parents, so root() exists afterwards as well. MonItems starts out empty: a
// test that needs a list writes it itself.
void TestDropListFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(monItems()));
}

void TestDropListFile::nameProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("chinese") << "稻草人" << true;
    QTest::newRow("blank and quote") << "O'Neil Lord" << true;
    QTest::newRow("one dot") << "Boss.2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << ".." << false;
    // Two dots in a row are refused even in the middle of a name, while the single dot of "Boss.2"
    // passes.
    QTest::newRow("dots inside") << "a..b" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("drive") << "C:x" << false;
    QTest::newRow("wildcard") << "a*" << false;
    QTest::newRow("question") << "a?" << false;
    QTest::newRow("quote") << "a\"b" << false;
    QTest::newRow("angle") << "<a>" << false;
    QTest::newRow("pipe") << "a|b" << false;
    QTest::newRow("tab") << "a\tb" << false;
    QTest::newRow("line feed") << "a\nb" << false;
    QTest::newRow("delete") << QString(QChar(0x7f)) << false;
    // Windows opens these as devices, whatever the case and extension.
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("nul, lower case") << "nul" << false;
    QTest::newRow("AUX with extension") << "Aux.boss" << false;
    QTest::newRow("COM1") << "COM1" << false;
    // Windows drops blanks and dots at the end of a name, so "LPT9 " and "PRN." would still reach
    // the device.
    QTest::newRow("LPT9, trailing blank") << "LPT9 " << false;
    QTest::newRow("PRN, trailing dot") << "PRN." << false;
    // The device check has to match the whole name before the dot, not just its start: CONAN
    // begins with CON and COM10 with COM1, yet both are ordinary files.
    QTest::newRow("a device name inside a longer one") << "CONAN" << true;
    QTest::newRow("COM0 is no device") << "COM0" << true;
    QTest::newRow("COM10 is no device") << "COM10" << true;
}

// Asks the same question in two ways, so that the check offered to callers and the one inside
// locate() can't drift apart. None of the accepted names has a file here, which also shows that
// locate() takes a list that does not exist yet.
void TestDropListFile::nameProblem()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(DropListFile::nameProblem(name).isEmpty(), accepted);
    QCOMPARE(failureOf([&] { DropListFile::locate(root(), name); }),
        accepted ? QStringLiteral("no error") : QStringLiteral("InvalidValue"));
}

void TestDropListFile::refusedNamesWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    // From server/Mir200/Envir/MonItems the three steps up end in server itself, so a write would
    // land beside Mir200.
    QTest::newRow("up to the server") << "../../../evil";
    // Backslashes separate folders only on Windows, but the name is refused on every platform.
    QTest::newRow("up, backslashes") << "..\\..\\evil";
    QTest::newRow("into a subfolder") << "sub/evil";
    QTest::newRow("absolute") << "/tmp/evil";
    QTest::newRow("a Windows device") << "con";
    QTest::newRow("a Windows device with an extension") << "LPT1.x";
}

void TestDropListFile::refusedNamesWriteNothing()
{
    QFETCH(QString, name);
    // The subfolder must exist for "sub/evil" to mean anything; without it a write would fail for
    // want of a folder, whether or not the name was refused.
    QVERIFY(QDir().mkpath(monItems() + QStringLiteral("/sub")));
    // The snapshot covers the whole temporary folder rather than MonItems, because some of the
    // names climb out of it.
    const QStringList before = filesBelow(m_dir->path());
    QCOMPARE(failureOf([&] { DropListFile::locate(root(), name).create(); }),
        QStringLiteral("InvalidValue"));
    QCOMPARE(failureOf([&] { DropListFile::locate(root(), name).save(QStringLiteral("x")); }),
        QStringLiteral("InvalidValue"));
    QCOMPARE(filesBelow(m_dir->path()), before);
}

// Each row gives the bytes on disk, the text read() makes of them, and the bytes left after that
// text is saved again. The third differs from the first where line ends are normalised.
void TestDropListFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("saved");
    const QByteArray crlf
        = gbk(QStringLiteral("1/2 金币  1800\r\n1/15 金创药(小量)\r\n\r\n#注释\r\n"));
    QTest::newRow("crlf") << crlf << QStringLiteral("1/2 金币  1800\n1/15 金创药(小量)\n\n#注释\n")
                          << crlf;
    // The text read has no line end after its last line, and none is invented for the editor; the
    // save adds the final CR LF.
    const QByteArray open = gbk(QStringLiteral("1/1\t肉\r\n1/10\t干肉"));
    QTest::newRow("no final line end")
        << open << QStringLiteral("1/1\t肉\n1/10\t干肉") << open + QByteArray("\r\n");
    // An empty list stays at zero bytes: the final line end is added only where there is text.
    QTest::newRow("empty") << QByteArray() << QString() << QByteArray();
    QTest::newRow("lf becomes crlf")
        << gbk(QStringLiteral("1/2 鸡肉\n1/2 鸡肉\n")) << QStringLiteral("1/2 鸡肉\n1/2 鸡肉\n")
        << gbk(QStringLiteral("1/2 鸡肉\r\n1/2 鸡肉\r\n"));
    // A CR alone ends a line too: "a\rb\r" is read as "a\nb\n" and saved as "a\r\nb\r\n".
    QTest::newRow("lone cr") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n")
                             << QByteArray("a\r\nb\r\n");
}

void TestDropListFile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);
    // The file carries the .txt ending while locate() gets the bare name, so the ending is added
    // by DropListFile.
    const QString path = monItems() + QStringLiteral("/鹿.txt");
    QVERIFY(writeFile(path, bytes));
    const DropListFile file = DropListFile::locate(root(), QStringLiteral("鹿"));
    QVERIFY(file.exists());
    QCOMPARE(file.read(), text);
    file.save(file.read());
    QCOMPARE(bytesOf(path), saved);
}

void TestDropListFile::fixtureList()
{
    const QString fixture = FixturesDir + QStringLiteral("/gee-server/Mir200/Envir/MonItems");
    // Skipping keeps the suite usable on a machine without these files, at the cost of this one
    // test.
    if (!QDir(fixture).exists())
        QSKIP("the real server files are not beside the project");
    const QStringList names = QDir(fixture).entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        QVERIFY(QFile::copy(fixture + u'/' + name, monItems() + u'/' + name));
        // A copy keeps the read-only attribute on Windows; these copies are ours to write.
        QVERIFY(
            QFile::setPermissions(monItems() + u'/' + name, QFile::ReadOwner | QFile::WriteOwner));
    }

    // One list is checked against known text first, since the loop below compares bytes only and
    // would not show what read() returned.
    const DropListFile chicken = DropListFile::locate(root(), QStringLiteral("鸡"));
    QCOMPARE(chicken.path(), monItems() + QStringLiteral("/鸡.txt"));
    QCOMPARE(chicken.read(), QStringLiteral("1/2 鸡肉\n1/2 鸡肉\n"));
    // Every real list survives a save with its text unchanged and only its line ends as CR LF.
    for (const QString &name : names) {
        // Taken from the fixture folder, not from the copy, which the save is about to replace.
        const QByteArray original = bytesOf(fixture + u'/' + name);
        // completeBaseName() cuts only the last ending, so "Boss.2.txt" gives "Boss.2"; baseName()
        // would give "Boss" and locate another list.
        const DropListFile file = DropListFile::locate(root(), QFileInfo(name).completeBaseName());
        file.save(file.read());
        QByteArray expected = original;
        // This takes the originals to end their lines with LF alone: "a\nb" becomes "a\r\nb" here
        // and gets its last CR LF below. An original with CR LF would turn into CR CR LF and fail
        // the comparison.
        expected.replace("\n", "\r\n");
        if (!expected.isEmpty() && !expected.endsWith('\n'))
            expected += "\r\n";
        QCOMPARE(bytesOf(file.path()), expected);
    }
}

void TestDropListFile::foldersAndFileFoundWithoutCase()
{
    // A separate server root, since the one from init() already has its folders in the usual case.
    const QString lower = m_dir->filePath(QStringLiteral("lower/mir200/envir/monitems"));
    QVERIFY(QDir().mkpath(lower));
    QVERIFY(writeFile(lower + QStringLiteral("/羊.TXT"), gbk(QStringLiteral("1/1 肉\r\n"))));
    const DropListFile file
        = DropListFile::locate(m_dir->filePath(QStringLiteral("lower")), QStringLiteral("羊"));
#ifdef Q_OS_WIN
    // Windows opens a name in any case; the path keeps the case it was asked for.
    QCOMPARE(file.path().toLower(), (lower + QStringLiteral("/羊.TXT")).toLower());
#else
    QCOMPARE(file.path(), lower + QStringLiteral("/羊.TXT"));
#endif
    QCOMPARE(file.read(), QStringLiteral("1/1 肉\n"));
    file.save(QStringLiteral("1/2 肉\n"));
    QCOMPARE(bytesOf(lower + QStringLiteral("/羊.TXT")), gbk(QStringLiteral("1/2 肉\r\n")));
    // The save must go to the file that was found. On a file system that tells case apart, writing
    // "羊.txt" instead would leave two lists here.
    QCOMPARE(QDir(lower).entryList(QDir::Files), QStringList {QStringLiteral("羊.TXT")});
}

void TestDropListFile::missingFolderIsNeverMade()
{
    const QString bare = m_dir->filePath(QStringLiteral("gom"));
    QVERIFY(QDir().mkpath(bare));
    // locate() does not throw for a server without the folders; the object reports the lack
    // through folderExists(), and only writing fails.
    const DropListFile file = DropListFile::locate(bare, QStringLiteral("鸡"));
    QVERIFY(!file.folderExists());
    QVERIFY(!file.exists());
    QCOMPARE(failureOf([&] { file.create(); }), QStringLiteral("Missing"));
    QCOMPARE(failureOf([&] { file.save(QStringLiteral("1/2 鸡肉")); }), QStringLiteral("Missing"));
    // Folders are listed here as well, unlike in filesBelow(), so a Mir200 made halfway would be
    // noticed.
    QCOMPARE(QDir(bare).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestDropListFile::createNeverOverwrites()
{
    const DropListFile file = DropListFile::locate(root(), QStringLiteral("鸡"));
    QVERIFY(!file.exists());
    file.create();
    // The same object now answers differently, so exists() has to look at the disk on each call
    // and not remember what locate() saw.
    QVERIFY(file.exists());
    QCOMPARE(bytesOf(file.path()), QByteArray());
    // Another program writes the list meanwhile; a second create leaves it.
    QVERIFY(writeFile(file.path(), "1/2 x\r\n"));
    QCOMPARE(failureOf([&] { file.create(); }), QStringLiteral("General"));
    QCOMPARE(bytesOf(file.path()), QByteArray("1/2 x\r\n"));
}

void TestDropListFile::unencodableTextIsRefused()
{
    const QString path = monItems() + QStringLiteral("/鸡.txt");
    QVERIFY(writeFile(path, gbk(QStringLiteral("1/2 鸡肉\r\n"))));
    const DropListFile file = DropListFile::locate(root(), QStringLiteral("鸡"));
    QString message;
    try {
        file.save(QStringLiteral("1/2 鸡肉\n1/3 ") + QString::fromUcs4(U"\U0001F600"));
    } catch (const ToolkitError &error) {
        message = error.message();
        QCOMPARE(error.kind(), ToolkitError::Kind::InvalidValue);
    }
    // The message must name the line at fault. It is also empty if save() threw nothing, so this
    // check catches a save that went through.
    QVERIFY2(message.contains(QStringLiteral("第 2 行")), qPrintable(message));
    // The first line could have been encoded, yet nothing of the new text may reach the file.
    QCOMPARE(bytesOf(path), gbk(QStringLiteral("1/2 鸡肉\r\n")));
}

void TestDropListFile::failedSaveKeepsTheOldList_data()
{
    // The shared helper supplies the rows, including the `failure` column that the test fetches.
    InjectedWriteFailure::addRows();
}

void TestDropListFile::failedSaveKeepsTheOldList()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    const QString path = monItems() + QStringLiteral("/鸡.txt");
    const QByteArray before = gbk(QStringLiteral("1/2 鸡肉\r\n1/10 羽毛\r\n"));
    QVERIFY(writeFile(path, before));
    const DropListFile file = DropListFile::locate(root(), QStringLiteral("鸡"));
    // Declared outside the block so that the text outlives the injected failure.
    QString message;
    {
        // Lives only as long as this block, so the checks that follow read the disk after it is
        // gone.
        const InjectedWriteFailure injected(failure);
        try {
            file.save(QStringLiteral("1/2 鸡肉\n1/10 羽毛\n1/100 金币"));
        } catch (const ToolkitError &error) {
            message = error.message();
        }
        // Proves that the save really met the injected failure and did not stop for some other
        // reason.
        QVERIFY(injected.failures() > 0);
    }
    QVERIFY2(message.contains(InjectedWriteFailure::systemText(failure)), qPrintable(message));
    // The user has to learn which file failed, written with the separators of the platform.
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(bytesOf(path), before);
    // Along with the old bytes, the folder must hold just the old file: no temporary file may
    // remain after the failure.
    QCOMPARE(filesBelow(monItems()), QStringList {QStringLiteral("鸡.txt")});
}

void TestDropListFile::linkOutOfTheFolderIsRefused()
{
#ifdef Q_OS_WIN
    QSKIP("links need rights on Windows");
#else
    // Lies beside the server folder but inside the temporary one, so it is out of the server's
    // reach and is still deleted with the rest.
    const QString outside = m_dir->filePath(QStringLiteral("outside.txt"));
    QVERIFY(writeFile(outside, "secret\r\n"));
    QVERIFY(QFile::link(outside, monItems() + QStringLiteral("/鸡.txt")));
    // The refusal comes from locate() itself, so a caller never gets an object through which the
    // outside file could be read.
    QCOMPARE(failureOf([&] { DropListFile::locate(root(), QStringLiteral("鸡")); }),
        QStringLiteral("InvalidValue"));
    QCOMPARE(bytesOf(outside), QByteArray("secret\r\n"));
#endif
}

void TestDropListFile::linkedFolderOutOfTheServerIsRefused()
{
#ifdef Q_OS_WIN
    QSKIP("links need rights on Windows");
#else
    // A second server whose MonItems is a link to the first one's: its lists are not its own.
    QVERIFY(writeFile(monItems() + QStringLiteral("/鸡.txt"), "1/2 x\r\n"));
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other + QStringLiteral("/Mir200/Envir")));
    QVERIFY(QFile::link(monItems(), other + QStringLiteral("/Mir200/Envir/MonItems")));
    // 鸡 exists behind the link and 鹿 does not. Both must be refused, so the verdict has to rest on
    // the folder and not on finding a file.
    for (const QString &name : {QStringLiteral("鸡"), QStringLiteral("鹿")}) {
        try {
            DropListFile::locate(other, name);
            QFAIL("a list through a linked folder was located");
        } catch (const ToolkitError &error) {
            QCOMPARE(error.kind(), ToolkitError::Kind::InvalidValue);
            QVERIFY2(error.message().contains(QStringLiteral("本服务端之外")),
                qPrintable(error.message()));
        }
    }
    QCOMPARE(filesBelow(monItems()), QStringList {QStringLiteral("鸡.txt")});
    QCOMPARE(bytesOf(monItems() + QStringLiteral("/鸡.txt")), QByteArray("1/2 x\r\n"));

    // A server root that is itself a link is still the server.
    const QString linkedRoot = m_dir->filePath(QStringLiteral("linked"));
    // Only the way from the root down to the list counts. A save through this root therefore
    // reaches the same file as one through root().
    QVERIFY(QFile::link(root(), linkedRoot));
    DropListFile::locate(linkedRoot, QStringLiteral("鸡")).save(QStringLiteral("1/3 x"));
    QCOMPARE(bytesOf(monItems() + QStringLiteral("/鸡.txt")), QByteArray("1/3 x\r\n"));
#endif
}

void TestDropListFile::linksMadeAfterLocatingAreRefused_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("save");
    // Three kinds of link, each tried with save and with create, make six rows.
    for (const char *link : {"file", "dangling file", "folder"}) {
        QTest::addRow("%s, save", link) << QString::fromLatin1(link) << true;
        QTest::addRow("%s, create", link) << QString::fromLatin1(link) << false;
    }
}

void TestDropListFile::linksMadeAfterLocatingAreRefused()
{
#ifdef Q_OS_WIN
    QSKIP("links need rights on Windows");
#else
    // Between the load and the click, the list or its folder became a link out of the server.
    QFETCH(QString, link);
    QFETCH(bool, save);
    const QString list = monItems() + QStringLiteral("/鸡.txt");
    // A save row starts with a list to replace. A create row must start without one, or create()
    // would fail for that reason instead.
    if (save)
        QVERIFY(writeFile(list, "1/2 x\r\n"));
    // Located while everything is still an ordinary folder and file, so this check passes. The
    // refusal further down can only come from save() or create() looking again.
    const DropListFile file = DropListFile::locate(root(), QStringLiteral("鸡"));
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString target = outside + QStringLiteral("/鸡.txt");
    if (link == QLatin1String("folder")) {
        // The real folder has to go first, because the link takes over its name.
        QVERIFY(QDir(monItems()).removeRecursively());
        QVERIFY(writeFile(target, "secret\r\n"));
        QVERIFY(QFile::link(outside, monItems()));
    } else {
        // In create rows there is nothing to remove and the call just returns false, which is why
        // its result is not checked.
        QFile::remove(list);
        // For "dangling file" the target is left out. Writing through such a link would create a
        // new file outside, which the snapshot below would reveal.
        if (link == QLatin1String("file"))
            QVERIFY(writeFile(target, "secret\r\n"));
        QVERIFY(QFile::link(target, list));
    }
    // Taken once the links are in place: one file for "file" and "folder", none for "dangling
    // file".
    const QStringList before = filesBelow(outside);

    QCOMPARE(failureOf([&] {
        if (save)
            file.save(QStringLiteral("1/9 偷"));
        else
            file.create();
    }),
        QStringLiteral("InvalidValue"));
    QCOMPARE(filesBelow(outside), before);
    // With a dangling link there is no target to read, and the comparison of the two listings has
    // already shown that none was made.
    if (!before.isEmpty())
        QCOMPARE(bytesOf(target), QByteArray("secret\r\n"));
#endif
}

// Runs without an application object, as no test needs an event loop. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestDropListFile)
#include "tst_droplistfile.moc"
