// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverwindows/serverreload.h"

#include "fakeserverwindows.h"

#include <QTest>

using namespace ServerReload;
using Window = FakeServerWindows::Window;

namespace {
const GameConf testServer {L"测试服", L"D:\\MirServer\\"};
// The same folder without the trailing backslash; serverExecutable appends \Mir200\M2Server.exe to
// it, which gives thisServer.
const std::wstring root = L"D:\\MirServer";
// Must stay equal to serverExecutable(root), or the lookup rows that expect a choice by executable
// fail.
const std::wstring thisServer = L"D:\\MirServer\\Mir200\\M2Server.exe";
const std::wstring otherServer = L"E:\\Copy\\Mir200\\M2Server.exe";
const std::wstring geeTitle = L"测试服 [无限版]";
const std::wstring gomTitle = L"测试服 [商业版]";

// Converts to QString so that a failed QCOMPARE prints readable text instead of an unprintable
// wide string.
QString q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}
} // namespace

// Lets QList<Window> be stored as a test data column and fetched again by lookup().
Q_DECLARE_METATYPE(FakeServerWindows::Window)

class TestServerReload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titles();
    void commands();
    void samePath_data();
    void samePath();
    void lookup_data();
    void lookup();
    void refusedPostTriesGom();
};

void TestServerReload::titles()
{
    QCOMPARE(q(consoleTitle(Variant::Gee, testServer)), "GeeM2引擎控制台-测试服 [D:\\MirServer\\]");
    QCOMPARE(q(serverTitle(Variant::Gee, testServer)), "测试服 [无限版]");
    QCOMPARE(
        q(consoleTitle(Variant::Gom, testServer)), "GameOfMir引擎控制台 [测试服 D:\\MirServer\\]");
    QCOMPARE(q(serverTitle(Variant::Gom, testServer)), "测试服 [商业版]");
    QCOMPARE(q(serverExecutable(root)), "D:\\MirServer\\Mir200\\M2Server.exe");
}

// The command numbers do not follow the page order: 0, 1, 2 give 4, 6, 5. A page outside that
// range gives 0.
void TestServerReload::commands()
{
    QCOMPARE(reloadCommand(0), 4u);
    QCOMPARE(reloadCommand(1), 6u);
    QCOMPARE(reloadCommand(2), 5u);
    QCOMPARE(reloadCommand(3), 0u);
}

void TestServerReload::samePath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("equal") << "D:\\MirServer\\Mir200\\M2Server.exe"
                           << "D:\\MirServer\\Mir200\\M2Server.exe" << true;
    QTest::newRow("case") << "D:\\MirServer\\Mir200\\M2Server.exe"
                          << "d:\\MIRSERVER\\mir200\\m2server.EXE" << true;
    QTest::newRow("separators") << "D:/MirServer/Mir200/M2Server.exe"
                                << "D:\\MirServer\\\\Mir200\\M2Server.exe" << true;
    QTest::newRow("drive root") << "D:/\\Mir200\\M2Server.exe"
                                << "D:\\Mir200\\M2Server.exe" << true;
    QTest::newRow("other folder") << "D:\\MirServer2\\Mir200\\M2Server.exe"
                                  << "D:\\MirServer\\Mir200\\M2Server.exe" << false;
    QTest::newRow("empty") << ""
                           << "D:\\MirServer\\Mir200\\M2Server.exe" << false;
}

void TestServerReload::samePath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // The qualification is needed: inside this class the plain name finds the test method, not the
    // function under test.
    QTEST(ServerReload::samePath(a.toStdWString(), b.toStdWString()), "same");
}

