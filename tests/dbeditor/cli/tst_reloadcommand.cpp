// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "clirun.h"

#include "common/gbkcodec.h"
#include "fakeserverwindows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {
// Checks the `reload` command, which reads the server's Config.ini, works out the titles of the
// engine windows and posts a command to the one it finds. Before each test `init` writes a fresh
// server folder, and `cleanup` takes out any window service the test installed. Two tests install
// a `FakeServerWindows` that records what is posted, so no running server is needed; one uses the
// platform's own service. `reload` puts the command name before the options and returns the exit
// code and both streams.
CliRun reload(const QStringList &options)
{
    return cli(QStringList {QStringLiteral("reload")} + options);
}
} // namespace

// QtTest calls init and cleanup around each test function and each data row, so the usage rows get
// a new folder too.
class TestReloadCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void namesTheWindowsAndPosts();
    void nothingFound();
    void emptyGameName();
    void usage_data();
    void usage();

private:
    // Owns the temporary folder; assigning a new one in init deletes the one before it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The server's root inside m_dir, valid as long as that folder lives.
    QString m_server;
};

void TestReloadCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = m_dir->filePath(QStringLiteral("MirServer"));
    QVERIFY(QDir().mkpath(m_server + QStringLiteral("/Mud2/DB")));
    QFile ini(m_server + QStringLiteral("/Config.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The file is written in GBK, not UTF-8, so the Chinese game name also tests the decoding.
    ini.write(*Gbk::encode(
        QStringLiteral("[GameConf]\r\nGameName=测试服\r\nGameDirectory=D:\\MirServer\\\r\n")));
}

// The installed service is global. Without this a fake from one test would still answer in
// nothingFound, which counts on the platform's service.
void TestReloadCommand::cleanup()
{
    ServerWindows::install(nullptr);
}

void TestReloadCommand::namesTheWindowsAndPosts()
{
    auto fake = std::make_unique<FakeServerWindows>();
    // Ownership moves to install below, so this plain pointer is kept to read the posts; it is
    // good until cleanup replaces the service.
    FakeServerWindows *windows = fake.get();
    // The title is the game name plus the GOM suffix, and the executable lies under this server,
    // so both the window and the preferred path match.
    const auto server = windows->add({0, L"TFrmMain", L"测试服 [商业版]",
        (m_server + QStringLiteral("/Mir200/M2Server.exe")).toStdWString()});
    ServerWindows::install(std::move(fake));

    // Starts from the Mud2/DB folder and a lower-case table name: the command has to find
    // Config.ini two levels up and accept any case.
    const CliRun run = reload({"--dir", m_server + "/Mud2/DB", "--table", "monster"});
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.err, QString());
    const QString native = QDir::toNativeSeparators(m_server);
    QCOMPARE(run.out,
        QStringLiteral("Config.ini: %1\n"
                       "GameName: 测试服\n"
                       "GameDirectory: D:\\MirServer\\\n"
                       "GEE console window: \"GeeM2引擎控制台-测试服 [D:\\MirServer\\]\"\n"
                       "GEE server window: \"测试服 [无限版]\" (class TFrmMain)\n"
                       "GOM console window: \"GameOfMir引擎控制台 [测试服 D:\\MirServer\\]\"\n"
                       "GOM server window: \"测试服 [商业版]\" (class TFrmMain)\n"
                       "preferred executable: %2\n"
                       "posted command 6 to the GOM server window of the preferred executable\n")
            .arg(QDir::toNativeSeparators(m_server + QStringLiteral("/Config.ini")),
                native + QDir::toNativeSeparators(QStringLiteral("/Mir200/M2Server.exe"))));
    // Exactly one post, to the handle the fake gave out, with the number the output names.
    QVERIFY(windows->posted
        == (std::vector<std::pair<ServerWindows::Handle, unsigned>> {{server, 6u}}));
}

void TestReloadCommand::nothingFound()
{
    // The platform's services; where no Windows server can run they find nothing.
    const CliRun run = reload({"--dir", m_server, "--table", "StdItems"});
    QCOMPARE(run.exit, 1);
    QVERIFY(run.out.contains(QStringLiteral("GEE server window: \"测试服 [无限版]\"")));
    QVERIFY2(run.err.contains(QStringLiteral("暂不支持加载该类型引擎，请手动加载")),
        qPrintable(run.err));
}

void TestReloadCommand::emptyGameName()
{
    auto fake = std::make_unique<FakeServerWindows>();
    FakeServerWindows *windows = fake.get();
    // This title is what an empty game name followed by the GEE suffix would give. The window is
    // there to be matched by mistake, and must not be.
    windows->add({0, L"TFrmMain", L" [无限版]", {}});
    ServerWindows::install(std::move(fake));
    // A folder without Config.ini, so the game name comes out empty.
    const QString bare = m_dir->filePath(QStringLiteral("bare"));
    QVERIFY(QDir().mkpath(bare));
    const CliRun run = reload({"--dir", bare, "--table", "Magic"});
    QCOMPARE(run.exit, 1);
    QVERIFY(run.out.contains(QStringLiteral("(missing)")));
    QVERIFY2(run.err.contains(QStringLiteral("GameName is empty")), qPrintable(run.err));
    // The refusal has to come before any post, even though a window with the fitting title exists.
    QVERIFY(windows->posted.empty());
}

void TestReloadCommand::usage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("no table") << QStringList {"--dir", "x"};
    QTest::newRow("unknown table") << QStringList {"--dir", "x", "--table", "Items"};
    QTest::newRow("no dir") << QStringList {"--table", "Magic"};
    QTest::newRow("missing value") << QStringList {"--dir", "x", "--table"};
    // The required options are present here, so the unknown --gom is what makes it a usage error.
    QTest::newRow("unknown option") << QStringList {"--dir", "x", "--table", "Magic", "--gom", "1"};
}

void TestReloadCommand::usage()
{
    QFETCH(QStringList, options);
    const CliRun run = reload(options);
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(QStringLiteral("Usage: dbeditor-cli reload --dir DIR")),
        qPrintable(run.err));
}

QTEST_APPLESS_MAIN(TestReloadCommand)
#include "tst_reloadcommand.moc"
