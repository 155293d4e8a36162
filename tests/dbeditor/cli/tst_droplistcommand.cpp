// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "clirun.h"

#include "common/gbkcodec.h"
#include "filebytes.h"
#include "writefailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {
// Puts the subcommand name in front of the options. It adds no --dir, which lets usage() try
// command lines without one.
CliRun droplist(const QStringList &options)
{
    return cli(QStringList {QStringLiteral("droplist")} + options);
}

} // namespace

// Checks printing, saving and creating monster drop lists on a small server tree that init()
// builds anew for each test and each data row. The failure tests take a snapshot of the one
// existing list, run the command and then check that neither that list nor the folder has changed.
class TestDropListCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void printSaveCreate();
    void refusals_data();
    void refusals();
    void failedSaveIsNeverReportedSaved_data();
    void failedSaveIsNeverReportedSaved();
    void usage_data();
    void usage();

private:
    // Owns the temporary folder. Assigning a new one in init() destroys the old object, which
    // removes the previous test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_server;
    // The folder of list files, one text file per monster, named after the monster.
    QString m_lists;
};

// Qt Test calls this before each test function and again before each data row, so a row cannot see
// files left by the row before it.
void TestDropListCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = m_dir->filePath(QStringLiteral("MirServer"));
    m_lists = m_server + QStringLiteral("/Mir200/Envir/MonItems");
    QVERIFY(QDir().mkpath(m_lists));
    QVERIFY(QDir().mkpath(m_server + QStringLiteral("/Mud2/DB")));
    // The starting list is GBK text with CR LF line ends and holds the same line twice. The repeat
    // matters: printSaveCreate() expects both lines to come back.
    QVERIFY(writeFile(m_lists + QStringLiteral("/鸡.txt"),
        *Gbk::encode(QStringLiteral("1/2 鸡肉\r\n1/2 鸡肉\r\n"))));
    // A second server that has a database folder but no Mir200 folder. The "no folder" row uses it
    // to show that a missing drop-list folder is refused.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("gom/Mud2/DB"))));
}

void TestDropListCommand::printSaveCreate()
{
    // DIR may be the database folder: the drop lists are below the server root.
    CliRun run = droplist({"--dir", m_server + "/Mud2/DB", "--monster", "鸡"});
    QCOMPARE(run.exit, 0);
    // CR LF in the file is printed as LF, and the two equal lines are neither merged nor dropped.
    QCOMPARE(run.out, QStringLiteral("1/2 鸡肉\n1/2 鸡肉\n"));
    QCOMPARE(run.err, QString());

    // The input differs from the stored form in three ways: it is UTF-8, its lines end with LF,
    // and its last line has no end. Saving has to convert all three. No list exists for this
    // monster yet, so --save also creates the file.
    const QString input = m_dir->filePath(QStringLiteral("in.txt"));
    QVERIFY(writeFile(input, QStringLiteral("1/1 肉\n1/50 鹿血").toUtf8()));
    run = droplist({"--dir", m_server, "--monster", "鹿", "--save", input});
    QCOMPARE(run.exit, 0);
    // The last line ends with CR LF too.
    QCOMPARE(bytesOf(m_lists + QStringLiteral("/鹿.txt")),
        *Gbk::encode(QStringLiteral("1/1 肉\r\n1/50 鹿血\r\n")));
    // Reads the saved list back through the command, which shows that what was written in GBK is
    // decoded to the same text.
    QCOMPARE(droplist({"--dir", m_server, "--monster", "鹿"}).out,
        QStringLiteral("1/1 肉\n1/50 鹿血\n"));

    // Creating a list without input makes a file of zero bytes and names it in the output.
    run = droplist({"--dir", m_server, "--monster", "羊", "--create"});
    QCOMPARE(run.exit, 0);
    QCOMPARE(bytesOf(m_lists + QStringLiteral("/羊.txt")), QByteArray());
    QVERIFY(run.out.contains(QStringLiteral("羊.txt")));
}

// Rows hold plain file names because Qt Test calls this function before init() has made the folder
// for a row; refusals() turns the names into paths.
void TestDropListCommand::refusals_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("errPart");
    QTest::newRow("no list") << QStringList {"--monster", "鹿"} << "no drop list for 鹿";
    // refusals() has already put --dir with the normal server in front, so this row gives the
    // option twice, and the later one must win for the expected message to appear.
    QTest::newRow("no folder") << QStringList {"--dir", "gom", "--monster", "鸡", "--create"}
                               << "the drop-list folder does not exist";
    QTest::newRow("create over a list")
        << QStringList {"--monster", "鸡", "--create"} << "爆率文件已存在";
    // The monster name becomes a file name, so a name with path parts must be refused before it
    // can lead out of the list folder.
    QTest::newRow("path parts") << QStringList {"--monster", "../../x", "--create"}
                                << "不能用作文件名";
    // The input file is valid here, which leaves the name as the only reason to refuse.
    QTest::newRow("absolute name")
        << QStringList {"--monster", "/tmp/x", "--save", "in.txt"} << "不能用作文件名";
    QTest::newRow("not GBK") << QStringList {"--monster", "鸡", "--save", "emoji.txt"}
                             << "不能以GBK保存";
    QTest::newRow("not UTF-8") << QStringList {"--monster", "鸡", "--save", "latin1.txt"}
                               << "is not UTF-8";
    // The name is turned into a path like the others, but refusals() writes no such file.
    QTest::newRow("no input file")
        << QStringList {"--monster", "鸡", "--save", "none.txt"} << "cannot read";
}

