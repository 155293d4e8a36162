// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileactions.h"
#include "core/filewalk.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Expected paths are written with "/"; the platform's separator is what NormalizePath writes.
QString native(QString path)
{
    // Changes nothing where the separator is "/"; on Windows each "/" becomes a backslash.
    return path.replace(u'/', QDir::separator());
}

} // namespace

class TestFileWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before every test function and every data row, so files from one row cannot
    // alter the counts of the next.
    void init();
    void normalizePath_data();
    void normalizePath();
    void extension_data();
    void extension();
    void filter_data();
    void filter();
    void cleanMaskRemovesBlanks();
    void countFiles_data();
    void countFiles();
    void walkIsDepthFirst();
    void backslashPathWalksLikeSlash();
    void linkedFolderNotEntered();
    void missingFolderYieldsNothing();
    void backupNames();

private:
    // Replacing the object deletes the previous folder with its contents, and the last one goes
    // with the test object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Has no separator at its end, so the tests add "/" themselves.
    QString root() const { return m_dir->path(); }
};

void TestFileWalk::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here makes QTest skip the test function that would have used the folder.
    QVERIFY(m_dir->isValid());
}

void TestFileWalk::normalizePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // Empty must stay empty: with a separator appended it would name the root of the file system
    // on Unix.
    QTest::newRow("empty") << QString() << QString();
    // Blanks are neither trimmed nor given a separator.
    QTest::newRow("blank stays") << QStringLiteral("   ") << QStringLiteral("   ");
    QTest::newRow("separator appended")
        << QStringLiteral("/srv/data") << native(QStringLiteral("/srv/data/"));
    QTest::newRow("already ends") << QStringLiteral("/srv/data/")
                                  << native(QStringLiteral("/srv/data/"));
    // Backslashes count as separators on every platform, also where a file name could hold one.
    QTest::newRow("backslashes") << QStringLiteral("\\srv\\data")
                                 << native(QStringLiteral("/srv/data/"));
    QTest::newRow("mixed") << QStringLiteral("D:\\MirServer/Mir200")
                           << native(QStringLiteral("D:/MirServer/Mir200/"));
    QTest::newRow("trailing backslash") << QStringLiteral("a\\") << native(QStringLiteral("a/"));
}

void TestFileWalk::normalizePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(NormalizePath(path), expected);
}

void TestFileWalk::extension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    // The case is kept here; ignoring it is the filter's part, as its "other case" row shows.
    QTest::newRow("upper case kept") << QStringLiteral("a.TXT") << QStringLiteral(".TXT");
    QTest::newRow("none") << QStringLiteral("README") << QString();
    QTest::newRow("last dot") << QStringLiteral("notes.txt.rpk") << QStringLiteral(".rpk");
    // A leading dot counts like any other, so the whole name is the extension.
    QTest::newRow("dot file") << QStringLiteral(".profile") << QStringLiteral(".profile");
    // A lone dot is an extension of its own, distinct from the empty result for README.
    QTest::newRow("ends with dot") << QStringLiteral("a.") << QStringLiteral(".");
    QTest::newRow("chinese") << QStringLiteral("物品.txt") << QStringLiteral(".txt");
}

void TestFileWalk::extension()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(extensionOf(fileName), expected);
}

void TestFileWalk::filter_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("skipBackups");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("matches");

    // The plain literals fit the QString columns because QTest stores a const char * as a QString.
    QTest::newRow("same") << ".txt" << false << "a.txt" << true;
    QTest::newRow("other case") << ".txt" << false << "A.TXT" << true;
    QTest::newRow("other") << ".txt" << false << "a.htm" << false;
    // The whole extension is compared, so .htm is not taken as a prefix of .html.
    QTest::newRow("longer") << ".htm" << false << "a.html" << false;
    QTest::newRow("no extension") << ".txt" << false << "txt" << false;
    QTest::newRow("inner dot only") << ".txt" << false << "a.txt.rpk" << false;
    // ".*" accepts names with no dot as well, unlike a literal reading of the pattern.
    QTest::newRow("all") << ".*" << false << "README" << true;
    QTest::newRow("all with backups") << ".*" << false << "a.txt.rpk" << true;
    // Backups are recognised in any case of .rpk.
    QTest::newRow("all but backups") << ".*" << true << "a.txt.RPK" << false;
    QTest::newRow("all but backups, other") << ".*" << true << "a.txt" << true;
    QTest::newRow("rpk asked, finding") << ".rpk" << false << "a.txt.rpk" << true;
}

