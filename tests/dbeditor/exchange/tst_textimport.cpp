// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/textimport.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "data/storage/storageform.h"
#include "exchange/importerrorlist.h"
#include "exchange/textexport.h"
#include "exchangefixtures.h"
#include "fixturecopy.h"
#include "writefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace ExchangeFixtures;

namespace {

// TARNEL_FIXTURES_DIR has to expand to a string literal, since QStringLiteral takes nothing else;
// the build must define it for this test to compile.
const QString fixturesDir = QStringLiteral(TARNEL_FIXTURES_DIR);

// The storage a test table is built in. Tests that must hold for both kinds take it as a data
// column and run once per value, so a new value needs a row in forms() and a branch in
// makeTable().
enum class Form { Paradox, Sqlite };

/// A table of `form` in `dir`: items (Idx, Name, StdMode, Power), monsters (Name, Race, Power)
/// or skills (MagID, MagName, Power). `check` adds an SQLite CHECK on the name column.
std::unique_ptr<Dataset> makeTable(Form form, const QString &dir, TableId table,
    const QList<Values> &rows, const QString &check = {})
{
    // Tests that reopen a table from disk spell these names out again, for Paradox as the file
    // name (StdItems.DB) and for SQLite as the table name, so a change here has to be made there
    // too.
    const QString name = table == TableId::Items ? QStringLiteral("StdItems")
        : table == TableId::Monsters             ? QStringLiteral("Monster")
                                                 : QStringLiteral("Magic");
    // Power comes last in all three tables. Import lines are matched to fields by position, so a
    // line that stops early leaves Power unset, and contents() then shows an empty last part, as
    // in "0|甲|1|".
    const Field power {QStringLiteral("Power"), FieldType::Number, 0, false};
    QList<Field> fields;
    QString columns;
    switch (table) {
    case TableId::Items:
        fields = {{QStringLiteral("Idx"), FieldType::Long, 0, false},
            {QStringLiteral("Name"), FieldType::Alpha, 30, false},
            {QStringLiteral("StdMode"), FieldType::Short, 0, false}, power};
        // The %1 after the name column is where `check` goes; the last line of the function fills
        // it in, with nothing by default.
        columns = QStringLiteral("Idx integer,Name string(30)%1,StdMode integer,Power real");
        break;
    case TableId::Monsters:
        fields = {{QStringLiteral("Name"), FieldType::Alpha, 30, false},
            {QStringLiteral("Race"), FieldType::Short, 0, false}, power};
        columns = QStringLiteral("Name string(30)%1,Race integer,Power real");
        break;
    case TableId::Skills:
        fields = {{QStringLiteral("MagID"), FieldType::Long, 0, false},
            {QStringLiteral("MagName"), FieldType::Alpha, 30, false}, power};
        columns = QStringLiteral("MagID integer,MagName string(30)%1,Power real");
        break;
    }
    // The Paradox branch uses `fields` and drops `check`, so a test that needs a constraint to
    // fail a row has to ask for SQLite.
    if (form == Form::Paradox)
        return paradox(dir, name, fields, rows);
    // Each SQLite table goes into the one file GEEM2.DB in `dir`; tests open that path again to
    // see what was really written.
    return sqlite(QDir(dir).filePath(QStringLiteral("GEEM2.DB")), name, columns.arg(check), rows);
}

/// Why the import failed; empty when it did not.
QString failureText(const Outcome<ImportedRows> &result)
{
    return result.ok() ? QString() : result.message();
}

// Runs one import from text the way most tests need it: `empty` becomes emptyFirst and `overwrite`
// becomes overwriteByIdx. It passes no progress callback, so tests that watch the phases call
// TextImport::run themselves.
Outcome<ImportedRows> import(Dataset &dataset, TableId table, const QString &text,
    bool empty = false, bool overwrite = false, ImportBackup backup = {})
{
    TextImportOptions options;
    options.table = table;
    options.emptyFirst = empty;
    options.overwriteByIdx = overwrite;
    options.backup = std::move(backup);
    return TextImport::run(dataset, ImportParser::prepare(text), options);
}

// Three items whose Idx equals their position, 0 to 2, so the next free number is 3. Only the
// second has StdMode 6 and only its name contains 铁, which newIdxCountsFilteredRows() relies on to
// hide the other two.
QList<Values> threeItems()
{
    return {{qint64(0), QStringLiteral("木剑"), qint64(5), 1.0},
        {qint64(1), QStringLiteral("铁剑"), qint64(6), 2.0},
        {qint64(2), QStringLiteral("布衣"), qint64(10), 3.0}};
}

} // namespace

