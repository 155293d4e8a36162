// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filewalk.h"
#include "core/resultrow.h"
#include "core/swapwrightheadless.h"
#include "filebytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one in-process run left behind. exitCode starts at -1, which is neither of the codes the
// tests compare with (0 and 2), so a result that was not filled in cannot pass.
struct Run
{
    int exitCode = -1;
    QStringList lines; // stdout, without the final empty line
    QString err;
};

// Calls Headless::run directly with two in-memory buffers in place of stdout and stderr, so no
// process is started.
Run run(const QStringList &args)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Run result;
    result.exitCode = Headless::run(args, out, err);
    // split keeps empty parts: two lines, each ended by a line feed, give three parts, and no
    // output at all gives one empty part. Dropping that last part makes lines.isEmpty() mean that
    // nothing was printed.
    result.lines = QString::fromUtf8(out.data()).split(u'\n');
    if (!result.lines.isEmpty() && result.lines.last().isEmpty())
        result.lines.removeLast();
    result.err = QString::fromUtf8(err.data());
    return result;
}

} // namespace

// Each test goes from command-line arguments through run() to the exit code, the printed lines and
// the bytes left on disk. Where a run must be refused, a.txt is read again to show that nothing
// was rewritten.
class TestHeadless : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void replaceRun();
    void findDefaultsToEveryFile();
    void restoreWithDeletePrintsFinalRows();
    void findPrintsMatchingLines();
    void encodingOptionOfReplace();
    void inputChecks_data();
    void inputChecks();
    void helpOfEveryMode_data();
    void helpOfEveryMode();
    void optionErrors_data();
    void optionErrors();

private:
    QString path(const QString &relative) const { return m_dir->path() + u'/' + relative; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and before each row of a data-driven one. Counts in
// the tests, such as files=3, depend on exactly these four files.
void TestHeadless::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(path("a.txt"), "one OLD\n");
    writeFile(path("b.txt"), "nothing\n");
    writeFile(path("c.htm"), "OLD\n");
    writeFile(path("sub/D.TXT"), "old\n");
}

void TestHeadless::replaceRun()
{
    // --subdirs makes three files match the mask (a.txt, b.txt, sub/D.TXT), and --case leaves
    // a.txt as the one with a match, hence files=3 but rows=1.
    const Run r = run({"replace", "--dir", m_dir->path(), "--find", "OLD", "--with", "新",
        "--subdirs", "--backup", "--case"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    QCOMPARE(r.lines.size(), 2);
    const QStringList columns = r.lines.first().split(u'\t');
    // The last column is empty here, so the row ends in a tab; split keeps the empty part and the
    // count stays seven.
    QCOMPARE(columns.size(), 7);
    QCOMPARE(columns[0], QStringLiteral("1"));
    QCOMPARE(columns[1], QStringLiteral("完成"));
    QCOMPARE(columns[2], QStringLiteral("a.txt"));
    QCOMPARE(columns[3], QStringLiteral(".txt"));
    QCOMPARE(columns[4], NormalizePath(m_dir->path()).toLower());
    QCOMPARE(columns[5], ResultRow::formatTime(QFileInfo(path("a.txt")).lastModified()));
    QCOMPARE(columns[6], QString());
    QCOMPARE(
        r.lines.last(), QStringLiteral("files=3\tsteps=3\trows=1\tdone=1\tfailed=0\tskipped=0"));
    // The rewritten file also gets CR LF for its LF, while the backup below keeps the old bytes.
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("one \xD0\xC2\r\n")); // 新 in GBK
    QCOMPARE(bytesOf(path("a.txt.rpk")), QByteArray("one OLD\n"));
    QCOMPARE(bytesOf(path("c.htm")), QByteArray("OLD\n")); // the mask defaults to *.txt
    QCOMPARE(bytesOf(path("sub/D.TXT")), QByteArray("old\n")); // case-sensitive

    // Without --case the lower-case text matches in any case. The first run took OLD out of a.txt,
    // so D.TXT gives the only row, its name printed in lower case. The empty --with deletes the
    // text and leaves just the line break.
    const Run again
        = run({"replace", "--dir", m_dir->path(), "--find", "old", "--with", "", "--subdirs"});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.lines.size(), 2);
    QVERIFY(again.lines.first().contains(QStringLiteral("\td.txt\t.txt\t")));
    QCOMPARE(bytesOf(path("sub/D.TXT")), QByteArray("\r\n"));
}

