// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/versionlist.h"

#include "common/gbkcodec.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
/// A server folder with, when `gameName` is set, a Config.ini (GBK) under the name `iniName`.
QString makeServer(const QTemporaryDir &dir, const QString &name, const QString &gameName = {},
    const QString &iniName = QStringLiteral("Config.ini"))
{
    // The folder is created before the ini is written into it, and the returned path is the same
    // string that the expected entries compare against.
    const QString path = dir.filePath(name);
    QDir().mkpath(path);
    // Only a null name skips the ini. An empty but non-null one would still write the file, with
    // nothing after GameName=.
    if (!gameName.isNull()) {
        QFile ini(path + u'/' + iniName);
        if (ini.open(QIODevice::WriteOnly))
            ini.write(
                *Gbk::encode(QStringLiteral("[Client]\r\nServerPort=1\r\n[gameconf]\r\nGameName=")
                    + gameName + QStringLiteral("\r\n")));
    }
    return path;
}

// Takes the paths in list order, so a comparison with the result checks the order of the entries
// too.
QStringList paths(const VersionList &list)
{
    QStringList out;
    for (const VersionList::Entry &entry : list.entries())
        out << entry.path;
    return out;
}
} // namespace

// The parsing tests work on plain strings through the static functions. The others build a list,
// save it with ADDXZ and read it back from a settings file in a temporary folder of their own, so
// no test sees the entries of another.
class TestVersionList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseStored_data();
    void parseStored();
    void storedFormRoundTrip_data();
    void storedFormRoundTrip();
    void loadPadsMissingNames();
    void samePath_data();
    void samePath();
    void add();
    void pickAndRemove();
};

void TestVersionList::parseStored_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("written by the dialog")
        << "D:\\MirServer,E:\\Gom," << QStringList {"D:\\MirServer", "E:\\Gom"};
    // The comma ends a value rather than separating two. The blank before b goes, the gap between
    // the two commas stays as an empty value, and the closing comma adds nothing: four values.
    QTest::newRow("old split rules") << "a, b,,c," << QStringList {"a", "b", "", "c"};
    QTest::newRow("first keeps its blanks") << "  a,b" << QStringList {"  a", "b"};
    QTest::newRow("last trimmed") << "a, b  " << QStringList {"a", "b"};
    QTest::newRow("empty") << "" << QStringList {};
    // Compare the row above: no text means no values, while a lone comma ends one empty value.
    QTest::newRow("one empty name") << "," << QStringList {""};
    QTest::newRow("quoted comma") << "\"D:\\Mir,Server\",E:\\Gom,"
                                  << QStringList {"D:\\Mir,Server", "E:\\Gom"};
    QTest::newRow("quoted quote") << "\"say \"\"hi\"\"\",x," << QStringList {"say \"hi\"", "x"};
    QTest::newRow("quoted blanks") << "a,\" b \"," << QStringList {"a", " b "};
    QTest::newRow("quoted last without comma") << "a,\"b,c\"" << QStringList {"a", "b,c"};
    // The opening quote has no closing partner, so it counts as an ordinary character and the text
    // still splits at the comma into two values.
    QTest::newRow("old value starting with a quote")
        << "\"abc,def," << QStringList {"\"abc", "def"};
}

void TestVersionList::parseStored()
{
    QFETCH(QString, text);
    QTEST(VersionList::parseStored(text), "values");
}

void TestVersionList::storedFormRoundTrip_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("stored");
    // A blank inside a value needs no quotes; only the cases below force them.
    QTest::newRow("plain, unquoted") << QStringList {"D:\\MirServer", "E:\\Game Servers\\Gom"}
                                     << "D:\\MirServer,E:\\Game Servers\\Gom,";
    QTest::newRow("comma") << QStringList {"D:\\a,b", "c"} << "\"D:\\a,b\",c,";
    // A quote in the value puts the whole value in quotes and doubles each inner one. The empty
    // second value leaves just its closing comma, hence the two commas at the end.
    QTest::newRow("quote") << QStringList {"传奇\"一\"", ""} << "\"传奇\"\"一\"\"\",,";
    // Without the quotes the leading blank would be lost on reading, since unquoted values after
    // the first are trimmed in front.
    QTest::newRow("blanks at the ends") << QStringList {"x", " y"} << "x,\" y\",";
    QTest::newRow("nothing") << QStringList {} << "";
}

void TestVersionList::storedFormRoundTrip()
{
    QFETCH(QStringList, values);
    QFETCH(QString, stored);
    // Both directions are checked against the same text, so a change to the writer or to the
    // reader alone shows up here.
    QCOMPARE(VersionList::storedForm(values), stored);
    QCOMPARE(VersionList::parseStored(stored), values);
}

