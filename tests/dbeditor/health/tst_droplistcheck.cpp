// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "gbkbytes.h"
#include "health/droplistcheck.h"
#include "health/droplistline.h"
#include "health/healthkinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tables the drop lists are held against. Item names keep their case, monster names are stored
// in lower case, so "BOSS.txt" finds "boss" while "sword" misses "Sword". The one skill must stay
// out of the items, or the skill hint could not be reached. 铁剑, 不存在 and 幽灵 are absent on purpose:
// adding them here would silence findings that the rows below expect.
DropListCheck::Names names()
{
    DropListCheck::Names names;
    names.items = QSet<QString> {QStringLiteral("木剑"), QStringLiteral("至尊靴"),
        QStringLiteral("圣战戒指"), QStringLiteral("金创药(小量)"), QStringLiteral("Sword")};
    names.foldedMonsters
        = QSet<QString> {QStringLiteral("鸡"), QStringLiteral("鹿"), QStringLiteral("boss")};
    names.skills = {QStringLiteral("基本剑术")};
    return names;
}

// Default for check(): a case that names no kinds sees findings of every kind, so an unexpected
// extra one fails the comparison.
QSet<QString> allKinds()
{
    const QStringList kinds = HealthKinds::all();
    return QSet<QString>(kinds.cbegin(), kinds.cend());
}

/// The place of each finding and what it is about: "kind|file|line|field|value".
QStringList places(const QList<HealthFinding> &findings)
{
    QStringList out;
    // The message is left out here and tested apart. An empty field leaves two bars side by side,
    // and position 0 marks a finding about the whole file, such as an unknown monster.
    for (const HealthFinding &f : findings)
        out << QStringList {f.kind, f.place, QString::number(f.position), f.field, f.value}.join(
            u'|');
    return out;
}

// Builds a fresh checker and an empty result list for each call, so no data row can see findings
// of the row before it.
QList<HealthFinding> check(
    const QString &file, const QByteArray &bytes, const QSet<QString> &kinds = allKinds())
{
    DropListCheck checker(names(), kinds);
    QList<HealthFinding> out;
    checker.checkFile(file, bytes, out);
    return out;
}

} // namespace

// Checks one drop list at a time against the small tables of names(). Qt Test runs a slot once for
// each row that the slot's _data partner fills in. lines() and notGbk() pass raw bytes through
// check() and compare the whole flattened result in order; problems() goes straight to the line
// parser, and hints() looks at the end of the message. The slots share no state, so they can run
// alone or in another order.
class TestDropListCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
    void problems_data();
    void problems();
    void hints_data();
    void hints();
    void notGbk_data();
    void notGbk();
    void kindsLimitTheReport();
    void tablesNotGivenAreNotCheckedAgainst();
    void filesOfTheFolder();
};

