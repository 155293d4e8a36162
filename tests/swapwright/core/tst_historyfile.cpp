// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "core/historyfile.h"
#include "common/inifile.h"
#include "writefailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << prefix + QString::number(i);
    return out;
}

} // namespace

class TestHistoryFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void defaultPathFollowsEnvironment();
    void saveNewTextGoesFirst_data();
    void saveNewTextGoesFirst();
    void knownTextWritesNothing();
    void loadSkipsEmptyValues();
    void textIsGbkOnDisk();
    void aboutSectionKeepsHistories();
    void keysWithoutRegardToCase();
    void unreadableFileReadsEmpty();
    void failedWriteKeepsTheFile_data();
    void failedWriteKeepsTheFile();
    void sectionsInTableOrder();

private:
    QString iniPath() const { return m_dir->path() + QStringLiteral("/Quenlo.ini"); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHistoryFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHistoryFile::defaultPathFollowsEnvironment()
{
    qputenv("SWAPWRIGHT_INI", iniPath().toLocal8Bit());
    QCOMPARE(HistoryFile::defaultPath(), iniPath());
    QCOMPARE(HistoryFile().path(), iniPath());
    qunsetenv("SWAPWRIGHT_INI");
#ifndef Q_OS_WIN
    QVERIFY(HistoryFile::defaultPath().endsWith(QStringLiteral("/Swapwright/Quenlo.ini")));
#endif
}

void TestHistoryFile::saveNewTextGoesFirst_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty list") << QStringList {} << "new" << QStringList {"new"};
    QTest::newRow("short list") << QStringList {"b", "c"} << "a" << QStringList {"a", "b", "c"};
    QTest::newRow("full list drops the eighth")
        << numbered("e", 8) << "new" << (QStringList {"new"} + numbered("e", 7));
    QTest::newRow("case differs is new")
        << QStringList {"abc"} << "ABC" << QStringList {"ABC", "abc"};
}

void TestHistoryFile::saveNewTextGoesFirst()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    const HistoryFile history(iniPath());
    // Seed the file with the entries, oldest saved first so the list reads as given.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        history.save(
            QStringLiteral("FindContent"), *it, history.load(QStringLiteral("FindContent")));
    QCOMPARE(history.load(QStringLiteral("FindContent")), entries);

    history.save(QStringLiteral("FindContent"), typed, entries);
    QCOMPARE(history.load(QStringLiteral("FindContent")), expected);
    QVERIFY(history.load(QStringLiteral("ReplaceContent")).isEmpty());
}

void TestHistoryFile::knownTextWritesNothing()
{
    const HistoryFile history(iniPath());
    history.save(QStringLiteral("FindPath"), QStringLiteral("b"), {});
    history.save(QStringLiteral("FindPath"), QStringLiteral("a"), {QStringLiteral("b")});
    const QByteArray before = readAll(iniPath());
    // Typed text already in the list (even not first): the list is not reordered.
    history.save(QStringLiteral("FindPath"), QStringLiteral("b"),
        {QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(readAll(iniPath()), before);
    QCOMPARE(history.load(QStringLiteral("FindPath")), (QStringList {"a", "b"}));
}

void TestHistoryFile::loadSkipsEmptyValues()
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[ReplacePath]\r\nReplacePath1=\r\nReplacePath2=/two\r\nReplacePath3=\r\n"
               "ReplacePath9=/nine\r\nReplacePath8=/eight\r\n");
    file.close();
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("ReplacePath")),
        (QStringList {"/two", "/eight"}));

    // Saving an empty typed text writes an empty key 1, which loading then skips.
    HistoryFile(iniPath()).save(QStringLiteral("ReplacePath"), QString(),
        {QStringLiteral("/two"), QStringLiteral("/eight")});
    QCOMPARE(HistoryFile(iniPath()).load(QStringLiteral("ReplacePath")),
        (QStringList {"/two", "/eight"}));
}

