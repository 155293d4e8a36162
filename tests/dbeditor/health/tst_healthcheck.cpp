// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "filebytes.h"
#include "health/healthcheck.h"
#include "health/healthkinds.h"
#include "shell/textresources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rows = QList<QList<QVariant>>;

// Stands in for a real table. The reader keeps its own copy of the rows, so the table may outlive
// the list it was made from, and it counts keys from 0 anew on each read. It ignores the list of
// wanted columns and hands over whole rows, so the values of a row must be in the order of the
// fields.
HealthTable memoryTable(const QString &name, const QList<Field> &fields, const Rows &rows)
{
    HealthTable table;
    table.name = name;
    table.fields = fields;
    table.rowCount = rows.size();
    table.read = [rows](const QList<int> &, const TableStorage::RowReceiver &receive) {
        qint64 key = 0;
        for (const QList<QVariant> &row : rows)
            receive(row, key++);
    };
    return table;
}

// Also the layout of the Paradox file that datasetAsItShows() creates. The size 14 of Name is the
// limit behind the text-too-long finding in items().
const QList<Field> itemFields = {{QStringLiteral("Idx"), FieldType::Long, 0, true},
    {QStringLiteral("Name"), FieldType::Alpha, 14, false},
    {QStringLiteral("StdMode"), FieldType::Short, 0, false}};
const QList<Field> monsterFields = {{QStringLiteral("Name"), FieldType::Alpha, 14, false},
    {QStringLiteral("Lvl"), FieldType::Long, 0, false}};
// Descr has to be present: repeated skills are judged within rows of equal Descr.
const QList<Field> skillFields = {{QStringLiteral("MagID"), FieldType::Long, 0, true},
    {QStringLiteral("MagName"), FieldType::Alpha, 14, false},
    {QStringLiteral("Descr"), FieldType::Alpha, 18, false}};

// StdMode is taken as a QVariant so that a row can leave it null.
QList<QVariant> item(qint64 idx, const QString &name, const QVariant &stdMode)
{
    return {idx, name, stdMode};
}

// The StdMode catalogue comes from the text resource, so 5 counts as known and 99 as unknown by
// that list, not by one made up here. Tables, server folder and kinds are left at their defaults;
// with the kinds untouched, all the findings the tests look for are reported.
HealthCheck::Input input()
{
    HealthCheck::Input input;
    input.catalogue = StdModeCatalogue(LoadTextResource(QStringLiteral("STDMODE")));
    return input;
}

/// "kind|place|position|field|value" of each finding, in the report's order.
QStringList places(const HealthCheck::Report &report)
{
    QStringList out;
    for (const HealthFinding &f : report.findings) {
        out << QStringList {f.kind, f.place, QString::number(f.position), f.field, f.value}.join(
            u'|');
    }
    return out;
}

} // namespace

// Runs the whole check over small tables. A test takes input(), sets the tables or server folder
// it needs, calls HealthCheck::run() and compares the flattened findings, whose order is part of
// the result. Tables that are not set are left out of the check. Drop lists are real files in a
// temporary folder, and datasetAsItShows() uses a real Paradox file; findingLine() alone builds
// its findings by hand.
class TestHealthCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void items();
    void textLengths_data();
    void textLengths();
    void skillsRepeatOnlyWithinTheirDescr();
    void kindsLimitTheChecks();
    void dropListsAgainstTheTables();
    void tablesNotGiven();
    void progress();
    void datasetAsItShows();
    void findingLine();
};

