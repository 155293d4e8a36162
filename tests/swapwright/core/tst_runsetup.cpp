// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "core/filewalk.h"
#include "core/runsetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

// Checks how RunSetup turns a window's raw RunInput into either a RunPlan or a Refusal, and how
// the plan's worker then counts its files. Each test starts from a valid input, changes some
// fields and passes it to prepareAndCount(), which calls RunSetup::prepare(), runs the worker of
// an accepted plan and stores its count there. A count of 0 turns the plan into a refusal, so
// checks made before and during the run are seen through one result. Most counts rest on a shared
// temporary folder that must be filled before the first test. The metatype is needed because
// RunMode is a column type of the refusals table.
Q_DECLARE_METATYPE(RunMode)

namespace {

// Expected box titles: hint goes with a folder not chosen or a mask that finds no files, error
// with a value that breaks a rule.
const QString hint = QStringLiteral("提示...");
const QString error = QStringLiteral("出错了...");
const QString quote = QStringLiteral("\"");

// Creates an empty file, and its folders first: for "/t/sub/c.htm" section() drops the last part
// and leaves "/t/sub". An existing file is truncated. A failing QVERIFY marks the running test as
// failed but returns only from this helper, so the caller goes on.
void touch(const QString &path)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The count of the plan's run: the worker counts the files, so the run goes through (on this
// test's files, which hold no text to replace).
qsizetype countedBy(const RunPlan &plan)
{
    // The worker is owned here and destroyed on return, which is why wait() has to come first: a
    // thread must not be destroyed while it runs.
    std::unique_ptr<WorkerThread> worker(plan.createWorker());
    // Stays -1 if no Counted report arrives. That differs from 0, so a missing report is not taken
    // for an empty folder and shows up as a wrong count in the tests.
    std::atomic<qsizetype> total = -1;
    worker->start();
    worker->wait();
    for (const RunReport &report : worker->takeReports()) {
        if (report.kind == RunReport::Kind::Counted)
            total = report.count;
    }
    return total;
}

// What the window does with a checked input: the plan, or the box of the first check it fails,
// the worker's count of 0 included.
std::variant<RunPlan, Refusal> prepareAndCount(const RunInput &input)
{
    auto result = RunSetup::prepare(input);
    if (auto *plan = std::get_if<RunPlan>(&result)) {
        // prepare() must leave the count at -1, meaning not yet known. Any other value gives a
        // Refusal that matches no expected row and is no plan either, so the calling test fails
        // both ways.
        if (plan->count != -1)
            return Refusal {QStringLiteral("count known before the run"), {}};
        plan->count = countedBy(*plan);
        // The refusal is built from the plan, not the input, so its message shows the mask as
        // prepared: " *.PAS " is reported as *.pas.
        if (plan->count == 0)
            return RunSetup::noFilesRefusal(*plan);
    }
    return result;
}

} // namespace

// Qt Test runs initTestCase() first and the other slots in the order declared, and feeds
// refusals() once for each row of refusals_data().
class TestRunSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void refusals_data();
    void refusals();
    void replacePlan();
    void replaceMaskAllCountsNoBackups();
    void findPlan();
    void restorePlan();
    void shortMaskPasses();
    void maskLists();

private:
    // An input that passes the checks in the given mode, so that a refusal can be put down to the
    // one field a test changes. The option flags are not set here and keep the defaults of
    // RunInput.
    RunInput input(RunMode mode) const
    {
        RunInput in;
        in.mode = mode;
        in.folder = m_dir.path();
        in.findText = QStringLiteral("OLD");
        in.replacement = QStringLiteral("NEW");
        in.mask = mode == RunMode::Replace ? QStringLiteral("*.txt") : QStringLiteral("*.*");
        return in;
    }

    // Shared by the tests and removed with the object. Tests that need backup files make a folder
    // of their own, so the counts here stay the same.
    QTemporaryDir m_dir;
};