// Lets Form travel through QTest::addColumn and QFETCH. The macro specialises a Qt template, so it
// has to stand at global scope, outside the unnamed namespace that holds the enum.
Q_DECLARE_METATYPE(Form)

class TestTextImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    // Qt Test finds the data function by name, the test's name plus _data, and runs the test once
    // per row it adds. Renaming one without the other would leave QFETCH without its column.
    void rejectedValues_data() { forms(); }
    void rejectedValues();
    void itemNumbering_data() { forms(); }
    void itemNumbering();
    void newIdxCountsFilteredRows_data() { forms(); }
    void newIdxCountsFilteredRows();
    void overwriteByIdx_data() { forms(); }
    void overwriteByIdx();
    void failureLeavesTheTableAsItWas();
    void emptyingAndRowsAreOneWrite_data() { forms(); }
    void emptyingAndRowsAreOneWrite();
    void emptyingRefusedWhenAnotherProgramChangedTheTable();
    void paradoxFailureLeavesTheFileAsItWas();
    void backupFailureStopsBeforeAnyChange_data() { forms(); }
    void backupFailureStopsBeforeAnyChange();
    void readOnlyTableIsRefused();
    void errorListFile();
    void failedErrorListKeepsTheEarlierOne_data();
    void failedErrorListKeepsTheEarlierOne();
    void strayQuotesStayOnTheirLine_data();
    void strayQuotesStayOnTheirLine();
    void undecodableAndNulValuesAreRejected_data();
    void undecodableAndNulValuesAreRejected();
    void fixtureRoundTrip_data();
    void fixtureRoundTrip();

private:
    // Kept out of the private slots section, because Qt Test would run a slot there as a test of
    // its own.
    static void forms();
    // The folder of the current test. init() replaces it before each test function and each data
    // row, and dropping the old object deletes its files, so no table is carried over to the next
    // run.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTextImport::forms()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("paradox") << Form::Paradox;
    QTest::newRow("sqlite") << Form::Sqlite;
}

void TestTextImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

// Checks what happens to a value that doesn't fit its field. For skills and monsters the whole
// line is left out, for items only the value is, and in each case the import as a whole still
// succeeds.
void TestTextImport::rejectedValues()
{
    QFETCH(Form, form);
    auto skills = makeTable(form, m_dir->path(), TableId::Skills, {});
    Outcome<ImportedRows> result
        = import(*skills, TableId::Skills, QStringLiteral("5;火球术;abc\n6;治愈术;7"));
    QVERIFY(result.ok());
    QCOMPARE(result.value().errorLines,
        QStringList {QStringLiteral("技能名称：火球术  字段名称:Power  技能内容：abc")});
    // The skill with the bad value is not stored at all.
    QCOMPARE(contents(*skills), QStringList {"6|治愈术|7"});

    // A longer line than the table has fields: the other label; the surplus values go unused.
    result = import(*skills, TableId::Skills, QStringLiteral("8;雷电;x;extra"));
    QCOMPARE(result.value().errorLines,
        QStringList {QStringLiteral("技能名称：雷电  字段名称:Power  失败内容：x")});

    auto monsters = makeTable(form, m_dir->path(), TableId::Monsters, {});
    // These lines are split by commas and the skills above by semicolons, though no option names
    // the separator: the parser has to tell them apart from the text.
    result = import(*monsters, TableId::Monsters, QStringLiteral("鸡,many,3\n鹿,1,2"));
    QCOMPARE(result.value().errorLines,
        QStringList {QStringLiteral("怪物名称：鸡  字段名称:Race  失败内容：many")});
    QCOMPARE(contents(*monsters), QStringList {"鹿|1|2"});

    // An item is stored without the rejected value.
    auto items = makeTable(form, m_dir->path(), TableId::Items, {});
    // The line gives Idx 900 but the row is expected with Idx 0, as it is the first in an empty
    // table. "abc" leaves Power empty, and the row still counts as appended.
    result = import(*items, TableId::Items, QStringLiteral("900;木剑;5;abc"));
    QCOMPARE(result.value().errorLines,
        QStringList {QStringLiteral("物品名称：木剑  字段名称:Power  失败内容：abc")});
    QCOMPARE(contents(*items), QStringList {"0|木剑|5|"});
    QCOMPARE(result.value().appended, 1);
}

