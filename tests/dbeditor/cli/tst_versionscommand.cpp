// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "clirun.h"

#include "common/gbkcodec.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {
// Puts the command name in front, so the cases hold only what follows it; an empty list runs bare
// "versions", as the "no action" row does.
CliRun versions(const QStringList &arguments)
{
    return cli(QStringList {QStringLiteral("versions")} + arguments);
}
} // namespace

// Drives the versions command through cli() and checks exit code, output and stored settings.
// QTest calls init() and cleanup() around each function and each data row, so every run starts
// with its own empty folder and settings path.
class TestVersionsCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addListPickRemove();
    void refusals_data();
    void refusals();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestVersionsCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to be set before a command runs or a SettingsStore is built, as both must meet in this
    // file.
    qputenv("TARNEL_DBEDITOR_SETTINGS", m_dir->filePath(QStringLiteral("settings.ini")).toUtf8());
}

void TestVersionsCommand::cleanup()
{
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
}

void TestVersionsCommand::addListPickRemove()
{
    const QString gee = m_dir->filePath(QStringLiteral("gee"));
    // The comma in the name is deliberate: stored paths are separated by commas, so this one must
    // survive quoting.
    const QString comma = m_dir->filePath(QStringLiteral("old,copy"));
    QVERIFY(QDir().mkpath(gee));
    QVERIFY(QDir().mkpath(comma));
    QFile ini(gee + QStringLiteral("/Config.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The third output column comes from GameName. The other folder gets no Config.ini, so its
    // name column stays empty.
    ini.write(*Gbk::encode(QStringLiteral("[GameConf]\r\nGameName=三峡传奇\r\n")));
    ini.close();

    QCOMPARE(versions({"list"}).out, QString());
    CliRun run = versions({"add", gee});
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.out, QStringLiteral("1\t%1\t三峡传奇\n").arg(gee));
    QCOMPARE(versions({"add", comma}).exit, 0);
    QCOMPARE(versions({"list"}).out, QStringLiteral("1\t%1\t三峡传奇\n2\t%2\t\n").arg(gee, comma));

    // Picking also moves the entry to the front: gee, comma becomes comma, gee.
    run = versions({"pick", "2"});
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.out, comma + u'\n');
    SettingsStore store;
    QCOMPARE(store.readText(Setting::serverDirectory), comma);
    // Only the path holding a comma is quoted, and a comma follows each entry, the last included.
    QCOMPARE(store.readText(Setting::versionListPaths),
        u'"' + comma + QStringLiteral("\",") + gee + u',');
    QCOMPARE(versions({"list"}).out, QStringLiteral("1\t%1\t\n2\t%2\t三峡传奇\n").arg(comma, gee));

    // Positions follow the new order, so 1 is now the comma folder and gee moves up to 1.
    QCOMPARE(versions({"remove", "1"}).exit, 0);
    QCOMPARE(versions({"list"}).out, QStringLiteral("1\t%1\t三峡传奇\n").arg(gee));
}

void TestVersionsCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("errPart");
    // Exit 1 means a well-formed command that could not be carried out, 2 a malformed command
    // line.
    QTest::newRow("no folder") << QStringList {"add", "/no/such/folder"} << 1
                               << "版本不存在，请重新选择！";
    // Data functions run before init(), when m_dir has no folder yet, so refusals() swaps this
    // word for the real path.
    QTest::newRow("twice") << QStringList {"add", "LISTED"} << 1 << "请勿重复添加！";
    // One entry is listed and positions start at 1, so 2 and 0 are the nearest values outside the
    // range.
    QTest::newRow("no such entry") << QStringList {"pick", "2"} << 1 << "no entry 2";
    QTest::newRow("entry zero") << QStringList {"remove", "0"} << 1 << "no entry 0";
    QTest::newRow("not a number") << QStringList {"pick", "first"} << 2 << "whole number";
    QTest::newRow("no action") << QStringList {} << 2 << "Usage: dbeditor-cli versions";
    QTest::newRow("unknown action") << QStringList {"clear"} << 2 << "unknown action";
    QTest::newRow("missing value") << QStringList {"add"} << 2 << "wrong arguments";
    QTest::newRow("extra value") << QStringList {"list", "x"} << 2 << "wrong arguments";
}

void TestVersionsCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QString, errPart);
    const QString listed = m_dir->filePath(QStringLiteral("listed"));
    QVERIFY(QDir().mkpath(listed));
    QCOMPARE(versions({"add", listed}).exit, 0);
    arguments.replaceInStrings(QStringLiteral("LISTED"), listed);
    SettingsStore store;
    // Taken after the setup entry is added, so a refusal that drops or repeats that entry shows up
    // below.
    const QString before = store.readText(Setting::versionListPaths);

    const CliRun run = versions(arguments);
    QCOMPARE(run.exit, exit);
    QVERIFY2(run.err.contains(errPart), qPrintable(run.err));
    QCOMPARE(store.readText(Setting::versionListPaths), before);
}

QTEST_APPLESS_MAIN(TestVersionsCommand)
#include "tst_versionscommand.moc"