void TestDropListCommand::refusals()
{
    QFETCH(QStringList, options);
    QFETCH(QString, errPart);
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("in.txt")), "1/1 x\n"));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("emoji.txt")),
        QString::fromUcs4(U"1/1 \U0001F600").toUtf8()));
    // The byte E9 is an accented letter in Latin-1. In UTF-8 it announces two continuation bytes,
    // and the line end that follows is not one, so the text cannot be decoded.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("latin1.txt")), "1/1 caf\xe9\n"));
    // File names in the table stand for files in the test's folder.
    for (QString &option : options) {
        // Turns "in.txt" into the full path in the temporary folder. Names with a slash are left
        // alone, so "../../x" and "/tmp/x" reach the command unchanged.
        if (option == QLatin1String("gom")
            || (option.endsWith(QLatin1String(".txt")) && !option.contains(u'/')))
            option = m_dir->filePath(option);
    }
    const QByteArray chicken = bytesOf(m_lists + QStringLiteral("/鸡.txt"));
    const CliRun run = droplist(QStringList {"--dir", m_server} + options);
    QCOMPARE(run.exit, 1);
    QVERIFY2(run.err.contains(errPart), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(bytesOf(m_lists + QStringLiteral("/鸡.txt")), chicken);
    // The folder must hold just the list from init(), so a refused command may not leave a new
    // file behind.
    QCOMPARE(QDir(m_lists).entryList(QDir::Files), QStringList {QStringLiteral("鸡.txt")});
    // The refused --create may not make the missing folders on the second server either.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("gom/Mir200"))));
}

void TestDropListCommand::failedSaveIsNeverReportedSaved_data()
{
    // The rows come from the shared helper, so a kind of failure added there is tested here too.
    // They must supply the column "failure" that the test fetches.
    InjectedWriteFailure::addRows();
}

void TestDropListCommand::failedSaveIsNeverReportedSaved()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    const QString input = m_dir->filePath(QStringLiteral("in.txt"));
    // The new text has three lines where the stored list has two, so even a partial save would
    // change the bytes compared below.
    QVERIFY(writeFile(input, QStringLiteral("1/1 肉\n1/50 鹿血\n1/100 金币").toUtf8()));
    const QByteArray chicken = bytesOf(m_lists + QStringLiteral("/鸡.txt"));
    CliRun run;
    {
        // The failure lasts only as long as this object. The block ends before the checks, so they
        // read the files under normal conditions.
        const InjectedWriteFailure injected(failure);
        run = droplist({"--dir", m_server, "--monster", "鸡", "--save", input});
        // Proves that the command really ran into the injected failure.
        QVERIFY(injected.failures() > 0);
    }
    QCOMPARE(run.exit, 1);
    QVERIFY2(run.err.contains(InjectedWriteFailure::systemText(failure)), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(bytesOf(m_lists + QStringLiteral("/鸡.txt")), chicken);
    // Hidden files are listed as well, so a leftover temporary file with a dot name would be
    // found.
    QCOMPARE(QDir(m_lists).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("鸡.txt")});
}

// The folder "x" and the input "f" need not exist: these command lines must be refused for their
// form, before a file is touched.
void TestDropListCommand::usage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("no dir") << QStringList {"--monster", "鸡"};
    QTest::newRow("no monster") << QStringList {"--dir", "x"};
    // Creating an empty list and saving a text are separate actions, and asking for both is an
    // error, not a matter of which comes first.
    QTest::newRow("both actions") << QStringList {
        "--dir", "x", "--monster", "鸡", "--create", "--save", "f"};
    QTest::newRow("unknown option") << QStringList {"--dir", "x", "--monster", "鸡", "--force"};
    QTest::newRow("missing value") << QStringList {"--dir", "x", "--monster"};
}

void TestDropListCommand::usage()
{
    QFETCH(QStringList, options);
    const CliRun run = droplist(options);
    // Exit code 2 separates a wrong command line from the refusals above, which end with 1.
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(QStringLiteral("Usage: dbeditor-cli droplist --dir DIR")),
        qPrintable(run.err));
}

QTEST_APPLESS_MAIN(TestDropListCommand)
#include "tst_droplistcommand.moc"