// Without overwriteByIdx, the Idx in the text is not used: items are numbered by their place in
// the table.
void TestTextImport::itemNumbering()
{
    QFETCH(Form, form);
    auto items = makeTable(form, m_dir->path(), TableId::Items, threeItems());
    // The first line holds field names and must not become a row. As the table is emptied first,
    // numbering starts again at 0, so 900, 901 and 902 become 0, 1 and 2.
    Outcome<ImportedRows> result = import(*items, TableId::Items,
        QStringLiteral("Idx;Name;StdMode\n900;甲;1\n901;乙;2\n902;丙;3"), true);
    QVERIFY(result.ok());
    QCOMPARE(contents(*items), (QStringList {"0|甲|1|", "1|乙|2|", "2|丙|3|"}));

    // Appending goes on from the rows already there: after 0, 1 and 2 the new item gets 3, not the
    // 5000 of the text.
    result = import(*items, TableId::Items, QStringLiteral("5000,丁,4"));
    QCOMPARE(contents(*items).last(), QStringLiteral("3|丁|4|"));
}

void TestTextImport::newIdxCountsFilteredRows()
{
    QFETCH(Form, form);
    auto items = makeTable(form, m_dir->path(), TableId::Items, threeItems());
    items->setFilter(QStringLiteral("StdMode=6"));
    items->setFiltered(true);
    items->setSearchText(QStringLiteral("铁"));
    QCOMPARE(items->recordCount(), 1);
    // One row is visible but three are stored. Numbering by the visible count would give the new
    // item Idx 1, which 铁剑 already has; counting the stored rows gives 3.
    const Outcome<ImportedRows> result = import(*items, TableId::Items, QStringLiteral("9;新剑;6"));
    QVERIFY(result.ok());
    QCOMPARE(contents(*items).last(), QStringLiteral("3|新剑|6|"));
    // Filter and search are back; the new row is not shown by the search.
    QVERIFY(items->isFiltered());
    QCOMPARE(items->searchText(), QStringLiteral("铁"));
    // The new row has StdMode 6 and passes the filter, so it is the search for 铁 alone that keeps
    // the count at 1. contents() above still lists it, so that helper looks past filter and
    // search.
    QCOMPARE(items->recordCount(), 1);
}

void TestTextImport::overwriteByIdx()
{
    QFETCH(Form, form);
    auto items = makeTable(form, m_dir->path(), TableId::Items, threeItems());
    // Traced by line: Idx 1 exists and is updated; 7 is unknown and appended; the second 7 must
    // find the row just appended and update it; 2 is updated with an empty name. That makes 3
    // updates and 1 append. The new row keeps Idx 7 here instead of being numbered 3.
    Outcome<ImportedRows> result = import(*items, TableId::Items,
        QStringLiteral("1;新铁剑;16\n7;新物品;3\n7;再改;4;x\n2;;11"), true /* ignored */, true);
    QVERIFY(result.ok());
    QCOMPARE(result.value().updated, 3);
    QCOMPARE(result.value().appended, 1);
    QCOMPARE(result.value().errorLines,
        QStringList {QStringLiteral("物品名称：再改  字段名称:Power  失败内容：x")});
    // Updated in place (fields past the line's end kept, empty values emptied), the new Idx
    // appended once, nothing emptied.
    QCOMPARE(
        contents(*items), (QStringList {"0|木剑|5|1", "1|新铁剑|16|2", "2||11|3", "7|再改|4|"}));
}

