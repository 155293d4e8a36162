// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/serverreloader.h"

#include "common/gbkcodec.h"
#include "fakeserverwindows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestServerReloader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheServerRootsConfig_data();
    void readsTheServerRootsConfig();
    void commandOfTheShownPage_data();
    void commandOfTheShownPage();
    void missingConfigFindsNothing();
};

namespace {
/// A server root with "mud2/db" and a GBK "CONFIG.INI" (found without regard to case).
QString makeServer(const QTemporaryDir &dir,
    const QString &config
    = QStringLiteral("[GameConf]\r\nGameDirectory=D:\\MirServer\\\r\nGameName=测试服\r\n"))
{
    const QString root = dir.filePath(QStringLiteral("MirServer"));
    QDir().mkpath(root + QStringLiteral("/Mud2/DB"));
    QFile ini(root + QStringLiteral("/CONFIG.INI"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(*Gbk::encode(config));
    return root;
}
} // namespace

void TestServerReloader::readsTheServerRootsConfig_data()
{
    QTest::addColumn<QString>("config");
    QTest::newRow("plain") << QStringLiteral(
        "[GameConf]\r\nGameDirectory=D:\\MirServer\\\r\nGameName=测试服\r\n");
    // As the Windows profile functions read them: blanks around a value and its quotes go.
    QTest::newRow("blanks around") << QStringLiteral(
        "[GameConf]\r\nGameDirectory = D:\\MirServer\\ \r\nGameName = 测试服 \r\n");
    QTest::newRow("tabs") << QStringLiteral(
        "[GameConf]\r\nGameDirectory=\tD:\\MirServer\\\t\r\nGameName=\t测试服\t\r\n");
    QTest::newRow("quoted") << QStringLiteral(
        "[GameConf]\r\nGameDirectory=\"D:\\MirServer\\\"\r\nGameName= '测试服'\r\n");
}

void TestServerReloader::readsTheServerRootsConfig()
{
    QFETCH(QString, config);
    QTemporaryDir dir;
    const QString root = makeServer(dir, config);
    const ServerReloader reloader(root + QStringLiteral("\\Mud2\\DB"));
    QCOMPARE(reloader.serverRoot(), root);
    QCOMPARE(reloader.configPath(), root + QStringLiteral("/CONFIG.INI"));
    QCOMPARE(reloader.config().gameName, QStringLiteral("测试服"));
    QCOMPARE(reloader.config().gameDirectory, QStringLiteral("D:\\MirServer\\"));
    QCOMPARE(reloader.serverTitle(ServerReload::Variant::Gee), QStringLiteral("测试服 [无限版]"));
    QCOMPARE(reloader.consoleTitle(ServerReload::Variant::Gom),
        QStringLiteral("GameOfMir引擎控制台 [测试服 D:\\MirServer\\]"));
    QCOMPARE(reloader.serverExecutable(),
        QDir::toNativeSeparators(root + QStringLiteral("/Mir200/M2Server.exe")));
}

void TestServerReloader::commandOfTheShownPage_data()
{
    // The page travels as an int and is cast back to TableId in the test.
    QTest::addColumn<int>("page");
    QTest::addColumn<unsigned>("command");
    QTest::newRow("items") << int(TableId::Items) << 4u;
    QTest::newRow("monsters") << int(TableId::Monsters) << 6u;
    QTest::newRow("skills") << int(TableId::Skills) << 5u;
}

void TestServerReloader::commandOfTheShownPage()
{
    QFETCH(int, page);
    QFETCH(unsigned, command);
    QTemporaryDir dir;
    const QString root = makeServer(dir);
    FakeServerWindows windows;
    // Two servers of this name; the one started from this root's Mir200 takes the command.
    const auto ours = windows.add({0, L"TFrmMain", L"测试服 [商业版]",
        (root + QStringLiteral("/Mir200/M2Server.exe")).toStdWString()});
    windows.add({0, L"TFrmMain", L"测试服 [商业版]", L"C:\\Other\\Mir200\\M2Server.exe"});
    const ServerReload::Outcome outcome = ServerReloader(root).reload(TableId(page), windows);
    QVERIFY(outcome.posted);
    QVERIFY(outcome.byExecutable);
    QCOMPARE(outcome.variant, ServerReload::Variant::Gom);
    QCOMPARE(windows.posted.size(), std::size_t(1));
    QCOMPARE(windows.posted.front().first, ours);
    QCOMPARE(windows.posted.front().second, command);
}

void TestServerReloader::missingConfigFindsNothing()
{
    QTemporaryDir dir;
    FakeServerWindows windows;
    windows.add({0, L"TFrmMain", L" [无限版]", {}});
    const ServerReloader reloader(dir.path());
    QCOMPARE(reloader.config().gameName, QString());
    QVERIFY(!reloader.reload(TableId::Items, windows).posted);
    QVERIFY(windows.posted.empty());
    QVERIFY2(reloader.notFoundNotice().startsWith(
                 QStringLiteral("暂不支持加载该类型引擎，请手动加载\r\n未找到服务端配置文件：")),
        qPrintable(reloader.notFoundNotice()));
}

QTEST_APPLESS_MAIN(TestServerReloader)
#include "tst_serverreloader.moc"
