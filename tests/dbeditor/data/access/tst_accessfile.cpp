// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "failureof.h"
#include "filebytes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <memory>

namespace {

const QString heroFixture = QStringLiteral(TARNEL_FIXTURES_DIR "/gom-server/Mud2/DB/HeroDB.MDB");
const QString staleCounterFixture
    = QStringLiteral(TARNEL_FIXTURES_DIR "/access-stale-counter/HeroDB.MDB");
constexpr int pageSize = 4096; // the fixture is a Jet 4 file
// Pages count from 0, so this one starts at byte 20 * 4096 = 81920.
constexpr int itemsDefinitionPage = 20; // StdItems' table definition in the fixture

// Matches the name exactly, case included, and gives -1 when there is none. Callers either check
// for that or look up with QList::value(), which accepts it.
int fieldIndex(const QList<Field> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name)
            return i;
    }
    return -1;
}

} // namespace

// Checks the Access reader against known figures from a fixture, against mdb-export, and against
// files that are cut, overwritten or edited. Tests work on a copy in a temporary folder or on
// bytes written to a new file there, so the fixtures stay unchanged. Most failures are compared by
// the kind of ToolkitError: damage must surface as an error, not as fewer rows. Tests that need a
// fixture skip when it is absent.
class TestAccessFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void tables_data();
    void tables();
    void values_data();
    void values();
    void fieldTypes();
    void sameAsMdbExport_data();
    void sameAsMdbExport();
    void openTableIgnoresCase();
    void writesRefused();
    void missingFile();
    void foreignFile_data();
    void foreignFile();
    void corruptPagesDoNotCrash_data();
    void corruptPagesDoNotCrash();
    void cutFileIsNeverHalfRead_data();
    void cutFileIsNeverHalfRead();
    void rowCounterOfTheDefinition_data();
    void rowCounterOfTheDefinition();

private:
    QString copyOfHeroFile();

    // Replaced by init() before each function and data row; the previous folder is deleted with
    // its files at that point.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAccessFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Gives an empty string when copying fails. The target name is fixed and QFile::copy() does not
// overwrite, so a second call within one test would fail; call it once and keep the path.
QString TestAccessFile::copyOfHeroFile()
{
    const QString copy = m_dir->filePath(QStringLiteral("HeroDB.MDB"));
    if (!QFile::copy(heroFixture, copy))
        return {};
    // The copy takes over the fixture's permissions, which may be read-only. Making it writable
    // ensures that writesRefused() tests the reader's own refusal and not the file system's.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// The sum runs over one column of all rows, so it catches wrong values that correct row and field
// counts would hide. Tables listed twice have two columns summed.
void TestAccessFile::tables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("summed");
    QTest::addColumn<qint64>("sum");
    // As mdb-export shows the fixture.
    QTest::newRow("StdItems") << "StdItems" << 735 << 62 << "Idx"
                              << "Price" << qint64(49939865);
    QTest::newRow("StdItems M_ID") << "StdItems" << 735 << 62 << "Idx"
                                   << "M_ID" << qint64(809995);
    QTest::newRow("Monster") << "Monster" << 510 << 23 << "Name"
                             << "Exp" << qint64(14591180);
    QTest::newRow("Monster HP") << "Monster" << 510 << 23 << "Name"
                                << "HP" << qint64(870420);
    QTest::newRow("Magic") << "Magic" << 56 << 45 << "MagID"
                           << "Spell" << qint64(846);
}