// The expected counts depend on exactly these files: *.txt gives 1, *.c gives 1, *.* gives 2 in
// the top folder and 3 with subfolders. Adding a file here changes them. If this function fails,
// Qt Test skips the tests.
void TestRunSetup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    touch(m_dir.path() + QStringLiteral("/a.txt"));
    touch(m_dir.path() + QStringLiteral("/b.c"));
    touch(m_dir.path() + QStringLiteral("/sub/c.htm"));
}

// Each row overwrites one field of the valid input and names the box expected for it. The rows
// also fix the order of the checks: a blank mask is reported as empty, not as too short.
void TestRunSetup::refusals_data()
{
    QTest::addColumn<RunMode>("mode");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");

    const auto R = RunMode::Replace;
    const auto F = RunMode::Find;
    const auto S = RunMode::Restore;
    const QString fmt = QStringLiteral(" 格式如:*.txt");

    QTest::newRow("replace: no folder") << R << "folder"
                                        << "" << hint << "请选择需要替换的文件夹!";
    QTest::newRow("replace: blank folder") << R << "folder"
                                           << "  " << hint << "请选择需要替换的文件夹!";
    QTest::newRow("replace: bad folder") << R << "folder"
                                         << "/no/such/folder" << error << "需要替换的文件夹无效!";
    QTest::newRow("replace: no text") << R << "findText"
                                      << "" << error << "需要查找的内容不能为空!";
    QTest::newRow("replace: equal texts") << R << "replacement"
                                          << "OLD" << error << "查找和替换的内容不能相等!";
    QTest::newRow("replace: empty mask") << R << "mask"
                                         << "  " << error << "需要查找的文件格式不能为空!" + fmt;
    // Two characters are refused, while the three of "*.c" pass in shortMaskPasses().
    QTest::newRow("replace: short mask")
        << R << "mask"
        << "*." << error << "需要查找的文件格式必须大于3位字符!" + fmt;
    // The backup mask is recognised in any case, and in replace mode only: in find mode "*.rpk" is
    // accepted and fails later, on the count.
    QTest::newRow("replace: backup mask")
        << R << "mask"
        << "*.RPK" << error
        << "文件格式不能为" + quote + "Swapwright" + quote + "的备份文件格式[.rpk]!";
    QTest::newRow("replace: no star")
        << R << "mask"
        << "a.txt" << error << "文件格式的第一个字符必须为" + quote + "*" + quote + "号!" + fmt;
    QTest::newRow("replace: no dot")
        << R << "mask"
        << "*txt" << error << "文件格式的第二个字符必须为" + quote + "." + quote + "号!" + fmt;
    QTest::newRow("replace: no file") << R << "mask"
                                      << "*.pas" << hint << "文件夹无[*.pas]类型文件,操作失败!";
    QTest::newRow("replace: no file, blanks")
        << R << "mask"
        << " *.PAS " << hint << "文件夹无[*.pas]类型文件,操作失败!";
    QTest::newRow("replace: not gbk") << R << "findText"
                                      << "OLD😀" << error << "需要查找的内容含有GBK编码以外的字符!";
    QTest::newRow("replace: replacement not gbk")
        << R << "replacement"
        << "😀" << error << "替换的内容含有GBK编码以外的字符!";
    QTest::newRow("find: no folder") << F << "folder"
                                     << "" << hint << "请选择需要查找的文件夹!";
    QTest::newRow("find: bad folder") << F << "folder"
                                      << "/no/such" << error << "需要查找的文件夹无效!";
    // FILE stands for the path of a.txt, which is known only at run time; refusals() puts it in.
    QTest::newRow("find: a file is no folder") << F << "folder"
                                               << "FILE" << error << "需要查找的文件夹无效!";
    QTest::newRow("find: empty mask") << F << "mask"
                                      << "" << error << "需要查找的文件格式不能为空!" + fmt;
    QTest::newRow("find: no star")
        << F << "mask"
        << "x.rpk" << error << "文件格式的第一个字符必须为" + quote + "*" + quote + "号!" + fmt;
    QTest::newRow("find: no backup") << F << "mask"
                                     << "*.rpk" << hint << "文件夹无[*.rpk]类型文件,操作失败!";
    QTest::newRow("restore: no folder") << S << "folder"
                                        << "" << hint << "请选择需要还原的文件夹!";
    QTest::newRow("restore: bad folder") << S << "folder"
                                         << "/no/such" << error << "需要还原的文件夹无效!";
    // Restore mode ignores the mask typed in: "*.txt" is given, yet the message names *.rpk.
    QTest::newRow("restore: no backup") << S << "mask"
                                        << "*.txt" << hint << "文件夹无[*.rpk]类型文件,操作失败!";
}

