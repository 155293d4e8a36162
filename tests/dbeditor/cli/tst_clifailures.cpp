// SPDX-License-Identifier: GPL-3.0-or-later
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

/// Every command reports a refusal the same way: "dbeditor-cli COMMAND: WORD: MESSAGE" on
/// stderr with exit 1, so a script can tell the reason by the word whatever the command.
class TestCliFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void reasonWordFirst_data();
    void reasonWordFirst();

private:
    // Set up once and kept for all rows, since "@" in their arguments is replaced by its path.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs once before all rows, unlike an init() slot, so the rows share one folder. Each of them
// expects a refusal.
void TestCliFailures::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Set before the first command runs, so that the settings file named here lies in the
    // temporary folder and is removed with it.
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
    // A server with an empty database directory and an import file without data.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("server/Mud2/DB"))));
    // The file exists and can be read but holds only blanks and a line end, which separates "no
    // data" from "no input file". Leaving the function closes it and writes it out.
    QFile blank(m_dir->filePath(QStringLiteral("blank.txt")));
    QVERIFY(blank.open(QIODevice::WriteOnly));
    blank.write("  \r\n");
}

void TestCliFailures::cleanupTestCase()
{
    // The variable belongs to the whole process, so it is taken back once the rows are done.
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

// The command name has to be the first argument, because reasonWordFirst() builds the expected
// start of the message from it.
void TestCliFailures::reasonWordFirst_data()
{
    // "@" in an argument stands for the test's folder.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("mentions"); // part of the message
    QTest::newRow("calc") << QStringList {"calc", "1/0"} << "bad value"
                          << "除数不能为零";
    // The calculator gives no text for this fault, so the command has to supply its own after the
    // reason word.
    QTest::newRow("calc without a message") << QStringList {"calc", "stddev(5)"} << "bad value"
                                            << "cannot be evaluated";
    // The table is missing here as well, but the bad number is reported first; the next row has a
    // valid Idx and gets as far as the table.
    QTest::newRow("describe: Idx not a number")
        << QStringList {"describe", "--dir", "@/server", "--idx", "x"} << "bad value"
        << "--idx";
    QTest::newRow("describe: no table")
        << QStringList {"describe", "--dir", "@/server", "--idx", "1"} << "missing"
        << "StdItems";
    QTest::newRow("droplist: no folder")
        << QStringList {"droplist", "--dir", "@/server", "--monster", "鸡"} << "missing"
        << "drop-list folder";
    QTest::newRow("export: no table") << QStringList {"export", "--dir", "@/server", "--table",
        "Magic", "--format", "txt", "--out", "@/out"}
                                      << "missing"
                                      << "Magic";
    // The server has no Magic table either, so this row and the next also fix the order: the input
    // file is examined before the table.
    QTest::newRow("import: no input file")
        << QStringList {"import", "--dir", "@/server", "--table", "Magic", "--input", "@/none.txt"}
        << "missing"
        << "无法读取文件";
    QTest::newRow("import: no data")
        << QStringList {"import", "--dir", "@/server", "--table", "Magic", "--input", "@/blank.txt"}
        << "bad value"
        << "请导入或粘贴数据后再进行操作！";
    QTest::newRow("generate: no server directory") << QStringList {"generate", "--dir", "@/gone",
        "--engine", "gee", "--form", "paradox", "--tables", "StdItems"}
                                                   << "missing"
                                                   << "版本目录不存在，无法生成";
    // The folder exists this time, so the run gets past the refusal of the row above and fails on
    // the pairing of engine and form.
    QTest::newRow("generate: engine without that form") << QStringList {"generate", "--dir",
        "@/server", "--engine", "gee", "--form", "access", "--tables", "StdItems"}
                                                        << "failed"
                                                        << "该引擎不支持此类数据库";
    QTest::newRow("reload: no game name")
        << QStringList {"reload", "--dir", "@/server", "--table", "Magic"} << "missing"
        << "GameName is empty";
    QTest::newRow("versions: no such folder")
        << QStringList {"versions", "add", "@/gone"} << "missing"
        << "版本不存在";
    // No row adds an entry successfully, so number 5 is not in the list.
    QTest::newRow("versions: no such entry") << QStringList {"versions", "remove", "5"} << "missing"
                                             << "no entry 5";
    QTest::newRow("backup: no tables") << QStringList {"backup", "--dir", "@/server"} << "missing"
                                       << "没有数据表文件";
}

void TestCliFailures::reasonWordFirst()
{
    QFETCH(QStringList, args);
    QFETCH(QString, word);
    QFETCH(QString, mentions);
    // Works on the fetched copy, and replaces "@" anywhere in an argument: "@/server" becomes the
    // server's full path.
    for (QString &arg : args)
        arg.replace(u'@', m_dir->path());
    const CliRun run = cli(args);
    QCOMPARE(run.exit, 1);
    // For the first row the report has to begin "dbeditor-cli calc: bad value: ".
    const QString lead = QStringLiteral("dbeditor-cli %1: %2: ").arg(args.front(), word);
    QVERIFY2(run.err.startsWith(lead), qPrintable(run.err));
    QVERIFY2(run.err.contains(mentions), qPrintable(run.err));
    // One report, on one line per line of the message, none of them a carriage return.
    QVERIFY2(run.err.endsWith(u'\n') && !run.err.contains(u'\r'), qPrintable(run.err));
    // The usage text belongs to wrong command lines with exit 2; a refusal with exit 1 gives the
    // reason alone.
    QVERIFY2(!run.err.contains(QStringLiteral("Usage:")), qPrintable(run.err));
}

QTEST_APPLESS_MAIN(TestCliFailures)
#include "tst_clifailures.moc"