void TestTextImport::failureLeavesTheTableAsItWas()
{
    auto skills = makeTable(Form::Sqlite, m_dir->path(), TableId::Skills,
        {{qint64(1), QStringLiteral("火球术"), 8.0}}, QStringLiteral(" CHECK(MagName <> 'boom')"));
    const QStringList before = contents(*skills);
    int emptied = 0;
    TextImportOptions options;
    options.table = TableId::Skills;
    options.emptyFirst = true;
    // Called directly instead of through import(), because the progress callback is needed to see
    // that the emptying phase was reached.
    const Outcome<ImportedRows> result = TextImport::run(*skills,
        ImportParser::prepare(QStringLiteral("2;甲;1\n3;boom;1\n4;乙;1")), options,
        [&](ImportPhase phase, qint64, qint64) { emptied += phase == ImportPhase::Emptying; });
    QVERIFY(!result.ok());
    // Without this, the unchanged contents below could also mean that the import failed before it
    // did anything. With it, they show that emptying was undone.
    QVERIFY(emptied > 0);
    // A failure caused by one line names that line, counted from 1: "boom" is on the second.
    QVERIFY2(
        failureText(result).startsWith(QStringLiteral("第 2 行")), qPrintable(failureText(result)));
    const QString notice = TextImport::failureNotice(TableId::Skills, result.message());
    QVERIFY2(notice.contains(QStringLiteral("已存储 0 行")), qPrintable(notice));
    QVERIFY(!notice.contains(QStringLiteral("成功")));
    QCOMPARE(contents(*skills), before);
    // What is on disk, read afresh, is the table as it was.
    auto reopened = openSqliteFile(m_dir->filePath(QStringLiteral("GEEM2.DB")));
    QCOMPARE(contents(Dataset(reopened->openTable(QStringLiteral("Magic")))), before);
}

void TestTextImport::emptyingAndRowsAreOneWrite()
{
    // The emptying and the new rows reach the file together at the end: one rewrite of a
    // Paradox table, one transaction of an SQLite file, nothing of it on disk before.
    QFETCH(Form, form);
    auto items = makeTable(form, m_dir->path(), TableId::Items, threeItems());
    const QString path = m_dir->filePath(
        form == Form::Paradox ? QStringLiteral("StdItems.DB") : QStringLiteral("GEEM2.DB"));
    // The file as it stands before the import; each progress call and the final check compare
    // against these bytes.
    const QByteArray before = bytesOf(path);
    QSet<ImportPhase> phases;
    int touched = 0;
    TextImportOptions options;
    options.table = TableId::Items;
    options.emptyFirst = true;
    const Outcome<ImportedRows> result
        = TextImport::run(*items, ImportParser::prepare(QStringLiteral("9;甲;1\n9;乙;2")), options,
            [&](ImportPhase phase, qint64, qint64) {
                phases.insert(phase);
                // Adds 1 for each progress call at which the file already differs. A write between
                // emptying and adding rows would show up here even if the end result were right.
                touched += bytesOf(path) != before;
            });
    QVERIFY(result.ok());
    QCOMPARE(phases, (QSet<ImportPhase> {ImportPhase::Emptying, ImportPhase::Importing}));
    QCOMPARE(touched, 0);
    // Gives the zero above its meaning: the same comparison does see the change once the import is
    // done.
    QVERIFY(bytesOf(path) != before);
    // Both lines carry Idx 9, and numbering turns them into 0 and 1.
    const QStringList expected {"0|甲|1|", "1|乙|2|"};
    QCOMPARE(contents(*items), expected);
    const Dataset reread(form == Form::Paradox
            ? Paradox::openTable(path)
            : openSqliteFile(path)->openTable(QStringLiteral("StdItems")));
    QCOMPARE(contents(reread), expected);
}

void TestTextImport::emptyingRefusedWhenAnotherProgramChangedTheTable()
{
    // Emptying deletes the rows that were read and no others: a row another program changed
    // since keeps the whole import out, and the table shows what the file holds.
    auto items = makeTable(Form::Sqlite, m_dir->path(), TableId::Items, threeItems());
    const QString path = m_dir->filePath(QStringLiteral("GEEM2.DB"));
    {
        // A second Dataset on the same file plays the other program. Its scope ends before the
        // import, so its change is stored and the file closed, while `items` still holds the rows
        // it read earlier.
        Dataset other(openSqliteFile(path)->openTable(QStringLiteral("StdItems")));
        // Record numbers count from 1, so this is the row with Idx 1; field 1 is Name. The
        // expected rows below show 别人的剑 in that place.
        other.setRecNo(2);
        other.setFieldText(1, QStringLiteral("别人的剑"));
        other.post();
    }
    const Outcome<ImportedRows> result
        = import(*items, TableId::Items, QStringLiteral("1;甲;1\n2;乙;2"), true);
    QVERIFY(!result.ok());
    QVERIFY2(
        failureText(result).contains(QStringLiteral("其他程序")), qPrintable(failureText(result)));
    const QStringList stored {"0|木剑|5|1", "1|别人的剑|6|2", "2|布衣|10|3"};
    QCOMPARE(
        contents(Dataset(openSqliteFile(path)->openTable(QStringLiteral("StdItems")))), stored);
    // After the refusal the open dataset has to show the other program's name as well, not the 铁剑
    // it had read.
    QCOMPARE(contents(*items), stored);
}

