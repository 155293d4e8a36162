// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "clirun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The expected lines are written out by hand from the fixture rows and the item classes' tables.

namespace {
// TARNEL_FIXTURES_DIR must expand to a quoted literal, because QStringLiteral accepts nothing
// else. Gee and Gom are built from this constant during static initialization, which follows the
// order of definition within a source file, so it has to stay above them.
const QString FixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);
const QString Gee = FixturesDir + QStringLiteral("/gee-server");
const QString Gom = FixturesDir + QStringLiteral("/gom-server");

// Puts the subcommand name in front, so a test row lists only the options. The result carries the
// exit code and the two output texts, which the tests check separately.
CliRun describe(const QStringList &options)
{
    return cli(QStringList {QStringLiteral("describe")} + options);
}

// Joins the lines with LF and ends the last one too: {"a", "b"} becomes "a\nb\n". An empty list
// would give a single line end rather than empty text, so tests that expect no output compare with
// QString() instead.
QString lines(const QStringList &list)
{
    return list.join(u'\n') + u'\n';
}

// The full output for the item with Idx 1. Three rows of fixtures_data() and the test of the
// executable share it, so a change to that fixture item or to the potion layout shows up in all of
// them.
const QStringList Potion = {"编    号：1", "物品名称：金创药(小量)", "分    类：药物",
    "恢复类型：缓慢", "重    量：99", "打捆编号：102", "内观编号：4327", "使用次数：99 次",
    "特殊条件：需要等级 0 级", "出售价格：80金币", "库 存 量：5个", "物品颜色：255"};
} // namespace

// Checks the describe command in two ways: most tests call it through describe() and compare
// texts, while executableWritesUtf8() starts the built program and compares bytes. Tests that need
// real item rows are skipped when the server folder is absent; tests of the command line itself
// run everywhere.
class TestDescribeCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fixtures_data();
    void fixtures();
    void gomExtraValues();
    void stopsAtFieldError();
    void errors_data();
    void errors();
    void listedInUsage();
    void executableWritesUtf8();
};

// Each row pairs a set of options with the complete expected output, so a missing, extra or
// reordered line fails the test.
void TestDescribeCommand::fixtures_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("paradox potion") << QStringList {"--dir", Gee, "--idx", "1"} << Potion;
    // The database folder itself is given instead of the server root, and the default table is
    // named outright. Both must lead to the same item as the row above.
    QTest::newRow("database directory, table named")
        << QStringList {"--dir", Gee + "/Mud2/DB", "--table", "StdItems", "--idx", "1"} << Potion;
    QTest::newRow("sqlite weapon")
        << QStringList {"--dir", Gee, "--form", "sqlite", "--idx", "72"}
        << QStringList {"编    号：72", "物品名称：龙牙", "分    类：双手武器", "外观编号：31",
               "重    量：25", "神    圣：0", "内观编号：69", "持    久：28", "幸    运：0",
               "准    确：3", "诅    咒：0", "攻    速：0", "攻    击：10-18", "魔    法：3-6",
               "道    术：0-0", "使用等级：28", "特殊条件：需要魔法 28 点", "出售价格：35000金币",
               "库 存 量：5个", "物品颜色：251"};
    // An item whose class has no layout of its own still succeeds, but gets only its number and
    // its name.
    QTest::newRow("unlisted class") << QStringList {"--dir", Gee, "--idx", "0"}
                                    << QStringList {"编    号：0", "物品名称：命运之书"};
    // Idx 1 has StdMode 0, so this filter leaves it in. The "filtered away" row of errors_data()
    // asks for the same item with StdMode=5 and expects it to be missing.
    QTest::newRow("filter keeps the item")
        << QStringList {"--dir", Gee, "--filter", "StdMode=0", "--idx", "1"} << Potion;
}

void TestDescribeCommand::fixtures()
{
    if (!QDir(Gee).exists())
        QSKIP("the real server files are not beside the project");
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    const CliRun run = describe(options);
    // The error text is compared before the exit code, so that a failing run shows its message in
    // the test log and not just a wrong number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.out, lines(expected));
}

// Covers the lines that follow the common ones for an item read from the Access form: 18 common
// lines, 11 named percentages and 8 unnamed ones, 37 in all.
void TestDescribeCommand::gomExtraValues()
{
    if (!QDir(Gom).exists())
        QSKIP("the real server files are not beside the project");
    const CliRun run = describe({"--dir", Gom, "--form", "access", "--idx", "734"});
    QCOMPARE(run.exit, 0);
    const QStringList head
        = {"编    号：734", "物品名称：天灵袍(男)", "分    类：衣服(男)", "外观编号：9",
            "重    量：20", "翅膀编号：0", "内观编号：663", "持    久：45", "防    御：9-9",
            "魔    御：6-6", "攻    击：0-0", "魔    法：0-0", "道    术：0-0", "使用等级：47",
            "特殊条件：需要等级 47 级", "出售价格：80000金币", "库 存 量：5个", "物品颜色：255"};
    const QStringList extra = {"暴击几率增加：0 %", "增加攻击伤害：0 %", "物理伤害减少：0 %",
        "魔法伤害减少：0 %", "忽视目标防御：0 %", "所有伤害反弹：0 %", "增加目标暴率：0 %",
        "人物体力增加：0 %", "人物魔力增加：0 %", "怒气恢复增加：0 %", "合击攻击增加：0 %"};
    QStringList unknown;
    // Continues the numbering after the 11 named values: 12 to 19 inclusive makes 8 lines. They
    // share one label, so only their count and their place after the named lines can be checked.
    for (int i = 12; i <= 19; ++i)
        unknown << QStringLiteral("未知元素：0 %");
    QCOMPARE(run.out, lines(head + extra + unknown));
}