void TestFileWalk::filter()
{
    QFETCH(QString, extension);
    QFETCH(bool, skipBackups);
    QFETCH(QString, fileName);
    QFETCH(bool, matches);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE((FileWalk::Filter {extension, skipBackups}.matches(fileName)), matches);
}

void TestFileWalk::cleanMaskRemovesBlanks()
{
    QCOMPARE(cleanMask(QStringLiteral("  *.TXT ")), QStringLiteral("*.txt"));
    // Blanks go from anywhere in the mask, not just its ends, and the row above shows that letters
    // are lowered too.
    QCOMPARE(cleanMask(QStringLiteral("* . t x t")), QStringLiteral("*.txt"));
    QCOMPARE(maskExtension(QStringLiteral("*.txt")), QStringLiteral(".txt"));
    QCOMPARE(maskExtension(QStringLiteral("*.*")), QStringLiteral(".*"));
}

void TestFileWalk::countFiles_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<bool>("skipBackups");
    QTest::addColumn<int>("expected");

    // The numbers come from the tree that countFiles() builds: a.txt and B.TXT at the top make 2,
    // and c.txt and e.txt below make 4.
    QTest::newRow("txt here") << ".txt" << false << false << 2;
    QTest::newRow("txt deep") << ".txt" << true << false << 4;
    QTest::newRow("all here") << ".*" << false << false << 5;
    QTest::newRow("all deep") << ".*" << true << false << 9;
    // The 9 files of the row above less a.txt.rpk and d.txt.rpk.
    QTest::newRow("all deep but backups") << ".*" << true << true << 7;
    QTest::newRow("backups deep") << ".rpk" << true << false << 2;
    QTest::newRow("none") << ".cpp" << true << false << 0;
}

void TestFileWalk::countFiles()
{
    QFETCH(QString, extension);
    QFETCH(bool, subfolders);
    QFETCH(bool, skipBackups);
    QFETCH(int, expected);
    // Root: a.txt, B.TXT, .hidden, a.txt.rpk, readme; sub: c.txt, d.txt.rpk; sub/deep: e.txt, f.ini
    writeFile(root() + QStringLiteral("/a.txt"), "x");
    writeFile(root() + QStringLiteral("/B.TXT"), "x");
    // A listing that leaves out dot files would give 4 instead of 5 for "all here".
    writeFile(root() + QStringLiteral("/.hidden"), "x");
    writeFile(root() + QStringLiteral("/a.txt.rpk"), "x");
    writeFile(root() + QStringLiteral("/readme"), "x");
    // No mkpath comes first: the test relies on writeFile making the folder.
    writeFile(root() + QStringLiteral("/sub/c.txt"), "x");
    writeFile(root() + QStringLiteral("/sub/d.txt.rpk"), "x");
    writeFile(root() + QStringLiteral("/sub/deep/e.txt"), "x");
    writeFile(root() + QStringLiteral("/sub/deep/f.ini"), "x");
    // Folders without files must add nothing to any count.
    QDir(root()).mkpath(QStringLiteral("empty/dir"));
    // QCOMPARE wants one type on both sides, hence the conversion of the int column.
    QCOMPARE(CountFiles(root(), subfolders, extension, skipBackups), qsizetype(expected));
}