void TestTextImport::paradoxFailureLeavesTheFileAsItWas()
{
    auto items = makeTable(Form::Paradox, m_dir->path(), TableId::Items, threeItems());
    // Another program changes the file after it was read: the import's write is refused.
    const QString path = m_dir->filePath(QStringLiteral("StdItems.DB"));
    {
        auto other = Paradox::openTable(path);
        Row row {threeItems().first(), 0};
        // Adds a fourth row behind the three that `items` knows, so the file no longer matches
        // what was read.
        other->insertRow(3, row);
    }
    // Taken after the other program's write, so the comparison at the end also proves that its row
    // survives the refused import.
    const QByteArray onDisk = bytesOf(path);
    const Outcome<ImportedRows> result
        = import(*items, TableId::Items, QStringLiteral("1;甲;1\n2;乙;2"), true);
    QVERIFY(!result.ok());
    QVERIFY(!failureText(result).isEmpty());
    // The lines were fine; writing the group out failed.
    QVERIFY2(
        !failureText(result).startsWith(QStringLiteral("第")), qPrintable(failureText(result)));
    QCOMPARE(bytesOf(path), onDisk);
}

void TestTextImport::backupFailureStopsBeforeAnyChange()
{
    QFETCH(Form, form);
    auto items = makeTable(form, m_dir->path(), TableId::Items, threeItems());
    const QStringList before = contents(*items);
    int backups = 0;
    // The backup callback reports a full disk. The import has to pass that text on and leave the
    // rows alone, even though it was asked to empty the table.
    Outcome<ImportedRows> result
        = import(*items, TableId::Items, QStringLiteral("1;甲;1"), true, false, [&]() -> Outcome<> {
              ++backups;
              return Outcome<>::failed(ToolkitError::Kind::General, QStringLiteral("磁盘已满"));
          });
    QCOMPARE(backups, 1);
    QVERIFY(!result.ok());
    QVERIFY2(
        failureText(result).contains(QStringLiteral("磁盘已满")), qPrintable(failureText(result)));
    QCOMPARE(contents(*items), before);

    // Here nothing is emptied, yet the backup is expected to run again: appending alone also calls
    // for one. `backups` counts over both imports, hence 2 below.
    result = import(
        *items, TableId::Items, QStringLiteral("1;甲;1"), false, false, [&]() -> Outcome<> {
            ++backups;
            return Outcome<>::success();
        });
    QCOMPARE(backups, 2);
    QVERIFY(result.ok());
}

void TestTextImport::readOnlyTableIsRefused()
{
    const QString mdb = fixturesDir + QStringLiteral("/gom-server/Mud2/DB/HeroDB.MDB");
    if (!QFile::exists(mdb))
        QSKIP("the GOM fixture is not there");
    const QString copy = m_dir->filePath(QStringLiteral("HeroDB.MDB"));
    // Works on a copy, so the shared fixture stays as it is whatever the import does.
    QVERIFY(QFile::copy(mdb, copy));
    Dataset items(openAccessFile(copy)->openTable(QStringLiteral("StdItems")));
    if (!items.isReadOnly())
        QSKIP("Access files are writable on this system");
    // Read after the table was opened, so anything that opening does to the file isn't blamed on
    // the import.
    const QByteArray before = bytesOf(copy);
    int backups = 0;
    const Outcome<ImportedRows> result
        = import(items, TableId::Items, QStringLiteral("1;甲;1"), true, false, [&]() -> Outcome<> {
              ++backups;
              return Outcome<>::success();
          });
    QVERIFY(!result.ok());
    QCOMPARE(result.kind(), ToolkitError::Kind::ReadOnly);
    QVERIFY2(
        failureText(result).contains(QStringLiteral("只能读取")), qPrintable(failureText(result)));
    // The read-only check has to come before the backup; no copy is made for an import that can't
    // go ahead.
    QCOMPARE(backups, 0);
    QCOMPARE(bytesOf(copy), before);
}