void TestAccessFile::tables()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(int, fields);
    QFETCH(QString, first);
    QFETCH(QString, summed);
    QFETCH(qint64, sum);
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    auto file = openAccessFile(copyOfHeroFile());
    // The order counts in this comparison, and the list must hold the user tables only, without
    // the system tables an Access file also carries.
    QCOMPARE(file->tableNames(),
        (QStringList {
            QStringLiteral("Magic"), QStringLiteral("Monster"), QStringLiteral("StdItems")}));
    const auto storage = file->openTable(table);
    QCOMPARE(storage->tableName(), table);
    const QList<Field> list = storage->fields();
    QCOMPARE(list.size(), fields);
    QCOMPARE(list.first().name, first);
    // M_ID is the last column in all three tables, so a reader that drops or reorders trailing
    // columns fails here.
    QCOMPARE(list.last().name, QStringLiteral("M_ID"));
    const QList<Row> all = storage->readAll();
    QCOMPARE(all.size(), rows);
    const int column = fieldIndex(list, summed);
    // Stops before -1 can be used as an index into the row.
    QVERIFY(column >= 0);
    qint64 total = 0;
    for (const Row &row : all) {
        QCOMPARE(row.values.size(), fields);
        // A null would have another type, so this also proves that no row is blank in the summed
        // column.
        QCOMPARE(row.values[column].typeId(), QMetaType::LongLong);
        total += row.values[column].toLongLong();
    }
    QCOMPARE(total, sum);
    // Reading again gives the same rows.
    QCOMPARE(storage->readAll().size(), rows);
}

// Row numbers start at 0, so "item 100" is row 99 and the last of 735 items is row 734.
void TestAccessFile::values_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    const auto text = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };
    // The qint64 parameter makes the variant a LongLong. A plain int literal would make an Int and
    // fail the type check in values().
    const auto integer = [](qint64 value) { return QVariant(value); };
    // Rows in file order, as mdb-export lists them.
    QTest::newRow("first item") << "StdItems" << 0 << "Name" << text("天灵袍(男)");
    // The first row in the file has Idx 734, so this fails if rows come back sorted by Idx instead
    // of in file order.
    QTest::newRow("first item idx") << "StdItems" << 0 << "Idx" << integer(734);
    QTest::newRow("first item M_ID") << "StdItems" << 0 << "M_ID" << integer(1471);
    QTest::newRow("first item price") << "StdItems" << 0 << "Price" << integer(80000);
    // A Byte column is unsigned; read as a signed char, 255 would come out as -1.
    QTest::newRow("byte 255") << "StdItems" << 0 << "Color" << integer(255);
    QTest::newRow("second item") << "StdItems" << 1 << "Name" << text("职业介绍信");
    QTest::newRow("item 100") << "StdItems" << 99 << "Name" << text("黑色水晶戒指");
    QTest::newRow("item 100 M_ID") << "StdItems" << 99 << "M_ID" << integer(833);
    QTest::newRow("last item") << "StdItems" << 734 << "Name" << text("超级祝福油");
    QTest::newRow("last item price") << "StdItems" << 734 << "Price" << integer(20000);
    QTest::newRow("first monster") << "Monster" << 0 << "Name" << text("鹿");
    QTest::newRow("last monster") << "Monster" << 509 << "Name" << text("四一女道");
    QTest::newRow("last monster M_ID") << "Monster" << 509 << "M_ID" << integer(510);
    QTest::newRow("first skill") << "Magic" << 0 << "MagName" << text("火球术");
    // A blank cell must be an invalid QVariant, not an empty string, and for numbers not 0.
    QTest::newRow("blank text is null") << "Magic" << 0 << "Descr" << QVariant();
    QTest::newRow("last skill") << "Magic" << 55 << "MagName" << text("群毒术");
    QTest::newRow("blank number is null") << "Magic" << 55 << "Delay" << QVariant();
    // Digits in a text column stay text: the expected value is the string "3", not an integer.
    QTest::newRow("last skill descr") << "Magic" << 55 << "Descr" << text("3");
}

void TestAccessFile::values()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    // The database object is a temporary that goes away at the end of this statement, so the
    // storage must remain usable without the caller holding on to the file.
    const auto storage = openAccessFile(copyOfHeroFile())->openTable(table);
    const int column = fieldIndex(storage->fields(), field);
    QVERIFY(column >= 0);
    const QVariant read = storage->readAll().at(row).values.at(column);
    // Compared separately because QVariant treats numbers of different types as equal when their
    // values match.
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read, value);
}