void TestServerReload::lookup_data()
{
    QTest::addColumn<QList<Window>>("windows");
    QTest::addColumn<QString>("gameName");
    QTest::addColumn<int>("page");
    // The window (its place in the list, from 1) that must receive, 0 for none.
    QTest::addColumn<int>("receiver");
    QTest::addColumn<bool>("gom");
    QTest::addColumn<bool>("byExecutable");

    const QString name = QStringLiteral("测试服");
    const Window console {0, L"TFrmConsole", consoleTitle(Variant::Gee, testServer), {}};
    const Window geeTop {0, L"TFrmMain", geeTitle, thisServer};
    const Window gomTop {0, L"TFrmMain", gomTitle, thisServer};

    QTest::newRow("inside the console, items")
        << QList<Window> {console, {1, L"TFrmMain", geeTitle, thisServer}} << name << 0 << 2
        << false << true;
    QTest::newRow("top-level, monsters")
        << QList<Window> {geeTop} << name << 1 << 1 << false << true;
    QTest::newRow("GOM alone, skills") << QList<Window> {gomTop} << name << 2 << 1 << true << true;
    QTest::newRow("GEE before GOM")
        << QList<Window> {gomTop, geeTop} << name << 0 << 2 << false << true;
    QTest::newRow("case ignored") << QList<Window> {{0, L"TFrmMain", L"ABC [无限版]", {}}} << "abc"
                                  << 0 << 1 << false << false;
    QTest::newRow("this server's executable first")
        << QList<Window> {geeTop, {0, L"TFrmMain", geeTitle, otherServer}} << name << 0 << 1
        << false << true;
    QTest::newRow("this server's executable last")
        << QList<Window> {{0, L"TFrmMain", geeTitle, otherServer}, geeTop} << name << 0 << 2
        << false << true;
    QTest::newRow("no executable matches: the last")
        << QList<Window> {{0, L"TFrmMain", geeTitle, otherServer}, {0, L"TFrmMain", geeTitle, {}}}
        << name << 0 << 2 << false << false;
    QTest::newRow("other class ignored") << QList<Window> {{0, L"TFrmOther", geeTitle, thisServer}}
                                         << name << 0 << 0 << false << false;
    QTest::newRow("beside the console: the top-level window")
        << QList<Window> {console, geeTop} << name << 0 << 2 << false << false;
    QTest::newRow("empty game name")
        << QList<Window> {{0, L"TFrmMain", L" [无限版]", {}}, {0, L"TFrmMain", L" [商业版]", {}}}
        << "" << 0 << 0 << false << false;
    QTest::newRow("blank game name")
        << QList<Window> {{0, L"TFrmMain", L"  [无限版]", {}}} << "  " << 0 << 0 << false << false;
    QTest::newRow("no server") << QList<Window> {} << name << 0 << 0 << false << false;
}

void TestServerReload::lookup()
{
    QFETCH(QList<Window>, windows);
    QFETCH(QString, gameName);
    QFETCH(int, page);
    QFETCH(int, receiver);
    QFETCH(bool, gom);
    QFETCH(bool, byExecutable);

    FakeServerWindows fake;
    for (const Window &window : windows)
        fake.add(window);
    const Outcome outcome = reload(
        fake, reloadCommand(page), {gameName.toStdWString(), testServer.gameDirectory}, root);
    QCOMPARE(outcome.posted, receiver != 0);
    if (receiver == 0) {
        QVERIFY(fake.posted.empty());
        return;
    }
    QCOMPARE(fake.posted.size(), std::size_t(1));
    QCOMPARE(fake.posted.front().first, ServerWindows::Handle(receiver));
    QCOMPARE(fake.posted.front().second, reloadCommand(page));
    QCOMPARE(outcome.window, ServerWindows::Handle(receiver));
    QCOMPARE(outcome.variant, gom ? Variant::Gom : Variant::Gee);
    QCOMPARE(outcome.byExecutable, byExecutable);
}

void TestServerReload::refusedPostTriesGom()
{
    // A GEE window that is gone by the time of the post is not a reload.
    FakeServerWindows fake;
    Window gone {0, L"TFrmMain", geeTitle, thisServer};
    gone.acceptsPosts = false;
    fake.add(gone);
    const ServerWindows::Handle gom = fake.add({0, L"TFrmMain", gomTitle, thisServer});
    const Outcome outcome = reload(fake, 4, testServer, root);
    QVERIFY(outcome.posted);
    QCOMPARE(outcome.variant, Variant::Gom);
    QCOMPARE(fake.posted.size(), std::size_t(1));
    QCOMPARE(fake.posted.front().first, gom);
}

QTEST_APPLESS_MAIN(TestServerReload)
#include "tst_serverreload.moc"