void TestDescribeCommand::stopsAtFieldError()
{
    if (!QDir(Gee).exists())
        QSKIP("the real server files are not beside the project");
    // This item's Need is empty: the lines before the condition line are printed, then the error.
    const CliRun run = describe({"--dir", Gee, "--idx", "844"});
    // The command fails although it has already printed something, so a caller has to go by the
    // exit code and not by whether there is output.
    QCOMPARE(run.exit, 1);
    // These are the same eight labels that open the potion's description. The ninth line there is
    // the condition, which is the one that needs the field Need.
    QCOMPARE(run.out,
        lines({"编    号：844", "物品名称：特效金创药", "分    类：药物", "恢复类型：缓慢",
            "重    量：200", "打捆编号：122", "内观编号：4353", "使用次数：50 次"}));
    QVERIFY2(run.err.contains(QLatin1String("Need")), qPrintable(run.err));
}

// Exit code 2 marks a command line that is incomplete or has an unknown option; exit code 1 marks
// a well-formed one whose values or data cannot be used. The last column tells errors() which rows
// depend on the fixture files.
void TestDescribeCommand::errors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("errPart");
    QTest::addColumn<bool>("needsFixtures");

    QTest::newRow("no idx") << QStringList {"--dir", Gee} << 2 << "--idx is required" << false;
    QTest::newRow("idx without value")
        << QStringList {"--dir", Gee, "--idx"} << 2 << "needs a value" << false;
    QTest::newRow("no dir") << QStringList {"--idx", "1"} << 2 << "--dir is required" << false;
    QTest::newRow("unknown option") << QStringList {"--dir", Gee, "--idx", "1", "--row", "2"} << 2
                                    << "unknown option --row" << false;
    QTest::newRow("usage shown") << QStringList {"--dir", Gee} << 2 << "describe --dir DIR"
                                 << false;
    // This row also runs where the fixture folder is missing and still expects the message about
    // the number, so the value has to be checked before a missing database is reported.
    QTest::newRow("idx not a number") << QStringList {"--dir", Gee, "--idx", "one"} << 1
                                      << "--idx must be a whole number" << false;
    QTest::newRow("idx with decimals") << QStringList {"--dir", Gee, "--idx", "1.5"} << 1
                                       << "--idx must be a whole number" << false;
    // No table is named here, yet the message must contain StdItems, the table used by default.
    QTest::newRow("no tables") << QStringList {"--dir", "/nonexistent/server", "--idx", "1"} << 1
                               << "StdItems" << false;
    QTest::newRow("no such item") << QStringList {"--dir", Gee, "--idx", "99999"} << 1
                                  << "no item with Idx 99999" << true;
    // An item that the filter drops is reported in the same words as one that does not exist.
    QTest::newRow("filtered away")
        << QStringList {"--dir", Gee, "--filter", "StdMode=5", "--idx", "1"} << 1
        << "no item with Idx 1" << true;
    QTest::newRow("table without Idx") << QStringList {"--dir", Gee, "--table", "Magic", "--idx",
        "1"} << 1 << "no field Idx" << true;
}

void TestDescribeCommand::errors()
{
    QFETCH(QStringList, options);
    QFETCH(int, exit);
    QFETCH(QString, errPart);
    QFETCH(bool, needsFixtures);
    // The skip comes after the fetches because it depends on the row: only rows marked as needing
    // fixtures are left out.
    if (needsFixtures && !QDir(Gee).exists())
        QSKIP("the real server files are not beside the project");
    const CliRun run = describe(options);
    QCOMPARE(run.exit, exit);
    // Unlike stopsAtFieldError(), these failures come before the first line of the description, so
    // nothing at all may be printed to the normal output.
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(errPart), qPrintable(run.err));
}

// Running with no arguments counts as a usage error, exit code 2, and the general help must
// include the line for describe.
void TestDescribeCommand::listedInUsage()
{
    const CliRun run = cli({});
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(QLatin1String("describe --dir DIR")), qPrintable(run.err));
}

// The other tests compare decoded text and cannot see which encoding the program writes. This one
// runs the real executable and looks at its raw bytes.
void TestDescribeCommand::executableWritesUtf8()
{
    if (!QDir(Gee).exists())
        QSKIP("the real server files are not beside the project");
    QProcess process;
    process.start(QStringLiteral(DBEDITOR_CLI_PATH), {"describe", "--dir", Gee, "--idx", "1"});
    // Blocks until the process ends, so no event loop is needed; after 60 seconds without an end
    // the test fails.
    QVERIFY(process.waitForFinished(60000));
    // Checked before the exit code, since QProcess gives a meaningful exit code only after a
    // normal exit and not after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), lines(Potion).toUtf8());
}

QTEST_APPLESS_MAIN(TestDescribeCommand)
#include "tst_describecommand.moc"