void TestTextImport::errorListFile()
{
    const QString path = m_dir->filePath(ImportErrorList::fileName(TableId::Monsters));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("怪物导入错误信息.txt"));
    // The second name holds an emoji that GBK can't encode. The file is expected to spell it as
    // [U+1F600] instead of losing it or failing, and to end each line, the last one too, with CR
    // LF.
    ImportErrorList::save(path,
        {QStringLiteral("怪物名称：鸡  字段名称:Race  失败内容：x"),
            QStringLiteral("怪物名称：笑😀  字段名称:Race  失败内容：y")});
    QCOMPARE(bytesOf(path),
        *Gbk::encode(u"怪物名称：鸡  字段名称:Race  失败内容：x\r\n"
                     u"怪物名称：笑[U+1F600]  字段名称:Race  失败内容：y\r\n"));
}

void TestTextImport::failedErrorListKeepsTheEarlierOne_data()
{
    InjectedWriteFailure::addRows();
}

// Saving over an existing list must replace it completely or not at all, for each kind of write
// failure that InjectedWriteFailure offers.
void TestTextImport::failedErrorListKeepsTheEarlierOne()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    const QString path = m_dir->filePath(ImportErrorList::fileName(TableId::Items));
    ImportErrorList::save(path, {QStringLiteral("物品名称：旧  字段名称:Idx  失败内容：x")});
    const QByteArray before = bytesOf(path);
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("物品名称：木剑%1  字段名称:Looks  失败内容：y").arg(i);

    QString message;
    {
        // The failure is active only while this object lives. The scope closes before the file and
        // folder are examined, so those checks run undisturbed.
        const InjectedWriteFailure injected(failure);
        // save() reports trouble by throwing, unlike the import, which returns an Outcome. If
        // nothing were thrown, `message` would stay empty and the check for the path below would
        // fail.
        try {
            ImportErrorList::save(path, lines);
        } catch (const ToolkitError &error) {
            message = error.message();
        }
        // Makes sure the injected failure was really met; otherwise the test would say nothing
        // about it.
        QVERIFY(injected.failures() > 0);
    }
    QVERIFY2(message.contains(InjectedWriteFailure::systemText(failure)), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(bytesOf(path), before);
    // The old list must be the only entry in the folder. Hidden files are listed too, so a
    // leftover temporary file can't go unnoticed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QFileInfo(path).fileName()});
}

void TestTextImport::strayQuotesStayOnTheirLine_data()
{
    QTest::addColumn<Form>("form");
    // The table travels as an int and is cast back to TableId in the test, which spares declaring
    // that enum as a metatype.
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("errors");

    // 508 item lines; the name of line 2 opens a quote, the name of line 400 ends with one.
    QStringList lines;
    QStringList rows;
    for (int line = 1; line <= 508; ++line) {
        const QString name = line == 2 ? QStringLiteral("\"物品%1").arg(line)
            : line == 400              ? QStringLiteral("物品%1\"").arg(line)
                                       : QStringLiteral("物品%1").arg(line);
        // The closing semicolon adds an empty fifth value to a table of four fields. No error is
        // expected for it, so a trailing separator alone doesn't count as a wrong number of
        // values.
        lines << QStringLiteral("%1;%2;5;1;").arg(line).arg(name);
        rows << QStringLiteral("%1|%2|5|1").arg(line - 1).arg(name);
    }
    const int items = int(TableId::Items);
    const int monsters = int(TableId::Monsters);
    for (const auto &[form, tag] :
        {std::pair {Form::Paradox, "paradox"}, {Form::Sqlite, "sqlite"}}) {
        QTest::addRow("%s: quotes on lines 2 and 400 of 508", tag)
            << form << items << lines.join(QStringLiteral("\r\n")) << rows << QStringList();
        // Properly closed quotes keep their meaning: the semicolon in "a;b" belongs to the name,
        // and a doubled quote inside stands for a single one.
        QTest::addRow("%s: quoted values still read", tag)
            << form << items << QStringLiteral("1;\"a;b\";5;1\n2;\"say \"\"hi\"\"\";6;2")
            << QStringList {"0|a;b|5|1", "1|say \"hi\"|6|2"} << QStringList();
        // Read without quoting, the separator inside the name shifts the values after it.
        QTest::addRow("%s: separator after a quote never closed", tag)
            << form << items << QStringLiteral("1;\"甲;乙;5;1") << QStringList {"0|\"甲||5"}
            << QStringList {QStringLiteral("物品名称：\"甲  字段数量:5（数据表有 4 个字段，"
                                           "引号未在本行闭合）  失败内容：1;\"甲;乙;5;1"),
                   QStringLiteral("物品名称：\"甲  字段名称:StdMode  失败内容：乙")};
        // The line gives 2 values for 3 fields: Race gets 1 and Power stays empty. It is reported
        // but stored all the same, and the line after it is read as usual.
        QTest::addRow("%s: too few values after a quote never closed", tag)
            << form << monsters << QStringLiteral("\"鸡,1\n鹿,2,3")
            << QStringList {"\"鸡|1|", "鹿|2|3"}
            << QStringList {QStringLiteral("怪物名称：\"鸡  字段数量:2（数据表有 3 个字段，"
                                           "引号未在本行闭合）  失败内容：\"鸡,1")};
    }
}