void TestHistoryFile::textIsGbkOnDisk()
{
    const HistoryFile history(iniPath());
    history.save(QStringLiteral("FindFindContent"), QStringLiteral("屠龙刀"), {});
    const QByteArray bytes = readAll(iniPath());
    QVERIFY(bytes.contains("FindFindContent1=" + *Gbk::encode(u"屠龙刀") + "\r\n"));
    QVERIFY(!bytes.contains(QStringLiteral("屠龙刀").toUtf8()));
    QCOMPARE(history.load(QStringLiteral("FindFindContent")), QStringList {"屠龙刀"});

    // A character without a GBK form is written as "?", the rest stays.
    history.save(QStringLiteral("FindFindContent"), QStringLiteral("刀😀"), {});
    QCOMPARE(history.load(QStringLiteral("FindFindContent")).first(), QStringLiteral("刀?"));
}

void TestHistoryFile::aboutSectionKeepsHistories()
{
    const HistoryFile history(iniPath());
    history.save(QStringLiteral("RestorePath"), QStringLiteral("/srv"), {});
    history.writeAbout();
    history.writeAbout();
    IniFile ini(iniPath());
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Software")),
        QStringLiteral("Swapwright"));
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Version")),
        QStringLiteral("v2.5 ( 20050706 )"));
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("Author")), HistoryFile::author());
    QCOMPARE(
        ini.value(QStringLiteral("Quenlo"), QStringLiteral("Website")), HistoryFile::website());
    QCOMPARE(ini.value(QStringLiteral("Quenlo"), QStringLiteral("E-Mail")), HistoryFile::email());
    QCOMPARE(history.load(QStringLiteral("RestorePath")), QStringList {"/srv"});
    QCOMPARE(readAll(iniPath()).count("[Quenlo]"), 1);
}

void TestHistoryFile::keysWithoutRegardToCase()
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("; kept\r\n[findcontent]\r\n findcontent1 = x\r\nother=1\r\n");
    file.close();
    const HistoryFile history(iniPath());
    QCOMPARE(history.load(QStringLiteral("FindContent")), QStringList {" x"});
    history.save(QStringLiteral("FindContent"), QStringLiteral("y"), {QStringLiteral(" x")});
    QCOMPARE(history.load(QStringLiteral("FindContent")), (QStringList {"y", " x"}));
    const QByteArray bytes = readAll(iniPath());
    QVERIFY(bytes.startsWith("; kept\r\n[findcontent]\r\n"));
    QVERIFY(bytes.contains("other=1\r\n"));
    QCOMPARE(bytes.count("[findcontent]"), 1);
    QVERIFY(!bytes.contains("[FindContent]"));
}

void TestHistoryFile::unreadableFileReadsEmpty()
{
    // A folder where the file should be: reading gives nothing, writing fails quietly.
    const QString blocked = m_dir->path() + QStringLiteral("/blocked");
    QVERIFY(QDir().mkpath(blocked));
    const HistoryFile history(blocked);
    QVERIFY(history.load(QStringLiteral("FindPath")).isEmpty());
    history.save(QStringLiteral("FindPath"), QStringLiteral("x"), {});
    history.writeAbout();
    QVERIFY(history.load(QStringLiteral("FindPath")).isEmpty());
}

void TestHistoryFile::failedWriteKeepsTheFile_data()
{
    InjectedWriteFailure::addRows();
}

void TestHistoryFile::failedWriteKeepsTheFile()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    const HistoryFile history(iniPath());
    history.save(QStringLiteral("FindPath"), QStringLiteral("/旧"), {});
    const QByteArray before = readAll(iniPath());
    {
        const InjectedWriteFailure injected(failure);
        IniFile ini(iniPath());
        QVERIFY(ini.load());
        ini.setValue(
            QStringLiteral("FindPath"), QStringLiteral("FindPath1"), QStringLiteral("/新"));
        QString error;
        QVERIFY(!ini.save(&error));
        QCOMPARE(error, InjectedWriteFailure::systemText(failure));
        // The histories ignore a failed write, and lose nothing by it.
        history.save(QStringLiteral("FindPath"), QStringLiteral("/新"), {QStringLiteral("/旧")});
        history.writeAbout();
        QVERIFY(injected.failures() >= 3);
    }
    QCOMPARE(readAll(iniPath()), before);
    QCOMPARE(history.load(QStringLiteral("FindPath")), QStringList {QStringLiteral("/旧")});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("Quenlo.ini")});
}

void TestHistoryFile::sectionsInTableOrder()
{
    QCOMPARE(HistoryFile::sections(),
        (QStringList {"ReplacePath", "FindContent", "ReplaceContent", "RestorePath", "FindPath",
            "FindFindContent"}));
}

QTEST_APPLESS_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