void TestHeadless::findDefaultsToEveryFile()
{
    // With neither --find nor --mask, the files directly in the folder all become rows, c.htm
    // included; sub/D.TXT is left out for want of --subdirs.
    Run r = run({"find", "--dir", m_dir->path()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines.size(), 4); // a.txt, b.txt, c.htm, the count line
    QCOMPARE(
        r.lines.last(), QStringLiteral("files=3\tsteps=3\trows=3\tdone=3\tfailed=0\tskipped=0"));

    // *.TXT takes in a.txt, b.txt and D.TXT, so the mask ignores case: three files, two of them
    // with the text, in an order the test does not assume.
    r = run({"find", "--dir", m_dir->path(), "--find", "old", "--subdirs", "--mask", "*.TXT"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines.size(), 3);
    QVERIFY(r.lines[0].contains(QStringLiteral("\ta.txt\t"))
        || r.lines[1].contains(QStringLiteral("\ta.txt\t")));
    QCOMPARE(
        r.lines.last(), QStringLiteral("files=3\tsteps=3\trows=2\tdone=2\tfailed=0\tskipped=0"));

    r = run({"find", "--dir", m_dir->path(), "--find", "old", "--subdirs", "--case"});
    QCOMPARE(r.lines.size(), 2);
    QVERIFY(r.lines.first().contains(QStringLiteral("\td.txt\t")));
}

void TestHeadless::restoreWithDeletePrintsFinalRows()
{
    writeFile(path("a.txt.rpk"), "original");
    // A folder stands where dir.txt would be restored, so that one restore fails.
    QDir().mkpath(path("dir.txt"));
    writeFile(path("dir.txt.rpk"), "cannot go back");
    const Run r = run({"restore", "--dir", m_dir->path(), "--restore", "--delete"});
    // A failed row does not change the exit code; it shows in failed=1 and in the backup that
    // stays.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines.size(), 3);
    QCOMPARE(
        r.lines.last(), QStringLiteral("files=2\tsteps=2\trows=2\tdone=1\tfailed=1\tskipped=0"));
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("original"));
    QVERIFY(!QFile::exists(path("a.txt.rpk")));
    QVERIFY(QFile::exists(path("dir.txt.rpk")));
}

void TestHeadless::findPrintsMatchingLines()
{
    const QString u = QStringLiteral("金币 OLD\n第二行\tTab 金币金币\n");
    writeFile(path("u.txt"), u.toUtf8());
    writeFile(path("g.txt"), QByteArray("\xBD\xF0\xB1\xD2\r\n")); // 金币 in GBK

    // Without the new options: every file GBK, the seven columns, the count line as ever.
    Run r = run({"find", "--dir", m_dir->path(), "--find", "金币"});
    QCOMPARE(r.exitCode, 0);
    // Read as GBK, the UTF-8 bytes of u.txt do not match the GBK bytes of the text, so g.txt is
    // the one row.
    QCOMPARE(r.lines.size(), 2);
    QCOMPARE(r.lines[0].split(u'\t').size(), 7);
    QCOMPARE(r.lines[0].split(u'\t')[2], QStringLiteral("g.txt"));
    QCOMPARE(
        r.lines.last(), QStringLiteral("files=5\tsteps=5\trows=1\tdone=1\tfailed=0\tskipped=0"));

    r = run({"find", "--dir", m_dir->path(), "--find", "金币", "--matches", "--encoding", "auto"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // matches counts occurrences, not lines: one in g.txt and three on the two lines of u.txt.
    QCOMPARE(r.lines.last(),
        QStringLiteral("files=5\tsteps=5\trows=2\tdone=2\tfailed=0\tskipped=0\tmatches=4"));
    // Each file's row (two columns more: occurrences and encoding), then its lines.
    QHash<QString, QStringList> linesOf;
    QString current;
    for (const QString &line : r.lines.mid(0, r.lines.size() - 1)) {
        const QStringList fields = line.split(u'\t');
        // A matching line has a path, a number and the text, at most four fields here with the tab
        // inside u.txt's second line, so nine fields and the status mark a row.
        if (fields.size() == 9 && fields[1] == QStringLiteral("完成")) {
            current = fields[2];
            linesOf[current] << fields[7] + u' ' + fields[8];
        } else {
            QVERIFY2(!current.isEmpty(), qPrintable(line));
            linesOf[current] << line;
        }
    }
    // The name is appended below with no separator, so NormalizePath has to end the folder with
    // one. Matching lines keep the folder's case, unlike the folder column.
    const QString folder = NormalizePath(m_dir->path());
    QCOMPARE(linesOf.value("g.txt"), QStringList({"1 GBK", folder + "g.txt\t1\t金币"}));
    QCOMPARE(linesOf.value("u.txt"),
        QStringList(
            {"3 UTF-8", folder + "u.txt\t1\t金币 OLD", folder + "u.txt\t2\t第二行\tTab 金币金币"}));

    // Every file GBK, with the extra columns.
    r = run({"find", "--dir", m_dir->path(), "--find", "金币", "--encoding", "gbk"});
    QCOMPARE(r.lines.size(), 2);
    // The time field is copied from the output itself, so this comparison leaves it unchecked.
    QCOMPARE(r.lines[0].split(u'\t').mid(2),
        QStringList(
            {"g.txt", ".txt", folder.toLower(), r.lines[0].split(u'\t')[5], "", "1", "GBK"}));
    QVERIFY(r.lines.last().endsWith(QStringLiteral("\tmatches=1")));
}

void TestHeadless::encodingOptionOfReplace()
{
    // Read as GBK, the BOM and 旧 are six bytes that pair up as three characters (EF BB, BF E6, 97
    // A7). The space and OLD therefore still begin on character starts, and OLD is found without
    // --encoding.
    const QByteArray u = QByteArray("\xEF\xBB\xBF") + QStringLiteral("旧 OLD\n").toUtf8();
    writeFile(path("u.txt"), u);
    Run r = run({"replace", "--dir", m_dir->path(), "--find", "OLD", "--with", "新", "--case"});
    QCOMPARE(r.lines.size(), 3); // a.txt, u.txt (GBK bytes now in a UTF-8 file), the count
    QCOMPARE(bytesOf(path("u.txt")).left(3), QByteArray("\xEF\xBB\xBF"));
    QVERIFY(bytesOf(path("u.txt")).endsWith(" \xD0\xC2\r\n")); // GBK, as the rule said

    writeFile(path("u.txt"), u);
    writeFile(path("a.txt"), "one OLD\n");
    r = run({"replace", "--dir", m_dir->path(), "--find", "OLD", "--with", "新", "--case",
        "--encoding", "auto"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines.size(), 3);
    // With auto the replacement is encoded per file: UTF-8 here, after the kept BOM, and GBK in
    // a.txt.
    QCOMPARE(
        bytesOf(path("u.txt")), QByteArray("\xEF\xBB\xBF") + QStringLiteral("旧 新\r\n").toUtf8());
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("one \xD0\xC2\r\n"));
    QStringList encodings;
    for (const QString &line : r.lines.mid(0, 2))
        encodings << line.split(u'\t').value(2) + u' ' + line.split(u'\t').value(8);
    encodings.sort();
    QCOMPARE(encodings, QStringList({"a.txt GBK", "u.txt UTF-8 BOM"}));
    QVERIFY(r.lines.last().endsWith(QStringLiteral("\tmatches=2")));
}

// DIR stands for the fixture folder, because Qt Test runs a _data function before init() has made
// the folder for the row.
void TestHeadless::inputChecks_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    QTest::newRow("replace without folder")
        << QStringList {"replace", "--find", "a", "--with", "b"} << "请选择需要替换的文件夹!";
    QTest::newRow("replace, bad folder") << QStringList {"replace", "--dir", "/no/such", "--find",
        "a", "--with", "b"} << "需要替换的文件夹无效!";
    QTest::newRow("replace without text")
        << QStringList {"replace", "--dir", "DIR", "--with", "b"} << "需要查找的内容不能为空!";
    QTest::newRow("replace, equal texts") << QStringList {"replace", "--dir", "DIR", "--find", "a",
        "--with", "a"} << "查找和替换的内容不能相等!";
    QTest::newRow("replace backups")
        << QStringList {"replace", "--dir", "DIR", "--find", "a", "--with", "b", "--mask", "*.rpk"}
        << "文件格式不能为\"Swapwright\"的备份文件格式[.rpk]!";
    QTest::newRow("find, no file") << QStringList {"find", "--dir", "DIR", "--mask", "*.pas"}
                                   << "文件夹无[*.pas]类型文件,操作失败!";
    QTest::newRow("restore, no backup")
        << QStringList {"restore", "--dir", "DIR"} << "文件夹无[*.rpk]类型文件,操作失败!";
}

void TestHeadless::inputChecks()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The replacement looks inside each argument and minds case, so DIR changes but the option
    // --dir does not.
    args.replaceInStrings(QStringLiteral("DIR"), m_dir->path());
    const Run r = run(args);
    QCOMPARE(r.exitCode, 2);
    // The whole of stderr is compared: a failed input check prints its message alone, without the
    // usage text that follows an option error.
    QCOMPARE(r.err, message + u'\n');
    QVERIFY(r.lines.isEmpty());
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("one OLD\n"));
}