void TestTextImport::strayQuotesStayOnTheirLine()
{
    QFETCH(Form, form);
    QFETCH(int, table);
    QFETCH(QString, text);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, errors);
    const auto kind = TableId(table);
    auto dataset = makeTable(form, m_dir->path(), kind, {});
    const Outcome<ImportedRows> result = import(*dataset, kind, text, true);
    QVERIFY2(result.ok(), qPrintable(failureText(result)));
    QCOMPARE(result.value().appended, stored.size());
    QCOMPARE(contents(*dataset), stored);
    QCOMPARE(result.value().errorLines, errors);
}

void TestTextImport::undecodableAndNulValuesAreRejected_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("table");
    // Raw file bytes rather than a QString, as decoding them is part of what is tested.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("errors");
    const int items = int(TableId::Items);
    const int monsters = int(TableId::Monsters);
    const QByteArray chicken = *Gbk::encode(u"鸡");
    // A sound second line for the monster rows: it must still be stored after the line before it
    // was rejected.
    const QByteArray deer = *Gbk::encode(u"鹿;3;4\r\n");
    // The name as the error list shows it, with U+FFFD in place of the byte that couldn't be
    // decoded. That replacement must appear only in the message, never in the table.
    const QString bad = QStringLiteral("鸡\uFFFD");
    for (const auto &[form, tag] :
        {std::pair {Form::Paradox, "paradox"}, {Form::Sqlite, "sqlite"}}) {
        // A monster is stored whole or not at all; an item without the value.
        QTest::addRow("%s: lead byte without its trail byte", tag)
            << form << monsters << chicken + "\x81;1;2\r\n" + deer << QStringList {"鹿|3|4"}
            << QStringList {QStringLiteral("怪物名称：%1  字段名称:Name  失败内容：%1").arg(bad)};
        // 0xFF begins no GBK character. As this is an item, the row is kept with an empty name:
        // "0||5|1".
        QTest::addRow("%s: byte 0xFF", tag)
            << form << items << "1;" + chicken + "\xFF;5;1\r\n"
            << QStringList {"0||5|1"}
            << QStringList {QStringLiteral("物品名称：%1  字段名称:Name  失败内容：%1").arg(bad)};
        // The length is given because a QByteArray made from a plain C string would end at the
        // NUL. It counts A, B, NUL, C, D, then ;1;2 and CR LF: 5 + 4 + 2 = 11.
        QTest::addRow("%s: NUL inside a name", tag)
            << form << monsters << QByteArray("AB\0CD;1;2\r\n", 11) + deer << QStringList {"鹿|3|4"}
            << QStringList {
                   QStringLiteral("怪物名称：AB[U+0000]CD  字段名称:Name  失败内容：AB[U+0000]CD")};
        // The counterpart with valid names: both rows arrive and no error is listed, so the
        // rejections above come from the bad bytes alone.
        QTest::addRow("%s: GBK names", tag) << form << monsters << chicken + ";1;2\r\n" + deer
                                            << QStringList {"鸡|1|2", "鹿|3|4"} << QStringList();
    }
}