// The expected lists are complete: a line that is not named there has to pass. The first row
// therefore also shows that lines starting with ";" and lines of blanks or tabs are skipped, that
// blanks before the chance do no harm, and that a last line without a line end is still read.
void TestDropListCheck::lines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The shapes the sample servers' lists use: gold with its amount after two blanks, a tab
    // after the chance, LF or CR LF line ends.
    QTest::newRow("real lines")
        << "鸡.txt"
        << "1/3 金币  1800\r\n1/15 金创药(小量)\n1/1\t木剑\r\n;1/2 不存在 注释\n\n \t \n  1/10 木剑"
        << QStringList();
    // The name is followed by a third part, 10元宝, so the line is malformed as a whole. It gives
    // one drop-line finding, with no second one for the unknown name 至尊靴1/1, and its good
    // neighbours stay unreported.
    QTest::newRow("merged line") << "鸡.txt"
                                 << "1/10 木剑\r\n1/1000 至尊靴1/1 10元宝\r\n1/10 木剑\r\n"
                                 << QStringList {"drop-line|鸡.txt|2||1/1000 至尊靴1/1 10元宝"};
    // Only two parts here, so the shape is fine. The name is looked up as it stands, with its
    // "/1", and that lookup fails.
    QTest::newRow("stray /1") << "鸡.txt"
                              << "1/50 圣战戒指/1\n"
                              << QStringList {"drop-unknown-item|鸡.txt|1|item|圣战戒指/1"};
    QTest::newRow("skill name") << "鹿.txt"
                                << "1/2 木剑\n1/100 基本剑术\n"
                                << QStringList {"drop-unknown-item|鹿.txt|2|item|基本剑术"};
    // The monster is the file name without ".txt". The finding belongs to no line, hence position
    // 0.
    QTest::newRow("unknown monster") << "幽灵.txt"
                                     << "1/10 木剑\n"
                                     << QStringList {"drop-unknown-monster|幽灵.txt|0||幽灵"};
    QTest::newRow("monster found without case") << "BOSS.txt"
                                                << "1/10 木剑\n"
                                                << QStringList();
    // The numerator must be exactly "1", so "2" and "01" both fail, and the denominator a number
    // above zero. These lines still have a chance part and a known item, which makes them
    // drop-chance and not drop-line.
    QTest::newRow("bad chances")
        << "鸡.txt"
        << "1/0 木剑\n2/10 木剑\n1/x 木剑\n1/ 木剑\n/10 木剑\n01/10 木剑\n1/10 木剑"
        << QStringList {"drop-chance|鸡.txt|1|chance|1/0", "drop-chance|鸡.txt|2|chance|2/10",
               "drop-chance|鸡.txt|3|chance|1/x", "drop-chance|鸡.txt|4|chance|1/",
               "drop-chance|鸡.txt|5|chance|/10", "drop-chance|鸡.txt|6|chance|01/10"};
    // A bad chance does not end the work on the line: the item is looked up too, and its finding
    // comes second.
    QTest::newRow("bad chance and unknown item")
        << "鸡.txt"
        << "2/10 铁剑"
        << QStringList {"drop-chance|鸡.txt|1|chance|2/10", "drop-unknown-item|鸡.txt|1|item|铁剑"};
    QTest::newRow("no chance first")
        << "鸡.txt"
        << "木剑 1/10\n1/10\n"
        << QStringList {"drop-line|鸡.txt|1||木剑 1/10", "drop-line|鸡.txt|2||1/10"};
    // 金币 is not among the items of names(), yet the last line passes: gold is never looked up as
    // an item. It needs one positive amount and nothing after it.
    QTest::newRow("gold without a good amount")
        << "鸡.txt"
        << "1/3 金币\n1/3 金币 很多\n1/3 金币 0\n1/3 金币 100 200\n1/3 金币 100"
        << QStringList {"drop-line|鸡.txt|1||1/3 金币", "drop-line|鸡.txt|2||1/3 金币 很多",
               "drop-line|鸡.txt|3||1/3 金币 0", "drop-line|鸡.txt|4||1/3 金币 100 200"};
    QTest::newRow("amount after an item") << "鸡.txt"
                                          << "1/10 木剑 5\n"
                                          << QStringList {"drop-line|鸡.txt|1||1/10 木剑 5"};
    // The server splits at blanks and tabs only: a full-width space is part of the name.
    QTest::newRow("full-width space") << "鸡.txt"
                                      << "1/10\u3000木剑\n"
                                      << QStringList {"drop-line|鸡.txt|1||1/10\u3000木剑"};
    // Unlike monsters, items are matched with their case. The blank after 木剑 on the second line is
    // not part of the name.
    QTest::newRow("names compare exactly") << "鸡.txt"
                                           << "1/10 sword\n1/10 木剑 \n"
                                           << QStringList {"drop-unknown-item|鸡.txt|1|item|sword"};
    QTest::newRow("CR line ends") << "鸡.txt"
                                  << "1/10 木剑\r1/10 铁剑\r"
                                  << QStringList {"drop-unknown-item|鸡.txt|2|item|铁剑"};
}

void TestDropListCheck::lines()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QList<HealthFinding> found = check(file, gbk(text));
    QCOMPARE(places(found), expected);
    // places() drops the message, so an empty one would go unnoticed without this loop.
    for (const HealthFinding &finding : found)
        QVERIFY2(!finding.message.isEmpty(), qPrintable(finding.line()));
}

void TestDropListCheck::problems_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem");
    QTest::newRow("merged") << "1/1000 至尊靴1/1 10元宝"
                            << "这一行像是两条爆率连在了一起，服务端读不出其中的物品";
    // Without the look for a second chance this would read as a surplus part after the gold
    // amount. The merged-line text takes precedence because it names the real cause.
    QTest::newRow("merged gold") << "1/3 金币 100 1/10 木剑"
                                 << "这一行像是两条爆率连在了一起，服务端读不出其中的物品";
    // A chance that comes later in the line does not make it a merged line: what counts first is
    // that the line does not begin with one.
    QTest::newRow("no chance") << "木剑 1/10"
                               << "这一行没有以几率“1/N”开头";
    QTest::newRow("no item") << "1/10"
                             << "几率后没有物品名";
    QTest::newRow("gold alone") << "1/3 金币"
                                << "金币后没有数量";
    QTest::newRow("gold zero") << "1/3 金币 0"
                               << "金币数量“0”不是正整数";
    QTest::newRow("after gold") << "1/3 金币 100 200"
                                << "金币数量后多出了“200”";
    // Two parts are left over after the item, but the text quotes just the first, "5".
    QTest::newRow("after item") << "1/10 木剑 5 6"
                                << "物品名后多出了“5”，只有金币带数量";
}

// Uses the parser alone, with no bytes, tables or kinds, so a failure here lies in how the line is
// split and not in the lookups.
void TestDropListCheck::problems()
{
    QFETCH(QString, line);
    QFETCH(QString, problem);
    const DropListLine parsed = DropListLine::parse(line);
    QCOMPARE(parsed.shape, DropListLine::Shape::Malformed);
    QCOMPARE(parsed.problem, problem);
}