void TestHeadless::helpOfEveryMode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("alone") << QStringList {"--help"};
    QTest::newRow("short") << QStringList {"-h"};
    QTest::newRow("find") << QStringList {"find", "--help"};
    QTest::newRow("replace among options") << QStringList {"replace", "--dir", "DIR", "-h"};
    QTest::newRow("restore") << QStringList {"restore", "--help"};
}

void TestHeadless::helpOfEveryMode()
{
    QFETCH(QStringList, args);
    args.replaceInStrings(QStringLiteral("DIR"), m_dir->path());
    const Run r = run(args);
    QCOMPARE(r.exitCode, 0);
    // value(0) is an empty string when nothing was printed, so that case fails the check instead
    // of indexing an empty list.
    QVERIFY2(r.lines.value(0).startsWith(QStringLiteral("usage: Swapwright replace")),
        qPrintable(r.lines.join(u'\n')));
    QCOMPARE(r.err, QString());
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("one OLD\n"));
}

void TestHeadless::optionErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("complaint");

    QTest::newRow("no mode") << QStringList {"--dir", "x"} << "replace, find or restore";
    // An option of another mode is refused as unknown; the same goes for --mask with restore and
    // --matches with replace below.
    QTest::newRow("unknown option")
        << QStringList {"find", "--dir", "DIR", "--with", "x"} << "unknown option --with";
    QTest::newRow("restore has no mask")
        << QStringList {"restore", "--dir", "DIR", "--mask", "*.x"} << "unknown option --mask";
    QTest::newRow("missing value") << QStringList {"find", "--dir"} << "--dir needs a value";
    QTest::newRow("twice") << QStringList {"find", "--dir", "DIR", "--dir", "DIR"}
                           << "--dir given twice";
    // The option must be present even though its value may be empty, as in replaceRun.
    QTest::newRow("replace needs --with")
        << QStringList {"replace", "--dir", "DIR", "--find", "OLD"} << "--with is required";
    QTest::newRow("unknown encoding")
        << QStringList {"find", "--dir", "DIR", "--encoding", "utf16"} << "gbk or auto";
    QTest::newRow("replace prints no lines") << QStringList {"replace", "--dir", "DIR", "--find",
        "OLD", "--with", "x", "--matches"} << "unknown option --matches";
}

void TestHeadless::optionErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, complaint);
    args.replaceInStrings(QStringLiteral("DIR"), m_dir->path());
    const Run r = run(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(complaint), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("usage:")));
    QCOMPARE(bytesOf(path("a.txt")), QByteArray("one OLD\n"));
}

// The test needs an event-capable QCoreApplication but no GUI. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