void TestAccessFile::fieldTypes()
{
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    const auto storage = openAccessFile(copyOfHeroFile())->openTable(QStringLiteral("StdItems"));
    const QList<Field> fields = storage->fields();
    const auto field = [&](const char *name) {
        // For an unknown name, value(-1) returns a default Field instead of reading out of range,
        // and the comparisons below then decide.
        return fields.value(fieldIndex(fields, QString::fromLatin1(name)));
    };
    QCOMPARE(field("Name").type, FieldType::Text);
    QCOMPARE(field("Name").size, 30); // Text (30): characters, not bytes of UTF-16
    QCOMPARE(field("Idx").type, FieldType::Integer); // Long Integer
    QCOMPARE(field("Color").type, FieldType::Integer); // Byte
    QCOMPARE(field("M_ID").type, FieldType::Integer);
}

void TestAccessFile::sameAsMdbExport_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("StdItems") << "StdItems";
    QTest::newRow("Monster") << "Monster";
    QTest::newRow("Magic") << "Magic";
}

// Compares every cell of a table with mdb-export's output, where tables() and values() look at
// sums and samples. Both read the same copy, and the rows must come in the same order.
void TestAccessFile::sameAsMdbExport()
{
    QFETCH(QString, table);
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    const QString exporter = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (exporter.isEmpty())
        QSKIP("mdbtools' mdb-export is not installed");
    const QString path = copyOfHeroFile();
    QProcess process;
    // Tab as the delimiter and no quoting let each line be compared with the joined cells
    // directly. This works as long as no value contains a tab or a line break.
    process.start(
        exporter, {QStringLiteral("-d"), QStringLiteral("\t"), QStringLiteral("-Q"), path, table});
    // Waiting this way needs no event loop, which matters because the test main creates no
    // application object. It also returns false when the program fails to start.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The output ends in a newline, so split() leaves an empty last element that would make the
    // row count one too high.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const auto storage = openAccessFile(path)->openTable(table);
    QStringList names;
    for (const Field &field : storage->fields())
        names.append(field.name);
    // takeFirst() also removes the header line, so that afterwards lines[i] belongs to rows[i] and
    // the two sizes can be compared.
    QCOMPARE(names.join(QLatin1Char('\t')), lines.takeFirst());
    const QList<Row> rows = storage->readAll();
    QCOMPARE(rows.size(), lines.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList cells;
        // Nulls and empty texts both become empty cells, so this comparison cannot tell them
        // apart; the blank rows of values_data() do.
        for (const QVariant &value : rows[i].values)
            cells.append(value.isValid() ? value.toString() : QString());
        QCOMPARE(cells.join(QLatin1Char('\t')), lines[i]);
    }
}

void TestAccessFile::openTableIgnoresCase()
{
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    auto file = openAccessFile(copyOfHeroFile());
    // The storage reports the name as spelled in the file, not as the caller typed it.
    QCOMPARE(file->openTable(QStringLiteral("stditems"))->tableName(), QStringLiteral("StdItems"));
    // "Items" is part of "StdItems", so this also shows that the whole name has to match.
    QCOMPARE(
        failureOf([&] { file->openTable(QStringLiteral("Items")); }), QStringLiteral("Missing"));
}