// Each row carries at most one fault. The Idx values run 0, 1, 2, 3, 3, 7, 8, 9, 10, none, 5: the
// second 3 is a repeat, 7 should be 4, and the missing one breaks the order, but the 5 after it
// has nothing to be measured against and passes. A null StdMode is reported as unknown with an
// empty value, while the empty name in row 9 gives no finding.
void TestHealthCheck::items()
{
    HealthCheck::Input in = input();
    in.items = memoryTable(QStringLiteral("StdItems"), itemFields,
        {item(0, QStringLiteral("木剑"), 5), item(1, QStringLiteral("木剑"), 5),
            item(2, QStringLiteral("超长名字超长名字超长名字"), 5),
            item(3, QStringLiteral("怪"), 99), item(3, QStringLiteral("好"), 5),
            item(7, QStringLiteral("跳号"), 5), item(8, QStringLiteral("空分类"), QVariant()),
            item(9, QStringLiteral("😀表情"), 90), item(10, QString(), 0),
            {QVariant(), QStringLiteral("无号"), 1}, item(5, QStringLiteral("接不上"), 1)});
    const HealthCheck::Report report = HealthCheck::run(in);
    // Listed by kind, each at its row; the row after a repeat or a row without Idx is measured
    // against it, so one break is reported once.
    QCOMPARE(places(report),
        (QStringList {"duplicate-name|StdItems|2|Name|木剑", "idx-repeat|StdItems|5|Idx|3",
            "idx-order|StdItems|6|Idx|7", "idx-order|StdItems|10|Idx|",
            "unknown-stdmode|StdItems|4|StdMode|99", "unknown-stdmode|StdItems|7|StdMode|",
            "text-too-long|StdItems|3|Name|超长名字超长名字超长名字",
            "text-not-gbk|StdItems|8|Name|😀表情"}));
    // The findings are picked by their place in the list compared above, so a new fault in the
    // table shifts these indexes.
    QCOMPARE(
        report.findings[0].message, QStringLiteral("与第 1 行的 Name 相同，服务端只会用其中一行"));
    QCOMPARE(report.findings[1].message, QStringLiteral("与第 4 行的 Idx 相同"));
    QCOMPARE(report.findings[2].message, QStringLiteral("上一行的 Idx 是 3，这一行应为 4"));
    // Twelve Chinese characters at two GBK bytes each make 24.
    QCOMPARE(
        report.findings[6].message, QStringLiteral("文字有 24 个字节，超出了字段的 14 个字节"));
    // The message must name the character that GBK lacks, not just the whole text.
    QVERIFY2(report.findings[7].message.contains(QStringLiteral("“😀”")),
        qPrintable(report.findings[7].message));
    // No server folder was given, so none may be claimed as checked.
    QVERIFY(report.dropListFolder.isEmpty());

    // The first row has no row before it, yet it is still checked: the numbering has to begin at
    // 0, so a table that starts with 1 is reported at row 1.
    in.items
        = memoryTable(QStringLiteral("StdItems"), itemFields, {item(1, QStringLiteral("甲"), 0)});
    QCOMPARE(places(HealthCheck::run(in)), QStringList {"idx-order|StdItems|1|Idx|1"});
}

void TestHealthCheck::textLengths_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tooLong");
    const Field alpha {QStringLiteral("Name"), FieldType::Alpha, 6, false};
    const Field text {QStringLiteral("Name"), FieldType::Text, 6, false};
    // Size 0 means the column sets no limit, so 200 characters pass.
    const Field unbounded {QStringLiteral("Name"), FieldType::Text, 0, false};
    // An Alpha field holds GBK bytes, two a Chinese character; a sized text column characters.
    QTest::newRow("alpha fits") << alpha << "三个字" << false;
    // Four characters are under the size of 6 when counted as characters, but take 8 bytes.
    QTest::newRow("alpha bytes over") << alpha << "四个字了" << true;
    QTest::newRow("alpha latin fits") << alpha << "Sword6" << false;
    // Six characters would be 12 bytes in GBK; they fit because this type counts characters.
    QTest::newRow("text characters fit") << text << "六个字的名字" << false;
    QTest::newRow("text over") << text << "七个字的名字啊" << true;
    QTest::newRow("no size") << unbounded << QString(200, u'长') << false;
}

void TestHealthCheck::textLengths()
{
    QFETCH(Field, field);
    QFETCH(QString, text);
    QFETCH(bool, tooLong);
    HealthCheck::Input in = input();
    // A table of one column and one row is enough: the missing Lvl column brings no finding of its
    // own.
    in.monsters = memoryTable(QStringLiteral("Monster"), {field}, {{text}});
    const QStringList found = places(HealthCheck::run(in));
    QCOMPARE(found, tooLong ? QStringList {"text-too-long|Monster|1|Name|" + text} : QStringList());
}