void TestVersionList::loadPadsMissingNames()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    // Three paths against one name: the paths decide the number of entries, and B and C get an
    // empty name.
    store.writeText(Setting::versionListPaths, QStringLiteral("A,B,C,"));
    store.writeText(Setting::versionListNames, QStringLiteral("one,"));
    const VersionList list = VersionList::load(store);
    const QList<VersionList::Entry> expected = {{QStringLiteral("A"), QStringLiteral("one")},
        {QStringLiteral("B"), {}}, {QStringLiteral("C"), {}}};
    QCOMPARE(list.entries(), expected);

    // A path text of blanks only gives an empty list, although the stored names still hold "one".
    store.writeText(Setting::versionListPaths, QStringLiteral("   "));
    QCOMPARE(VersionList::load(store).size(), 0);
}

void TestVersionList::samePath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("separators") << "D:\\MirServer"
                                << "D:/MirServer/" << true;
    // One path being the beginning of the other is not enough to make them the same folder.
    QTest::newRow("other folder") << "D:\\MirServer"
                                  << "D:\\MirServer2" << false;
#ifdef Q_OS_WIN
    QTest::newRow("case, Windows") << "D:\\MirServer"
                                   << "d:\\mirserver" << true;
#else
    QTest::newRow("case, elsewhere") << "/srv/MirServer"
                                     << "/srv/mirserver" << false;
#endif
}

void TestVersionList::samePath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QTEST(VersionList::samePath(a, b), "same");
}

void TestVersionList::add()
{
    QTemporaryDir dir;
    const QString gee = makeServer(dir, QStringLiteral("gee"), QStringLiteral("GeeM2"));
    // The ini has another letter case here, and its name must be found all the same, also where
    // file names are case-sensitive.
    const QString gom = makeServer(
        dir, QStringLiteral("gom"), QStringLiteral("三峡传奇"), QStringLiteral("config.INI"));
    const QString bare = makeServer(dir, QStringLiteral("bare"));
    VersionList list;
    QCOMPARE(list.add(gee), VersionList::AddResult::Added);
    QCOMPARE(list.add(gom), VersionList::AddResult::Added);
    QCOMPARE(list.add(bare), VersionList::AddResult::Added);
    // Only the closing slash differs from the first entry, which must not make it a second one.
    QCOMPARE(list.add(gee + u'/'), VersionList::AddResult::Duplicate);
    // This folder is never created, so it is refused as Missing, like the null path after it;
    // neither leaves an entry.
    QCOMPARE(list.add(dir.filePath(QStringLiteral("none"))), VersionList::AddResult::Missing);
    QCOMPARE(list.add(QString()), VersionList::AddResult::Missing);
    const QList<VersionList::Entry> expected
        = {{gee, QStringLiteral("GeeM2")}, {gom, QStringLiteral("三峡传奇")}, {bare, QString()}};
    QCOMPARE(list.entries(), expected);

    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    list.ADDXZ(store);
    // The expected text is joined by hand, so it holds only while the temporary path needs no
    // quoting.
    QCOMPARE(store.readText(Setting::versionListPaths), gee + u',' + gom + u',' + bare + u',');
    // The folder without an ini still takes its place as an empty name; dropping it would shift
    // later names onto the wrong paths.
    QCOMPARE(store.readText(Setting::versionListNames), QStringLiteral("GeeM2,三峡传奇,,"));
    QCOMPARE(VersionList::load(store).entries(), expected);
}

void TestVersionList::pickAndRemove()
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    store.writeText(Setting::versionListPaths, QStringLiteral("p1,p2,p3,p4,p5,"));
    store.writeText(Setting::versionListNames, QStringLiteral("n1,n2,n3,n4,n5,"));
    VersionList list = VersionList::load(store);
    // The index counts from 0, so 2 is p3. Picking returns the entry and also moves it to the
    // front, while the others keep their order.
    const VersionList::Entry picked = list.pick(2);
    QCOMPARE(picked.path, QStringLiteral("p3"));
    QCOMPARE(picked.name, QStringLiteral("n3"));
    list.ADDXZ(store);
    QCOMPARE(store.readText(Setting::versionListPaths), QStringLiteral("p3,p1,p2,p4,p5,"));
    QCOMPARE(store.readText(Setting::versionListNames), QStringLiteral("n3,n1,n2,n4,n5,"));

    // The list is now p3, p1, p2, p4, p5. Index 3 drops p4, then index 1 drops p1; the higher
    // index goes first, so the lower one still means the same entry.
    list.remove(3);
    list.remove(1);
    list.ADDXZ(store);
    QCOMPARE(paths(VersionList::load(store)), (QStringList {"p3", "p2", "p5"}));
    QCOMPARE(store.readText(Setting::versionListNames), QStringLiteral("n3,n2,n5,"));
}

// No application object is created, as nothing in these tests needs widgets or an event loop.
QTEST_APPLESS_MAIN(TestVersionList)
#include "tst_versionlist.moc"