// Tries each way of changing data and expects the same ReadOnly error from all, then checks that
// the file is still byte for byte what it was.
void TestAccessFile::writesRefused()
{
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    const QString path = copyOfHeroFile();
    const QByteArray before = bytesOf(path);
    {
        // The inner scope closes the table and the file before the bytes are compared, so anything
        // written on closing would be noticed too.
        auto file = openAccessFile(path);
        auto storage = file->openTable(QStringLiteral("StdItems"));
        QVERIFY(storage->isReadOnly());
        const QList<Row> rows = storage->readAll();
        Row changed = rows[0];
        // The new value makes this a real change, so the update cannot be passed over as having
        // nothing to do.
        changed.values[1] = QStringLiteral("改名");
        Row added = rows[0];
        const QList<std::function<void()>> writes {
            [&] { storage->updateRow(0, rows[0], changed); },
            [&] { storage->insertRow(rows.size(), added); },
            [&] { storage->deleteRow(0, rows[0]); },
            [&] { file->execute(QStringLiteral("DELETE FROM StdItems")); },
        };
        for (const auto &write : writes) {
            // Only ToolkitError is caught; an exception of any other type escapes and fails the
            // test.
            try {
                write();
                QFAIL("a write to an Access file was accepted");
            } catch (const ToolkitError &error) {
                QCOMPARE(error.kind(), ToolkitError::Kind::ReadOnly);
                QCOMPARE(
                    error.message(), QStringLiteral("此平台上的Access数据库只能读取，不能修改"));
            }
        }
        // Unlike the writes above, these calls must not throw on a read-only table, and the rows
        // must still be readable after them.
        storage->beginBulk();
        storage->endBulk();
        storage->flush();
        QCOMPARE(storage->readAll().size(), rows.size());
    }
    QCOMPARE(QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256),
        QCryptographicHash::hash(before, QCryptographicHash::Sha256));
}

void TestAccessFile::missingFile()
{
    // Opening alone has to throw here; no table is asked for.
    QCOMPARE(failureOf([&] { openAccessFile(m_dir->filePath(QStringLiteral("none.mdb"))); }),
        QStringLiteral("Missing"));
}

void TestAccessFile::foreignFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    // Without the fixture this stays empty, and the function returns early after the rows that
    // build their own content, so those still run.
    const QByteArray hero = QFile::exists(heroFixture) ? bytesOf(heroFixture) : QByteArray();

    QTest::newRow("empty") << QByteArray() << "Damaged";
    QTest::newRow("text") << QByteArray("Idx,Name\r\n0,金创药\r\n").repeated(1000) << "Damaged";
    QByteArray sqlite("SQLite format 3");
    // The constructor stops at the end of the C string, so the zero byte that completes SQLite's
    // 16-byte signature is added by hand. The padding after it rules out a refusal for size alone.
    sqlite.append('\0');
    QTest::newRow("sqlite file") << sqlite + QByteArray(3 * pageSize, '\0') << "Damaged";
    if (hero.isEmpty())
        return;
    // The 64 bytes kept start like a real Access file, so the refusal has to come from the missing
    // rest of the first page.
    QTest::newRow("header only") << hero.left(64) << "Damaged";
    QTest::newRow("cut at three pages and a bit") << hero.left(3 * pageSize + 100) << "Damaged";
    // Whole pages this time, 8192 bytes, but only pages 0 and 1; the catalog's definition is on
    // page 2.
    QTest::newRow("two pages") << hero.left(2 * pageSize) << "Damaged";
    QByteArray signature = hero;
    signature[4] = 'X';
    QTest::newRow("wrong signature") << signature << "Damaged";
    QByteArray version = hero;
    // A version that is not known gives Unsupported, not Damaged: the file may be intact but of a
    // kind the reader does not handle.
    version[0x14] = 9;
    QTest::newRow("unknown version") << version << "Unsupported";
    QByteArray catalog = hero;
    // The first byte of a page is its type, so only the type of page 2 changes while its content
    // stays intact.
    catalog[2 * pageSize] = 1;
    QTest::newRow("catalog page not a table definition") << catalog << "Damaged";
}

void TestAccessFile::foreignFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    const QString path = m_dir->filePath(QStringLiteral("foreign.mdb"));
    writeFile(path, content);
    // The error may come from opening or from listing the tables, so both calls are inside the
    // lambda. The check below makes sure that a refused file is left unchanged.
    QCOMPARE(failureOf([&] { openAccessFile(path)->tableNames(); }), kind);
    QCOMPARE(bytesOf(path), content);
}