// MagID 1 occurs three times with three different Descr values and is fine; MagID 2 occurs twice
// with an empty Descr and is not. Names follow the same rule: 火龙气焰 in row 8 clashes with row 6,
// both without Descr, but row 7 is left alone because its Descr is 英雄.
void TestHealthCheck::skillsRepeatOnlyWithinTheirDescr()
{
    HealthCheck::Input in = input();
    in.skills = memoryTable(QStringLiteral("Magic"), skillFields,
        {{1, QStringLiteral("火球术"), QString()},
            {1, QStringLiteral("英雄火球术"), QStringLiteral("英雄")},
            {1, QStringLiteral("怒之火球术"), QStringLiteral("怒之")},
            {2, QStringLiteral("解毒术"), QString()}, {2, QStringLiteral("解毒术33"), QString()},
            {3, QStringLiteral("火龙气焰"), QString()},
            {4, QStringLiteral("火龙气焰"), QStringLiteral("英雄")},
            {5, QStringLiteral("火龙气焰"), QString()},
            {6, QStringLiteral("召唤"), QStringLiteral("英雄")},
            {6, QStringLiteral("英雄召唤"), QStringLiteral("英雄")}});
    // 卫士 stands in rows 1, 3 and 4. Each later row is reported, so two findings come from three
    // equal names.
    in.monsters = memoryTable(QStringLiteral("Monster"), monsterFields,
        {{QStringLiteral("卫士"), 99}, {QStringLiteral("鸡"), 1}, {QStringLiteral("卫士"), 98},
            {QStringLiteral("卫士"), 97}});
    const HealthCheck::Report report = HealthCheck::run(in);
    // Findings go by kind first and by table within a kind: the duplicate names of Monster and
    // Magic come before any duplicate MagID, and Monster comes first although it was set last.
    QCOMPARE(places(report),
        (QStringList {"duplicate-name|Monster|3|Name|卫士", "duplicate-name|Monster|4|Name|卫士",
            "duplicate-name|Magic|8|MagName|火龙气焰", "duplicate-magid|Magic|5|MagID|2",
            "duplicate-magid|Magic|10|MagID|6"}));
    // The message speaks of Descr only when it is not empty, which is why this text and the next
    // one differ.
    QCOMPARE(report.findings[3].message,
        QStringLiteral("与第 4 行（解毒术）的 MagID 相同，服务端只会用其中一行"));
    QCOMPARE(report.findings[4].message,
        QStringLiteral("与第 9 行（召唤）的 MagID 相同，Descr 同为“英雄”，服务端只会用其中一行"));
}

void TestHealthCheck::kindsLimitTheChecks()
{
    HealthCheck::Input in = input();
    // Row 2 repeats both the name and the Idx of row 1, two kinds that are not asked for. Row 3 is
    // still compared with the row before it: 5 where 1 should follow 0.
    in.items = memoryTable(QStringLiteral("StdItems"), itemFields,
        {item(0, QStringLiteral("木剑"), 99), item(0, QStringLiteral("木剑"), 5),
            item(5, QStringLiteral("甲"), 5)});
    in.kinds = {QStringLiteral("idx-order"), QStringLiteral("unknown-stdmode")};
    QCOMPARE(places(HealthCheck::run(in)),
        (QStringList {"idx-order|StdItems|3|Idx|5", "unknown-stdmode|StdItems|1|StdMode|99"}));
}