void TestDropListCheck::hints_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("hint");
    QTest::newRow("stray /1") << "1/50 圣战戒指/1"
                              << "去掉末尾的“/1”就是物品“圣战戒指”";
    // The whole "1/1" has to go. Cutting just "/1" would leave 至尊靴1, which is no item.
    QTest::newRow("next chance") << "1/1000 至尊靴1/1"
                                 << "去掉末尾的“1/1”就是物品“至尊靴”";
    QTest::newRow("skill") << "1/100 基本剑术"
                           << "“基本剑术”是技能的名称，不是物品";
    // The hint gives the name as the table spells it, so the reader can copy it into the list.
    QTest::newRow("case") << "1/10 SWORD"
                          << "物品表中有“Sword”，只是大小写不同";
    QTest::newRow("none") << "1/10 铁剑"
                          << "";
}

// A message is a fixed opening that quotes the name, then, if there is a hint, a full-width
// semicolon and the hint. A row with an empty hint thus demands that no semicolon appears.
void TestDropListCheck::hints()
{
    QFETCH(QString, line);
    QFETCH(QString, hint);
    const QList<HealthFinding> found = check(QStringLiteral("鸡.txt"), gbk(line));
    // Has to come before found[0] is read: a failed QCOMPARE leaves the function, so an empty list
    // is never indexed.
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].kind, QStringLiteral("drop-unknown-item"));
    const QString message = found[0].message;
    QVERIFY2(message.startsWith(QStringLiteral("物品表中没有“%1”").arg(found[0].value)),
        qPrintable(message));
    if (hint.isEmpty())
        QVERIFY2(!message.contains(u'；'), qPrintable(message));
    else
        QVERIFY2(message.endsWith(u'；' + hint), qPrintable(message));
}

void TestDropListCheck::notGbk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // A lead byte without its second byte is no GBK; the lines after it are not checked,
    // although one names an item that does not exist.
    QTest::newRow("broken pair") << gbk(QStringLiteral("1/10 木剑\r\n1/10 ")) + "\x81\r\n"
            + gbk(QStringLiteral("1/2 不存在\r\n"))
                                 << QStringList {"drop-not-gbk|鸡.txt|2||1/10 \uFFFD"};
    QTest::newRow("lone 0xFF") << QByteArray("1/10 \xFF\n")
                               << QStringList {"drop-not-gbk|鸡.txt|1||1/10 \uFFFD"};
    QTest::newRow("saved as UTF-8") << QStringLiteral("; list\n1/10 木剑\n1/2 不存在\n").toUtf8()
                                    << QStringList {"drop-not-gbk|鸡.txt|2||1/10 木剑"};
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF") + QStringLiteral("1/10 木剑\n").toUtf8()
        << QStringList {"drop-not-gbk|鸡.txt|1||1/10 木剑"};
    // ASCII bytes mean the same in GBK, so such a file must not be taken for UTF-8.
    QTest::newRow("ASCII only") << QByteArray("1/10 Sword\n") << QStringList();
}

void TestDropListCheck::notGbk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QCOMPARE(places(check(QStringLiteral("鸡.txt"), bytes)), expected);
}

void TestDropListCheck::kindsLimitTheReport()
{
    // With the file name 幽灵 these two lines hold four faults: an unknown monster, a bad chance, an
    // unknown item and a line without a chance. Each call below may show only the kinds it asks
    // for.
    const QByteArray bytes = gbk(QStringLiteral("2/10 铁剑\n木剑\n"));
    QCOMPARE(places(check(QStringLiteral("幽灵.txt"), bytes, {QStringLiteral("drop-chance")})),
        QStringList {"drop-chance|幽灵.txt|1|chance|2/10"});
    QCOMPARE(places(check(QStringLiteral("幽灵.txt"), bytes,
                 {QStringLiteral("drop-unknown-monster"), QStringLiteral("drop-line")})),
        (QStringList {"drop-unknown-monster|幽灵.txt|0||幽灵", "drop-line|幽灵.txt|2||木剑"}));
}

// A default Names carries no item or monster table. That must switch those lookups off, not make
// every name unknown: 幽灵 and 铁剑 pass, while the chance 1/0, which needs no table, is still
// reported.
void TestDropListCheck::tablesNotGivenAreNotCheckedAgainst()
{
    DropListCheck::Names none;
    DropListCheck checker(none, allKinds());
    QList<HealthFinding> out;
    checker.checkFile(
        QStringLiteral("幽灵.txt"), gbk(QStringLiteral("1/10 铁剑\n1/0 木剑\n")), out);
    QCOMPARE(places(out), QStringList {"drop-chance|幽灵.txt|2|chance|1/0"});
}

void TestDropListCheck::filesOfTheFolder()
{
    QTemporaryDir dir;
    // Created out of order to show that the result is sorted. The ending counts in either case,
    // but it must be the last one, and ".txt" with no name before it is left out.
    for (const char *name : {"b.txt", "A.TXT", "鸡.txt", "c.txt.bak", "d", ".txt"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder with a fitting name must not be listed as a drop list.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("e.txt")));
    QCOMPARE(DropListCheck::files(dir.path()),
        (QStringList {QStringLiteral("A.TXT"), QStringLiteral("b.txt"), QStringLiteral("鸡.txt")}));
}

QTEST_APPLESS_MAIN(TestDropListCheck)
#include "tst_droplistcheck.moc"