void TestAccessFile::corruptPagesDoNotCrash_data()
{
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<int>("pageCount");
    // Fixed seeds give the same bytes in each run, so a crash can be repeated.
    QTest::addColumn<quint32>("seed");
    QTest::newRow("catalog data page") << 3 << 1 << 1u;
    QTest::newRow("first data pages") << 3 << 20 << 2u;
    // 1000 pages is more than the file has; the test clips the range at the end of the file.
    QTest::newRow("all pages after the catalog") << 3 << 1000 << 3u;
    QTest::newRow("catalog definition body") << 2 << 1 << 4u;
    QTest::newRow("everything after the header page") << 1 << 1000 << 5u;
    QTest::newRow("middle pages") << 60 << 40 << 6u;
}

// Overwrites a range of pages with random bytes and reads all tables that can still be found.
// Success and a Damaged error are both accepted; a crash, another exception or another error kind
// is not.
void TestAccessFile::corruptPagesDoNotCrash()
{
    QFETCH(int, firstPage);
    QFETCH(int, pageCount);
    QFETCH(quint32, seed);
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    QByteArray content = bytesOf(heroFixture);
    QRandomGenerator random(seed);
    // For "middle pages" this gives bytes 60 * 4096 = 245760 up to 100 * 4096 = 409600, the end
    // not included.
    const qsizetype end
        = std::min<qsizetype>(content.size(), qsizetype(firstPage + pageCount) * pageSize);
    // Keep each page's type byte when it is the catalog, so the header check lets libmdb in.
    for (qsizetype i = qsizetype(firstPage) * pageSize; i < end; ++i) {
        // Skips a single byte, the type of page 2 at offset 8192. It matters only for ranges that
        // start at page 1 or 2; those starting later never reach it.
        if (i == 2 * pageSize)
            continue;
        content[i] = char(random.bounded(256));
    }
    const QString path = m_dir->filePath(QStringLiteral("corrupt.mdb"));
    writeFile(path, content);

    // Damaged is the right answer; libmdb skipping what it cannot read is acceptable too. The
    // test is that the process survives and nothing but a ToolkitError comes out.
    try {
        auto file = openAccessFile(path);
        for (const QString &name : file->tableNames()) {
            // Each table has its own try, so one damaged table does not keep the others from being
            // read. The outer catch is for failures in opening the file or listing its tables.
            try {
                const auto storage = file->openTable(name);
                const QList<Row> rows = storage->readAll();
                // Rows that do come out of a damaged file must still have one value per field,
                // since callers index them by column.
                for (const Row &row : rows)
                    QCOMPARE(row.values.size(), storage->fields().size());
            } catch (const ToolkitError &error) {
                QVERIFY2(error.kind() == ToolkitError::Kind::Damaged, qPrintable(error.message()));
            }
        }
    } catch (const ToolkitError &error) {
        QVERIFY2(error.kind() == ToolkitError::Kind::Damaged, qPrintable(error.message()));
    }
}

void TestAccessFile::cutFileIsNeverHalfRead_data()
{
    QTest::addColumn<int>("pages"); // whole pages kept of the 148
    // 147 drops only the last page. 20 keeps pages 0 to 19, so the definition of StdItems on page
    // 20 is gone as well.
    for (int pages : {147, 140, 120, 100, 80, 60, 20})
        QTest::addRow("%d pages", pages) << pages;
}