void TestHealthCheck::dropListsAgainstTheTables()
{
    QTemporaryDir server;
    const QString folder = server.filePath(QStringLiteral("Mir200/Envir/MonItems"));
    QVERIFY(QDir().mkpath(folder));
    // Line by line: good gold, a good item, two entries run together, a stray "/1", and a skill
    // used as an item.
    writeFile(folder + QStringLiteral("/鸡.txt"),
        *Gbk::encode(QStringLiteral("1/2 金币 100\r\n1/10 木剑\r\n1/1000 至尊靴1/1 10元宝\r\n"
                                    "1/50 木剑/1\r\n1/100 基本剑术\r\n")));
    writeFile(folder + QStringLiteral("/幽灵.txt"), *Gbk::encode(QStringLiteral("1/10 木剑\r\n")));
    HealthCheck::Input in = input();
    in.serverRoot = server.path();
    in.items = memoryTable(QStringLiteral("StdItems"), itemFields,
        {item(0, QStringLiteral("木剑"), 5), item(1, QStringLiteral("至尊靴"), 15)});
    in.monsters
        = memoryTable(QStringLiteral("Monster"), monsterFields, {{QStringLiteral("鸡"), 1}});
    in.skills = memoryTable(
        QStringLiteral("Magic"), skillFields, {{1, QStringLiteral("基本剑术"), QString()}});
    const HealthCheck::Report report = HealthCheck::run(in);
    // Grouped by kind, so the unknown monster comes last here, although the checker on its own
    // puts it ahead of the line findings of its file.
    QCOMPARE(places(report),
        (QStringList {"drop-line|鸡.txt|3||1/1000 至尊靴1/1 10元宝",
            "drop-unknown-item|鸡.txt|4|item|木剑/1", "drop-unknown-item|鸡.txt|5|item|基本剑术",
            "drop-unknown-monster|幽灵.txt|0||幽灵"}));
    QCOMPARE(report.findings[1].message,
        QStringLiteral("物品表中没有“木剑/1”，这条爆率不会掉落；去掉末尾的“/1”就是物品“木剑”"));
    QCOMPARE(report.findings[2].message,
        QStringLiteral(
            "物品表中没有“基本剑术”，这条爆率不会掉落；“基本剑术”是技能的名称，不是物品"));
    // Compared as canonical paths, since the temporary folder may be reached through a symbolic
    // link and the two spellings could then differ.
    QCOMPARE(QDir(report.dropListFolder).canonicalPath(), QDir(folder).canonicalPath());
    // Position 0 is written as an empty column, not as "0"; with the empty field this gives three
    // tabs in a row.
    QCOMPARE(report.findings[3].line(),
        QStringLiteral("drop-unknown-monster\t幽灵.txt\t\t\t幽灵\t"
                       "怪物表中没有名为“幽灵”的怪物，这个爆率文件不会被用到"));

    // The same folder found by its name in another case, as on the servers' file systems.
    QVERIFY(QDir(server.path()).rename(QStringLiteral("Mir200"), QStringLiteral("MIR200")));
    // The input holds just the server root, so this run looks the folder up again and must arrive
    // at the same four findings.
    QCOMPARE(places(HealthCheck::run(in)).size(), 4);
}

void TestHealthCheck::tablesNotGiven()
{
    QTemporaryDir server;
    const QString folder = server.filePath(QStringLiteral("Mir200/Envir/MonItems"));
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/幽灵.txt"), *Gbk::encode(QStringLiteral("1/10 铁剑\r\n")));
    HealthCheck::Input in = input();
    in.serverRoot = server.path();
    // Without the monsters nothing says which monsters exist; without the items, which items.
    in.items
        = memoryTable(QStringLiteral("StdItems"), itemFields, {item(0, QStringLiteral("木剑"), 5)});
    // The file is named after an unknown monster, but with no monster table that goes unreported.
    QCOMPARE(places(HealthCheck::run(in)), QStringList {"drop-unknown-item|幽灵.txt|1|item|铁剑"});
    // Now the other way round: with the items gone 铁剑 is accepted, and the monster is what is
    // found.
    in.items.reset();
    in.monsters
        = memoryTable(QStringLiteral("Monster"), monsterFields, {{QStringLiteral("鸡"), 1}});
    QCOMPARE(places(HealthCheck::run(in)), QStringList {"drop-unknown-monster|幽灵.txt|0||幽灵"});

    // No drop-list folder: nothing of the lists, and the report says so.
    in.serverRoot = server.filePath(QStringLiteral("elsewhere"));
    const HealthCheck::Report report = HealthCheck::run(in);
    QVERIFY(report.findings.isEmpty());
    QVERIFY(report.dropListFolder.isEmpty());
}

