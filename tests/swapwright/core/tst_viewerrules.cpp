// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "core/viewerrules.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Covers the rules behind the viewer without a window: loading and saving, file filters, status
// texts and searching. The file tests write to temporary folders of their own, so no test depends
// on another.
class TestViewerRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadAndSave_data();
    void loadAndSave();
    void saveReplacesWholeFile();
    void loadMissingFile();
    void filters();
    void saveAsExtension_data();
    void saveAsExtension();
    void statusTexts();
    void find_data();
    void find();
    void findAllNeverOverlaps();
    void selectionMatches();
};

// Each row gives the bytes on disk, the text after loading and the bytes after saving that text
// again. Loading turns each kind of line break into LF and drops the final one; saving ends each
// line with CR LF.
void TestViewerRules::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray gbk = *Gbk::encode(u"屠龙刀\r\n裁决");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << "a\nb" << QByteArray("a\r\nb\r\n");
    // A round trip can change the file: the LF becomes CR LF and the last line gains a break it
    // did not have.
    QTest::newRow("lf and no final break")
        << QByteArray("a\nb") << "a\nb" << QByteArray("a\r\nb\r\n");
    QTest::newRow("cr") << QByteArray("a\rb\r") << "a\nb" << QByteArray("a\r\nb\r\n");
    // Only one final break is dropped. "a\n" therefore still stands for two lines, and saving
    // restores both breaks.
    QTest::newRow("empty line kept") << QByteArray("a\r\n\r\n") << "a\n" << QByteArray("a\r\n\r\n");
    QTest::newRow("gbk") << gbk << QString::fromUtf8("屠龙刀\n裁决") << (gbk + "\r\n");
    // An empty text is saved as zero bytes, not as one empty line with a CR LF.
    QTest::newRow("empty") << QByteArray() << "" << QByteArray();
}

void TestViewerRules::loadAndSave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QString error;
    const std::optional<QString> loaded = ViewerRules::load(path, &error);
    QVERIFY(loaded);
    QCOMPARE(*loaded, text);
    QVERIFY(ViewerRules::save(path, *loaded, &error));
    QCOMPARE(bytesOf(path), saved);
}

void TestViewerRules::saveReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    QString error;
    QVERIFY(ViewerRules::save(path, QStringLiteral("刀😀"), &error));
    QCOMPARE(bytesOf(path), *Gbk::encode(u"刀") + "?\r\n");
    QVERIFY(QFile::permissions(path).testFlag(QFile::ReadOwner));
    QVERIFY(QFile::permissions(path).testFlag(QFile::WriteOwner));

    QVERIFY(!ViewerRules::save(dir.filePath(QStringLiteral("no/such/dir.txt")), "x", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"new.txt"});
}

void TestViewerRules::loadMissingFile()
{
    QString error;
    // A missing file gives an empty optional and an error text, unlike an empty file, which loads
    // as an empty string.
    QVERIFY(!ViewerRules::load(QStringLiteral("/no/such/file.txt"), &error));
    QVERIFY(!error.isEmpty());
}

void TestViewerRules::filters()
{
    const QStringList filters = ViewerRules::filters();
    QCOMPARE(filters.size(), 32);
    QCOMPARE(filters.first(), QStringLiteral("*.txt"));
    // The masks fill places 0 to 29, the backup mask comes at 30 and the entry for all files at
    // 31, which makes 32.
    QCOMPARE(filters.at(30), QStringLiteral("*.rpk"));
    QCOMPARE(filters.last(), QStringLiteral("all files ( *.* )"));
    // contains() compares whole entries, so the *.* inside the last entry does not count.
    QVERIFY(!filters.contains(QStringLiteral("*.*")));
    // The double semicolon is the separator that Qt file dialogs expect between filters.
    QCOMPARE(ViewerRules::filterString(), filters.join(QStringLiteral(";;")));
}

void TestViewerRules::saveAsExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("html") << "/d/readme"
                          << "*.html"
                          << "/d/readme.html";
    QTest::newRow("txt") << "/d/readme"
                         << "*.txt"
                         << "/d/readme.txt";
    // The backup filter never adds its extension, so the name stays as typed.
    QTest::newRow("rpk adds nothing") << "/d/readme"
                                      << "*.rpk"
                                      << "/d/readme";
    QTest::newRow("all files add nothing") << "/d/readme"
                                           << "all files ( *.* )"
                                           << "/d/readme";
    // An extension already typed wins over the chosen filter.
    QTest::newRow("has one already") << "/d/notes.txt"
                                     << "*.html"
                                     << "/d/notes.txt";
    // Only the file name is searched for a dot. The one in "/d.x" belongs to the folder, so .c is
    // still added.
    QTest::newRow("dot in the folder only") << "/d.x/readme"
                                            << "*.c"
                                            << "/d.x/readme.c";
    QTest::newRow("no filter known") << "/d/readme"
                                     << ""
                                     << "/d/readme";
}