void TestAccessFile::cutFileIsNeverHalfRead()
{
    // A copy cut short at a page boundary passes the header check; libmdb alone would read the
    // pages still there, warn on stderr and report fewer rows.
    QFETCH(int, pages);
    if (!QFile::exists(heroFixture))
        QSKIP("the GOM server fixture (HeroDB.MDB) is not available");
    const QByteArray content = bytesOf(heroFixture);
    // The page numbers in the data rows hold only for a fixture of exactly 148 * 4096 = 606208
    // bytes.
    QCOMPARE(content.size(), 148 * pageSize);
    const QString path = m_dir->filePath(QStringLiteral("cut.mdb"));
    writeFile(path, content.left(qsizetype(pages) * pageSize));

    const QList<std::pair<QString, qsizetype>> whole {{QStringLiteral("StdItems"), 735},
        {QStringLiteral("Monster"), 510}, {QStringLiteral("Magic"), 56}};
    int refused = 0;
    for (const auto &[name, count] : whole) {
        try {
            // The file is opened afresh for each table, so a failure with one has no effect on the
            // next.
            const QList<Row> rows = openAccessFile(path)->openTable(name)->readAll();
            QCOMPARE(rows.size(), count); // all of it, or nothing
        } catch (const ToolkitError &error) {
            QVERIFY2(error.kind() == ToolkitError::Kind::Damaged, qPrintable(error.message()));
            ++refused;
        }
    }
    // At least one table must be refused at every cut, even with only the last page missing.
    // Without this, a cut that hit no table would pass and prove nothing.
    QVERIFY(refused > 0);
}

// The counter is the row count stored in StdItems' definition page, set here below, at and above
// the 735 rows the table really holds.
void TestAccessFile::rowCounterOfTheDefinition_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("counter"); // -1 keeps the source's
    QTest::addColumn<int>("rows"); // -1: refused as damaged
    // Access keeps the counter loosely: a lower one is stale, never a reason to refuse.
    QTest::newRow("real file with a stale counter") << staleCounterFixture << -1 << 735;
    QTest::newRow("counter of zero") << heroFixture << 0 << 735;
    // Reading must go by the rows found: a reader that stopped at the counter would return 734
    // here and none for a counter of zero.
    QTest::newRow("counter one short") << heroFixture << 734 << 735;
    QTest::newRow("counter right") << heroFixture << 735 << 735;
    // More counted than stored means rows on pages that cannot be read.
    QTest::newRow("counter one over") << heroFixture << 736 << -1;
    QTest::newRow("counter far over") << heroFixture << 100000 << -1;
}

void TestAccessFile::rowCounterOfTheDefinition()
{
    QFETCH(QString, source);
    QFETCH(int, counter);
    QFETCH(int, rows);
    if (!QFile::exists(source))
        QSKIP("the Access fixtures are not available");
    QByteArray content = bytesOf(source);
    // The counter is a 32-bit little-endian number 16 bytes into the definition page, at 20 * 4096
    // + 16 = 81936. For 735 the bytes are DF 02 00 00. A counter of -1 leaves the file as it is.
    if (counter >= 0)
        qToLittleEndian<quint32>(
            quint32(counter), content.data() + itemsDefinitionPage * pageSize + 16);
    const QString path = m_dir->filePath(QStringLiteral("counter.mdb"));
    writeFile(path, content);
    // Any of the three calls may be the one that throws; what counts is that no rows are handed
    // out.
    if (rows < 0) {
        QCOMPARE(failureOf([&] {
            openAccessFile(path)->openTable(QStringLiteral("StdItems"))->readAll();
        }),
            QStringLiteral("Damaged"));
        return;
    }
    const QList<Row> read = openAccessFile(path)->openTable(QStringLiteral("StdItems"))->readAll();
    QCOMPARE(read.size(), qsizetype(rows));
    // The same rows as the file with the right counter.
    const QList<Row> original
        = openAccessFile(copyOfHeroFile())->openTable(QStringLiteral("StdItems"))->readAll();
    // The size alone would not show rows that were repeated or read from the wrong place, so both
    // ends are compared with the unedited file. The copy is named HeroDB.MDB and does not collide
    // with counter.mdb in the same folder.
    QCOMPARE(read.last().values, original.last().values);
    QCOMPARE(read.first().values, original.first().values);
}

QTEST_APPLESS_MAIN(TestAccessFile)
#include "tst_accessfile.moc"