void TestHealthCheck::progress()
{
    QTemporaryDir server;
    const QString folder = server.filePath(QStringLiteral("Mir200/Envir/MonItems"));
    QVERIFY(QDir().mkpath(folder));
    // Plain ASCII, so the bytes can be written without encoding them.
    for (const char *name : {"a.txt", "b.txt"})
        writeFile(folder + u'/' + QLatin1String(name), "1/1 x\r\n");
    HealthCheck::Input in = input();
    in.serverRoot = server.path();
    Rows rows;
    for (int i = 0; i < 5; ++i)
        rows << item(i, QStringLiteral("物品%1").arg(i), 1);
    in.items = memoryTable(QStringLiteral("StdItems"), itemFields, rows);
    QList<std::pair<qint64, qint64>> steps;
    // Holds a reference to steps, so steps has to live until run() returns.
    in.progress = [&steps](qint64 done, qint64 total) { steps.append({done, total}); };
    HealthCheck::run(in);
    // Five rows and two files make seven units. A unit is reported once it is done, so the steps
    // go from (1, 7) to (7, 7), with no (0, 7) at the start and the same total throughout.
    QCOMPARE(steps.size(), 7);
    for (qsizetype i = 0; i < steps.size(); ++i)
        QCOMPARE(steps[i], (std::pair<qint64, qint64>(i + 1, 7)));
}

void TestHealthCheck::datasetAsItShows()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("StdItems.DB"));
    Paradox::createTable(path, QStringLiteral("StdItems"), itemFields);
    {
        // Kept in its own block so that this storage is gone before the dataset opens the same
        // file.
        auto storage = Paradox::openTable(path);
        for (qint64 i = 0; i < 3; ++i) {
            Row row {item(i, QStringLiteral("物品%1").arg(i), 5), 0};
            storage->insertRow(i, row);
        }
    }
    Dataset items(Paradox::openTable(path));
    // The search hides rows from the grid, not from the check; the edit not yet posted shows.
    items.setSearchText(QStringLiteral("物品2"));
    // The one row left is 物品2, the third of the table, and it is the row that the edit below
    // changes.
    QCOMPARE(items.recordCount(), 1);
    items.setFieldText(QStringLiteral("Name"), QStringLiteral("物品0"));
    // Makes sure the edit is still pending; had it been posted, the comparison with the storage at
    // the end would prove nothing.
    QVERIFY(items.isModified());
    HealthCheck::Input in = input();
    in.items = HealthTable::fromDataset(items);
    // All three rows count, not just the one the search shows.
    QCOMPARE(in.items->rowCount, 3);
    // The pending name 物品0 now equals that of row 1, and the finding gives the row's place in the
    // full table, 3, not its place in the search result.
    QCOMPARE(places(HealthCheck::run(in)), QStringList {"duplicate-name|StdItems|3|Name|物品0"});

    // The storage itself still holds the row as it was.
    auto storage = Paradox::openTable(path);
    in.items = HealthTable::fromStorage(*storage);
    QVERIFY(HealthCheck::run(in).findings.isEmpty());
}

void TestHealthCheck::findingLine()
{
    const HealthFinding finding {QStringLiteral("drop-line"), QStringLiteral("羊.txt"), 3,
        QString(), QStringLiteral("1/1\t肉 a\\b\r"), QStringLiteral("说明")};
    QCOMPARE(finding.line(), QStringLiteral("drop-line\t羊.txt\t3\t\t1/1\\t肉 a\\\\b\\r\t说明"));
    // Only the five separators may remain as real tabs, so a reader can split at tabs and always
    // gets six columns.
    QCOMPARE(finding.line().split(u'\t').size(), 6);
    QVERIFY(finding.inDropList());
    const HealthFinding inTable {QStringLiteral("idx-order"), QStringLiteral("StdItems"), 1,
        QStringLiteral("Idx"), QStringLiteral("5"), QString()};
    QVERIFY(!inTable.inDropList());
}

QTEST_APPLESS_MAIN(TestHealthCheck)
#include "tst_healthcheck.moc"