void TestViewerRules::saveAsExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(ViewerRules::withFilterExtension(name, filter), expected);
}

void TestViewerRules::statusTexts()
{
    QCOMPARE(ViewerRules::lineCountText(12), QStringLiteral("文件共有12行"));
    QCOMPARE(ViewerRules::lineText(3), QStringLiteral("行 3"));
    // The number is shown as passed, without adding 1, so columns are shown from 0.
    QCOMPARE(ViewerRules::columnText(0), QStringLiteral("列 0"));
    // An empty path gets a word of its own instead of a blank.
    QCOMPARE(ViewerRules::pathText({}), QStringLiteral("文件路径:无"));
    QCOMPARE(
        ViewerRules::pathText(QStringLiteral("/d/a.txt")), QStringLiteral("文件路径:/d/a.txt"));
}

// "from" is where the search starts and "expected" the index of the match, or -1 for none. Both
// count UTF-16 units.
void TestViewerRules::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");

    QTest::newRow("plain") << "say Hello"
                           << "hello" << false << false << 0 << 4;
    // The word at 4 differs in case and is passed over for the one at 10.
    QTest::newRow("match case") << "say Hello hello"
                                << "hello" << true << false << 0 << 10;
    QTest::newRow("from") << "ab ab"
                          << "ab" << false << false << 1 << 3;
    // Starting at 1 misses the first word. The match at 7 is the tail of "concat" and is rejected,
    // which leaves 11.
    QTest::newRow("whole word skips inner") << "cat concat cat"
                                            << "cat" << false << true << 1 << 11;
    // The start and the end of the text count as word boundaries.
    QTest::newRow("whole word at ends") << "cat"
                                        << "cat" << false << true << 0 << 0;
    // The underscore is part of a word, so the match at 2 is rejected and the one at 6 taken.
    QTest::newRow("whole word, underscore joins") << "a_cat cat"
                                                  << "cat" << false << true << 0 << 6;
    QTest::newRow("absent") << "abc"
                            << "x" << false << false << 0 << -1;
    // An empty search text finds nothing; a match of length 0 would give a caller no way to move
    // on.
    QTest::newRow("empty never matches") << "abc"
                                         << "" << false << false << 0 << -1;
    // The second match is at index 4, counted in characters and not in GBK bytes.
    QTest::newRow("chinese") << "屠龙刀与屠龙"
                             << "屠龙" << false << false << 1 << 4;
}

void TestViewerRules::find()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, from);
    QFETCH(int, expected);
    QCOMPARE(ViewerRules::find(text, {what, matchCase, wholeWord}, from), qsizetype(expected));
}

void TestViewerRules::findAllNeverOverlaps()
{
    // The search goes on behind each match: after 0 it continues at 2, so the overlapping match at
    // 1 is not listed.
    QCOMPARE(ViewerRules::findAll(QStringLiteral("aaaa"), {QStringLiteral("aa"), true, false}),
        (QList<qsizetype> {0, 2}));
    QCOMPARE(ViewerRules::findAll(QStringLiteral("Ab ab AB"), {QStringLiteral("ab"), false, false}),
        (QList<qsizetype> {0, 3, 6}));
}

void TestViewerRules::selectionMatches()
{
    QVERIFY(ViewerRules::selectionMatches(
        QStringLiteral("ABC"), {QStringLiteral("abc"), false, false}));
    QVERIFY(!ViewerRules::selectionMatches(
        QStringLiteral("ABC"), {QStringLiteral("abc"), true, false}));
    // The selection has to equal the search text as a whole; containing it is not enough.
    QVERIFY(!ViewerRules::selectionMatches(
        QStringLiteral("abcd"), {QStringLiteral("abc"), false, false}));
    // Two empty strings are equal but still no match, in line with find(), which never finds an
    // empty text.
    QVERIFY(!ViewerRules::selectionMatches(QString(), {QString(), false, false}));
}

QTEST_APPLESS_MAIN(TestViewerRules)
#include "tst_viewerrules.moc"