void TestFileWalk::walkIsDepthFirst()
{
    // Five files in four folders, counting the top. Folder a has both files and a sub-folder,
    // which is where the order of a walk shows.
    for (const char *path : {"/a/1.txt", "/a/2.txt", "/a/x/3.txt", "/b/4.txt", "/5.txt"})
        writeFile(root() + QLatin1String(path), "x");

    QStringList events;
    // Both callbacks write to one list, which records how folders and files interleave. The "D "
    // and "F " marks are two characters long, and mid(2) below strips them.
    FileWalk({QStringLiteral(".txt"), false}, true)
        .run(
            NativePath::fromText(NormalizePath(root())),
            [&](const NativePath &folder) { events << QLatin1String("D ") + folder.toText(); },
            [&](const NativePath &folder, const NativePath &name) {
                events << QLatin1String("F ") + (folder + name).toText();
            });

    const QString top = NormalizePath(root());
    // The top folder is itself announced, before anything in it.
    QCOMPARE(events.first(), QLatin1String("D ") + top);
    QCOMPARE(events.filter(QStringLiteral("F ")).size(), 5);
    // Every file comes after its own folder's entry and before any folder outside its subtree
    // is entered: the sub-folder is walked at once when met.
    QString current;
    QStringList entered;
    for (const QString &event : events) {
        const QString path = event.mid(2);
        if (event.startsWith(u'D')) {
            // No folder may be entered twice.
            QVERIFY2(!entered.contains(path), qPrintable(path));
            entered << path;
            // The folder entered last. After a/ and a/x/, a file of a/ still passes, as a/x/
            // starts with a/; once b/ is entered it fails. The separator at the end keeps a/ from
            // matching a folder such as ab/.
            current = path;
        } else {
            // Drops the file name and puts the separator back, to match the form of the folder
            // entries: /a/x/3.txt gives /a/x/.
            const QString folder = path.section(QDir::separator(), 0, -2) + QDir::separator();
            QVERIFY2(entered.contains(folder), qPrintable(event));
            // The walk may have entered sub-folders of `folder` since, but never a sibling.
            QVERIFY2(
                current.startsWith(folder), qPrintable(event + QLatin1String(" in ") + current));
        }
    }
    QCOMPARE(entered.size(), 4);
}

void TestFileWalk::backslashPathWalksLikeSlash()
{
    writeFile(root() + QStringLiteral("/sub/c.txt"), "x");
    QString typed = root() + QStringLiteral("/sub");
#ifndef Q_OS_WIN
    // Turns the slashes of root() too, so the whole path has to be converted before the folder can
    // be found.
    typed.replace(u'/', u'\\');
#endif
    QCOMPARE(CountFiles(typed, false, QStringLiteral(".txt")), 1);
    QCOMPARE(CountFiles(root(), true, QStringLiteral(".txt")), 1);
}

void TestFileWalk::linkedFolderNotEntered()
{
    writeFile(root() + QStringLiteral("/real/a.txt"), "x");
    // A link back to the top would make the walk endless if it were entered.
    if (!QFile::link(root(), root() + QStringLiteral("/real/loop")))
        QSKIP("this file system cannot make links");
    // Following the link would meet a.txt again as real/loop/real/a.txt and raise the count.
    QCOMPARE(CountFiles(root(), true, QStringLiteral(".txt")), 1);
}

void TestFileWalk::missingFolderYieldsNothing()
{
    QStringList folders;
    qsizetype files = 0;
    FileWalk({QStringLiteral(".*"), false}, true)
        .run(
            NativePath::fromText(root() + QStringLiteral("/missing")),
            [&](const NativePath &f) { folders << f.toText(); },
            [&](const NativePath &, const NativePath &) { ++files; });
    QCOMPARE(files, 0);
    QCOMPARE(folders.size(), 1); // reported, then nothing listed
    // An empty path counts nothing; it must not fall back to the current folder.
    QCOMPARE(CountFiles(QString(), true, QStringLiteral(".*")), 0);
}

void TestFileWalk::backupNames()
{
    const auto backup = [](const char *path) {
        return FileActions::backupName(NativePath::fromText(QString::fromUtf8(path))).toText();
    };
    const auto backedUp = [](const char *path) {
        return FileActions::backedUpName(NativePath::fromText(QString::fromUtf8(path))).toText();
    };
    QCOMPARE(backup("/d/notes.txt"), QStringLiteral("/d/notes.txt.rpk"));
    QCOMPARE(backedUp("/d/notes.txt.rpk"), QStringLiteral("/d/notes.txt"));
    // The suffix is found in any case, and the rest of the name keeps its own.
    QCOMPARE(backedUp("/d/NOTES.TXT.RPK"), QStringLiteral("/d/NOTES.TXT"));
#ifndef Q_OS_WIN
    // A GBK name (not UTF-8) keeps its bytes.
    const NativePath gbkName(QByteArray("/d/\xce\xef\xc6\xb7.txt"));
    // Compared as native bytes because CE EF is not valid UTF-8, so a detour through text could
    // lose the name.
    QCOMPARE(FileActions::backupName(gbkName).native(), QByteArray("/d/\xce\xef\xc6\xb7.txt.rpk"));
    // Adding and removing the suffix must give back the very same path, or a backup could not be
    // restored under its old name.
    QCOMPARE(FileActions::backedUpName(FileActions::backupName(gbkName)), gbkName);
#endif
}

QTEST_APPLESS_MAIN(TestFileWalk)
#include "tst_filewalk.moc"
