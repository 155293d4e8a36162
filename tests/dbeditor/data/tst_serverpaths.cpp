// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/serverpaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how a configured folder is turned into the database folder or the server's root, and how
// a path is matched to what exists on disk. The first two are tested on text alone, with Windows
// and Linux spellings giving forward slashes. The last needs real files, so it builds a small tree
// in a temporary folder.
class TestServerPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void databaseDirectory_data();
    void databaseDirectory();
    void serverRoot_data();
    void serverRoot();
    void findExisting();
};

void TestServerPaths::databaseDirectory_data()
{
    QTest::addColumn<QString>("serverDir");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server") << "D:\\MirServer"
                            << "D:/MirServer/Mud2/DB/";
    QTest::newRow("mud2") << "D:\\MirServer\\Mud2"
                          << "D:/MirServer/Mud2/DB/";
    // The folder already ends in Mud2/DB, so nothing but the final slash is added.
    QTest::newRow("db") << "D:\\MirServer\\Mud2\\DB"
                        << "D:/MirServer/Mud2/DB/";
    QTest::newRow("slashes") << "/srv/gee/Mud2"
                             << "/srv/gee/Mud2/DB/";
    // Letter case counts here: mud2/db is not taken for Mud2/DB, so the whole tail is appended.
    // serverRoot differs and strips the lower-case form too.
    QTest::newRow("lower case is not the folder") << "d:\\mirserver\\mud2\\db"
                                                  << "d:/mirserver/mud2/db/Mud2/DB/";
}

void TestServerPaths::databaseDirectory()
{
    QFETCH(QString, serverDir);
    QFETCH(QString, expected);
    QCOMPARE(ServerPaths::databaseDirectory(serverDir), expected);
}

void TestServerPaths::serverRoot_data()
{
    QTest::addColumn<QString>("serverDir");
    QTest::addColumn<QString>("root");
    QTest::newRow("server") << "D:\\MirServer"
                            << "D:/MirServer";
    QTest::newRow("db folder") << "D:\\MirServer\\Mud2\\DB"
                               << "D:/MirServer";
    QTest::newRow("db folder with separator") << "D:\\MirServer\\Mud2\\DB\\"
                                              << "D:/MirServer";
    QTest::newRow("mud2") << "D:\\MirServer\\Mud2"
                          << "D:/MirServer";
    QTest::newRow("two levels deep") << "E:\\Game\\MirServer"
                                     << "E:/Game/MirServer";
    // The slash stays on a bare drive, since D: without it would not name the drive's root.
    QTest::newRow("drive") << "D:\\"
                           << "D:/";
    QTest::newRow("linux") << "/srv/gee/mud2/db"
                           << "/srv/gee";
    // DB is stripped only when it lies inside mud2; alone it may be the server folder itself.
    QTest::newRow("db alone is not mud2") << "/srv/gee/DB"
                                          << "/srv/gee/DB";
    // The whole folder name has to match, not just its ending.
    QTest::newRow("name ending in mud2") << "/srv/OldMud2"
                                         << "/srv/OldMud2";
}

void TestServerPaths::serverRoot()
{
    QFETCH(QString, serverDir);
    QFETCH(QString, root);
    QCOMPARE(ServerPaths::serverRoot(serverDir), root);
}

void TestServerPaths::findExisting()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("mud2/db")));
    QFile file(dir.path() + QStringLiteral("/mud2/db/stditems.db"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QString base = dir.path();
    // The result carries the spelling found on disk, for the folders as well as the file.
    QCOMPARE(ServerPaths::findExisting(base + QStringLiteral("/Mud2/DB/StdItems.DB")),
        base + QStringLiteral("/mud2/db/stditems.db"));
    // Backslashes are accepted, and the trailing separator is kept as a slash.
    QCOMPARE(ServerPaths::findExisting(base + QStringLiteral("\\Mud2\\DB\\")),
        base + QStringLiteral("/mud2/db/"));
    // The folders exist in lower case but the file does not, so the path comes back wholly as
    // asked, without a half-corrected spelling.
    QCOMPARE(ServerPaths::findExisting(base + QStringLiteral("/Mud2/DB/Magic.DB")),
        base + QStringLiteral("/Mud2/DB/Magic.DB"));
}

QTEST_APPLESS_MAIN(TestServerPaths)
#include "tst_serverpaths.moc"