void TestRunSetup::refusals()
{
    QFETCH(RunMode, mode);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, title);
    QFETCH(QString, message);

    RunInput in = input(mode);
    // A field name that matches none of the three compared here falls through to the mask, so a
    // misspelt name in a row would change the mask instead.
    if (field == QLatin1String("folder"))
        in.folder
            = value == QLatin1String("FILE") ? m_dir.path() + QStringLiteral("/a.txt") : value;
    else if (field == QLatin1String("findText"))
        in.findText = value;
    else if (field == QLatin1String("replacement"))
        in.replacement = value;
    else
        in.mask = value;

    const auto result = prepareAndCount(in);
    const auto *refusal = std::get_if<Refusal>(&result);
    // Returns before the null pointer is used below if the input was accepted.
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->title, title);
}

void TestRunSetup::replacePlan()
{
    RunInput in = input(RunMode::Replace);
    // The trailing backslash checks that the plan holds the normalized folder and not the text as
    // typed.
    in.folder = m_dir.path() + QStringLiteral("\\");
    in.findText = QStringLiteral("攻击");
    // An empty replacement is valid and deletes the matches; the title line then shows nothing but
    // the two spaces between its brackets.
    in.replacement = QString();
    in.mask = QStringLiteral(" *.TXT ");
    in.caseSensitive = true;
    in.backup = true;
    in.includeSubfolders = true;
    const auto result = prepareAndCount(in);
    const auto *plan = std::get_if<RunPlan>(&result);
    QVERIFY(plan);
    QCOMPARE(plan->folder, NormalizePath(m_dir.path()));
    QCOMPARE(plan->mask, QStringLiteral("*.txt"));
    QCOMPARE(plan->count, 1);
    QCOMPARE(plan->caption, QStringLiteral("Swapwright - 替换结果"));
    QCOMPARE(plan->titleLine, QStringLiteral("文件: [ *.txt ]    替换字符:[ 攻击 ] ==> [  ]"));
    // std::get throws if the plan holds the parameters of another mode, so this line checks the
    // mode as well.
    const auto &p = std::get<ReplaceThread::Parameters>(plan->parameters);
    // The worker gets GBK bytes, not UTF-16: the two characters become four bytes.
    QCOMPARE(p.findText, *Gbk::encode(u"攻击"));
    QVERIFY(p.replacement.isEmpty());
    QCOMPARE(p.mask, QStringLiteral("*.txt"));
    QVERIFY(p.caseSensitive && p.backup && p.includeSubfolders);
    QCOMPARE(p.folder, plan->folder);
}

void TestRunSetup::replaceMaskAllCountsNoBackups()
{
    QTemporaryDir dir;
    // In replace mode even *.* leaves out backup files, so a folder that holds only one counts as
    // empty and is refused.
    touch(dir.path() + QStringLiteral("/only.txt.rpk"));
    RunInput in = input(RunMode::Replace);
    in.folder = dir.path();
    in.mask = QStringLiteral("*.*");
    const auto result = prepareAndCount(in);
    QVERIFY(std::holds_alternative<Refusal>(result));
    QCOMPARE(std::get<Refusal>(result).message, QStringLiteral("文件夹无[*.*]类型文件,操作失败!"));
    // A name without a dot still matches *.*. The count is 1 and not 2, because the backup next to
    // it is still left out.
    touch(dir.path() + QStringLiteral("/plain"));
    QCOMPARE(std::get<RunPlan>(prepareAndCount(in)).count, 1);
}