void TestTextImport::undecodableAndNulValuesAreRejected()
{
    QFETCH(Form, form);
    QFETCH(int, table);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, errors);
    const auto kind = TableId(table);
    auto dataset = makeTable(form, m_dir->path(), kind, {});
    TextImportOptions options;
    options.table = kind;
    // prepareFile() takes the bytes of a file, where the import() helper starts from text already
    // decoded, so that helper can't be used here.
    const Outcome<ImportedRows> result
        = TextImport::run(*dataset, ImportParser::prepareFile(file), options);
    QVERIFY2(result.ok(), qPrintable(failureText(result)));
    QCOMPARE(result.value().errorLines, errors);
    QCOMPARE(contents(*dataset), stored);
    // What is on disk, read afresh, holds no cut or replaced text either.
    auto reread = form == Form::Paradox
        ? std::make_unique<Dataset>(Paradox::openTable(m_dir->filePath(
            kind == TableId::Items ? QStringLiteral("StdItems.DB") : QStringLiteral("Monster.DB"))))
        : std::make_unique<Dataset>(
            openSqliteFile(m_dir->filePath(QStringLiteral("GEEM2.DB")))
                ->openTable(kind == TableId::Items ? QStringLiteral("StdItems")
                                                   : QStringLiteral("Monster")));
    QCOMPARE(contents(*reread), stored);
}

void TestTextImport::fixtureRoundTrip_data()
{
    // The form is a name here, not the Form enum, because the test hands it to
    // StorageForms::fromName(). Two forms, three tables and two formats give 12 rows.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("format");
    for (const char *form : {"paradox", "sqlite"}) {
        for (const char *table : {"StdItems", "Monster", "Magic"}) {
            for (const int format : {int(ExportFormat::Txt), int(ExportFormat::Csv)}) {
                QTest::addRow(
                    "%s %s %s", form, table, format == int(ExportFormat::Txt) ? "txt" : "csv")
                    << QString::fromLatin1(form) << QString::fromLatin1(table) << format;
            }
        }
    }
}

// Exports a real table, empties it and imports the exported file again; every value has to come
// back as it was, with no error lines.
void TestTextImport::fixtureRoundTrip()
{
    QFETCH(QString, form);
    QFETCH(QString, table);
    QFETCH(int, format);
    const QString source = FixtureCopy::geeDatabase();
    if (!QDir(source).exists())
        QSKIP("the GEE fixture is not there");
    const QString db = m_dir->filePath(QStringLiteral("DB"));
    // The import rewrites the database, so it works on a writable copy in the test's own folder.
    QVERIFY(FixtureCopy::copyWritable(source, db));

    const auto storageForm = *StorageForms::fromName(form);
    const auto database = StorageForms::open(
        storageForm, db, QStringLiteral("Herodb.MDB"), QStringLiteral("GEEM2.db"));
    QCOMPARE(database.form, storageForm);
    Dataset dataset(StorageForms::openTable(database, table));
    const TableId kind = *tableNamed(table);
    const QStringList before = contents(dataset);
    // Guards against a hollow pass: an empty or tiny table would survive the round trip without
    // proving much.
    QVERIFY(before.size() > 100);

    TextExportOptions options;
    options.table = kind;
    options.format = ExportFormat(format);
    options.folder = m_dir->path();
    options.separator = u';';
    const QString file = TextExport::run(dataset, options).value().files.first();

    TextImportOptions importOptions;
    importOptions.table = kind;
    importOptions.emptyFirst = true;
    const Outcome<ImportedRows> result = TextImport::run(
        dataset, ImportParser::prepare(ImportParser::fileText(bytesOf(file))), importOptions);
    QVERIFY2(result.ok(), qPrintable(failureText(result)));
    QCOMPARE(result.value().errorLines, QStringList());
    QCOMPARE(result.value().appended, before.size());

    // Read afresh from disk. Items are numbered anew, so their Idx is compared apart.
    Dataset reread(StorageForms::openTable(database, table));
    // The field from which contents() starts. For items it is 1, which skips Idx; the other tables
    // are compared in full.
    const int first = kind == TableId::Items ? 1 : 0;
    // What the open dataset shows after the import and what the disk holds must agree, before
    // either is compared with the original.
    QCOMPARE(contents(reread, first), contents(dataset, first));
    QStringList expected = before;
    if (first == 1) {
        // Drops the part before the first bar, so "0|木剑|5|1" becomes "木剑|5|1" and lines up with
        // rows read from field 1.
        for (QString &row : expected)
            row = row.section(u'|', 1);
        // Idx has to run from 0 without gaps in stored order, whatever numbers the fixture had.
        for (int i = 0; i < reread.storedRowCount(); ++i)
            QCOMPARE(reread.storedTextAt(i, 0), QString::number(i));
    }
    QCOMPARE(contents(reread, first), expected);
}

// Supplies main() without creating an application object, so a test added here can't count on an
// event loop. The .moc include that follows is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_APPLESS_MAIN(TestTextImport)
#include "tst_textimport.moc"