void TestRunSetup::findPlan()
{
    RunInput in = input(RunMode::Find);
    in.findText = QString(); // allowed in find mode
    in.replacement = QString();
    in.includeSubfolders = true;
    const auto result = prepareAndCount(in);
    const auto *plan = std::get_if<RunPlan>(&result);
    QVERIFY(plan);
    QCOMPARE(plan->count, 3);
    QCOMPARE(plan->caption, QStringLiteral("Swapwright - 查找结果"));
    QCOMPARE(plan->titleLine, QStringLiteral("查找文件: [ *.* ]    包含字符:[  ]"));
    QVERIFY(std::get<FindThread::Parameters>(plan->parameters).findText.isEmpty());

    in.findText = QStringLiteral("OLD");
    in.replacement = QStringLiteral("OLD"); // not a check of this mode
    in.includeSubfolders = false;
    // The same input without subfolders: sub/c.htm drops out and the count goes from 3 to 2. A
    // refusal would make std::get throw and fail the test.
    const RunPlan flat = std::get<RunPlan>(prepareAndCount(in));
    QCOMPARE(flat.count, 2);
    QCOMPARE(flat.titleLine, QStringLiteral("查找文件: [ *.* ]    包含字符:[ OLD ]"));
}

void TestRunSetup::restorePlan()
{
    QTemporaryDir dir;
    touch(dir.path() + QStringLiteral("/a.txt.rpk"));
    RunInput in = input(RunMode::Restore);
    in.folder = dir.path();
    // Empty text and mask would be refused in replace mode; here they must not matter, and the
    // title line names *.rpk.
    in.findText = QString(); // ignored in restore mode
    in.mask = QString();
    in.restore = true;
    in.deleteBackups = true;
    const RunPlan plan = std::get<RunPlan>(prepareAndCount(in));
    QCOMPARE(plan.caption, QStringLiteral("Swapwright - 还原结果"));
    QCOMPARE(plan.titleLine, QStringLiteral("还原文件: [ *.rpk ]"));
    QCOMPARE(plan.count, 1);
    const auto &p = std::get<RestoreThread::Parameters>(plan.parameters);
    // includeSubfolders is never set in this test and must arrive as false.
    QVERIFY(p.restore && p.deleteBackups && !p.includeSubfolders);
}

void TestRunSetup::shortMaskPasses()
{
    RunInput in = input(RunMode::Replace);
    // Three characters are the shortest mask accepted. It matches b.c but not sub/c.htm, hence 1.
    in.mask = QStringLiteral("*.c");
    const auto result = prepareAndCount(in);
    QVERIFY(std::holds_alternative<RunPlan>(result));
    QCOMPARE(std::get<RunPlan>(result).count, 1);
}

void TestRunSetup::maskLists()
{
    const QStringList replace = RunSetup::replaceMasks();
    QCOMPARE(replace.size(), 30);
    QCOMPARE(replace.first(), QStringLiteral("*.txt"));
    QCOMPARE(replace.at(6), QStringLiteral("*.php3"));
    QCOMPARE(replace.last(), QStringLiteral("*.bat"));
    const QStringList find = RunSetup::findMasks();
    // The find list is the replace list with *.* in front and *.rpk at the end: 1 + 30 + 1 = 32.
    QCOMPARE(find.size(), 32);
    QCOMPARE(find.first(), QStringLiteral("*.*"));
    QCOMPARE(find.mid(1, 30), replace);
    QCOMPARE(find.last(), QStringLiteral("*.rpk"));
}

// No application object or event loop exists here, so countedBy() collects the reports itself once
// the thread has ended.
QTEST_APPLESS_MAIN(TestRunSetup)
#include "tst_runsetup.moc"
