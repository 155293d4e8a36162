// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/paradox/paradoxfilelock.h"
#include "data/paradox/paradoxtable.h"
#include "failureof.h"
#include "filebytes.h"
#include "writefailure.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdio>
// Debian's paradox.h includes iconv.h, which belongs outside the extern "C" block below. pxlib
// for Windows is built without iconv, and MinGW has no iconv.h.
#if __has_include(<iconv.h>)
#include <iconv.h>
#endif
extern "C" {
#include <paradox.h>
}

#include <functional>
#include <memory>
#include <thread>

namespace {

// The folder is fixed at build time. The tests that need a table from it skip themselves when the
// file is absent.
const QString FixtureFolder = QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server/Mud2/DB/");

/// Copies a fixture into `dir` so that it may be written; empty when the fixture is absent.
QString copyFixture(const QTemporaryDir &dir, const QString &name)
{
    const QString target = dir.filePath(name);
    // QFile::copy() does not overwrite, so a second copy of the same name into `dir` would also
    // give empty text. Tests use a new folder each time.
    if (!QFile::copy(FixtureFolder + name, target))
        return {};
    // The copy takes over the permissions of the original, which may be read only; without this
    // the write tests would be refused for the wrong reason.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Reads an unsigned 16-bit number, low byte first, as the header stores it: bytes 00 08 give
// 0x800. `at` is not checked, so both bytes must lie inside `bytes`.
quint16 u16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The 32-bit counterpart of u16(); four bytes from `at` must be there.
quint32 u32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Given to pxlib as its error handler so that its messages do not reach the test output;
// pxlibRecords() goes by the return codes instead.
void ignorePxlibError(pxdoc_t *, int, const char *, void *) { }

/// Every record of a table file as pxlib alone reads it (its plain record loop, no checks of
/// ours), or nothing when pxlib cannot open the file.
std::optional<QList<QByteArray>> pxlibRecords(const QString &path)
{
    pxdoc_t *doc = PX_new2(ignorePxlibError, nullptr, nullptr, nullptr);
    // The document exists even when the open fails, so it is deleted on this path as well.
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(doc);
        return std::nullopt;
    }
    QList<QByteArray> records;
    const int count = PX_get_num_records(doc);
    for (int i = 0; i < count; ++i) {
        // The record stays raw and undecoded. Comparing these bytes finds changes that would
        // vanish in decoded values, such as other filler after a text.
        QByteArray record(PX_get_recordsize(doc), '\0');
        // One unreadable record drops the whole result, so a partial list cannot pass for a full
        // table.
        if (!PX_get_record(doc, i, record.data())) {
            PX_delete(doc);
            return std::nullopt;
        }
        records.append(record);
    }
    PX_delete(doc);
    return records;
}

// Position of the field with exactly this name, case included, or -1. Most callers use the result
// as an index at once, so they must name a field that exists.
int fieldIndex(const TableStorage &table, const QString &name)
{
    const auto fields = table.fields();
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name == name)
            return i;
    }
    return -1;
}

/// Header offsets a rewrite may change: record count, block counts and links, auto-increment.
bool rewrittenHeaderByte(int at)
{
    // The upper bounds are exclusive: 0x11 may change, 0x12 may not. insertDelete() fails on a
    // difference at another header offset.
    return (at >= 0x06 && at < 0x12) || (at >= 0x3A && at < 0x3C) || (at >= 0x49 && at < 0x4F);
}

// One record takes 4 + 14 + 2 + 8 = 28 bytes. The 14 bytes of Name hold seven Chinese characters
// in GBK. The storage tests that change `values[1]` of a sample row mean Name.
QList<Field> sampleFields()
{
    return {{QStringLiteral("Idx"), FieldType::Long, 0, false},
        {QStringLiteral("Name"), FieldType::Alpha, 14, false},
        {QStringLiteral("Mode"), FieldType::Short, 0, false},
        {QStringLiteral("Rate"), FieldType::Number, 0, false}};
}

// The values follow the order of sampleFields(). Index 150 gives mode 50 and rate 37.5; the
// remainder keeps the mode within a Short however large the index is.
Row sampleRow(qint64 idx, const QString &name)
{
    return Row {{idx, name, qint64(idx % 100), idx / 4.0}, 0};
}

/// A new table of `count` sample rows (several data blocks), its path in `dir`.
QString sampleTable(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("Sample.DB"));
    Paradox::createTable(path, QStringLiteral("Sample"), sampleFields());
    const auto table = Paradox::openTable(path);
    // In a group the inserts reach the file as one rewrite at the end; outside one, each insert
    // would rewrite the whole table.
    table->beginBulk();
    for (int i = 0; i < count; ++i) {
        // Row i has index i and the name "行i", so a test can tell from the values which row ended
        // up at a position.
        Row row = sampleRow(i, QStringLiteral("行%1").arg(i));
        table->insertRow(i, row);
    }
    table->endBulk();
    return path;
}

/// The write of one test step: an in-place update, or an insert or delete (a rewrite).
enum class Write { Update, Insert, Delete };

/// Runs `write` on `table` at row `pos` of `rows` (the rows as that table read them); the
/// updated or inserted row gets `name`.
void runWrite(
    TableStorage &table, const QList<Row> &rows, Write write, int pos, const QString &name)
{
    // The one place where the lock and two-writer tests turn a data row into a call, so they run
    // the same checks over in-place and rewriting writes.
    switch (write) {
    case Write::Update: {
        // Just the name differs from the row as read, and `rows.at(pos)` goes along as the row the
        // caller believes is stored.
        Row after = rows.at(pos);
        after.values[1] = name;
        table.updateRow(pos, rows.at(pos), after);
        return;
    }
    case Write::Insert: {
        // The index is negative, -100 for position 100, so the new row cannot be mistaken for one
        // of the rows numbered from 0 by sampleTable().
        Row row = sampleRow(-pos, name);
        table.insertRow(pos, row);
        return;
    }
    case Write::Delete:
        // `name` plays no part in a delete.
        table.deleteRow(pos, rows.at(pos));
        return;
    }
}

} // namespace

// Tests of the Paradox table storage, on copies of real server tables and on tables built here.
// The usual pattern is to write through one storage and then look at the file from outside:
// through a freshly opened storage, as raw bytes, or through pxlib alone. That way the storage's
// own memory cannot hide a wrong file. For refused writes the raw bytes before and after must be
// equal.
class TestParadoxTable : public QObject
{
    Q_OBJECT

private slots:
    void fixtureShape_data();
    void fixtureShape();
    void fixtureValues_data();
    void fixtureValues();
    void openMissingFile();

    void updateWritesInPlace();
    void updateKeepsUntouchedBytes();
    void updateRefusesAfterOtherWriter();
    void writesOnlyOverTheRowShown_data();
    void writesOnlyOverTheRowShown();
    void groupOutcomes();
    void insertDelete_data();
    void insertDelete();
    void deleteEveryRow();
    void emptyingChecksEveryRow_data();
    void emptyingChecksEveryRow();
    void bulkRewritesOnceAtEnd();
    void bulkFailureKeepsFileAndDropsGroup();
    void failedRewriteKeepsTheTable_data();
    void failedRewriteKeepsTheTable();
    void lockedFile();
    void writeProtectedFileIsReadOnly();
    void keyedTableIsReadOnly();
    void writerWaitsForNoOneElse_data();
    void writerWaitsForNoOneElse();
    void twoWritersLoseNothing_data();
    void twoWritersLoseNothing();
    void postIntoReplacedFileRefused();

    void values_data();
    void values();
    void invalidValues_data();
    void invalidValues();
    void alphaCut_data();
    void alphaCut();
    void autoIncrement();

    void createTable();
    void createTableReplacesOldTable();
    void createTableRejects_data();
    void createTableRejects();

    void largeTable();

private:
    QString requireFixture(const QTemporaryDir &dir, const QString &name);
};

// Gives empty text both for an absent fixture and for a failed copy; REQUIRE_FIXTURE turns either
// into a skip.
QString TestParadoxTable::requireFixture(const QTemporaryDir &dir, const QString &name)
{
    return QFile::exists(FixtureFolder + name) ? copyFixture(dir, name) : QString();
}

// A macro because QSKIP returns from the function it stands in: inside a helper it would leave the
// helper alone, and the test would go on without a file. It also declares `var` in the test.
#define REQUIRE_FIXTURE(var, dir, name)                                                            \
    const QString var = requireFixture(dir, name);                                                 \
    if (var.isEmpty())                                                                             \
        QSKIP("the real server tables are not in " TARNEL_FIXTURES_DIR);

// `size` is the width of an Alpha field; the number fields in these rows report 0. The types
// travel as int and are compared as int.
void TestParadoxTable::fixtureShape_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");

    QTest::newRow("Magic") << "Magic.DB" << 266 << 46 << "MagName" << int(FieldType::Alpha) << 30;
    QTest::newRow("Magic.Descr") << "Magic.DB" << 266 << 46 << "Descr" << int(FieldType::Alpha)
                                 << 18;
    QTest::newRow("Monster.HP") << "Monster.DB" << 951 << 24 << "HP" << int(FieldType::Number) << 0;
    QTest::newRow("Monster.Race") << "Monster.DB" << 951 << 24 << "Race" << int(FieldType::Short)
                                  << 0;
    QTest::newRow("StdItems.Idx") << "StdItems.DB" << 1179 << 58 << "Idx" << int(FieldType::Long)
                                  << 0;
    // The last of the 58 fields: a slip in walking the field list would show here at the latest.
    QTest::newRow("StdItems.last")
        << "StdItems.DB" << 1179 << 58 << "InsuranceGold" << int(FieldType::Long) << 0;
}

void TestParadoxTable::fixtureShape()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, fields);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(int, size);
    if (!QFile::exists(FixtureFolder + file))
        QSKIP("the real server tables are not in " TARNEL_FIXTURES_DIR);

    const auto table = Paradox::openTable(FixtureFolder + file);
    // Dropping three characters takes off ".DB": "Magic.DB" must report the table name "Magic".
    QCOMPARE(table->tableName(), file.chopped(3));
    QCOMPARE(table->fields().size(), fields);
    QCOMPARE(table->readAll().size(), rows);
    // Plain unkeyed tables: read only at most because the shared files themselves are.
    QVERIFY2(!table->isReadOnly() || table->readOnlyReason().contains(QStringLiteral("只读文件")),
        qPrintable(table->readOnlyReason()));
    const int index = fieldIndex(*table, field);
    // Stops here when the field is missing, since -1 would not be a valid index below.
    QVERIFY(index >= 0);
    QCOMPARE(int(table->fields().at(index).type), type);
    QCOMPARE(table->fields().at(index).size, size);
}

// Rows count from 0, so the last of the 266 in Magic.DB is 265. An empty QVariant stands for a
// blank field, which must not read as 0 or as empty text.
void TestParadoxTable::fixtureValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // Looked up with a separate decoder of the file format, not with this code.
    QTest::newRow("Magic first") << "Magic.DB" << 0 << "MagName" << QVariant("火球术");
    QTest::newRow("Magic first id") << "Magic.DB" << 0 << "MagID" << QVariant(qint64(1));
    QTest::newRow("Magic blank Descr") << "Magic.DB" << 0 << "Descr" << QVariant();
    // 819200 does not fit into 16 bits, so a value read from two bytes would be wrong here.
    QTest::newRow("Magic L15Train") << "Magic.DB" << 0 << "L15Train" << QVariant(qint64(819200));
    QTest::newRow("Magic 100") << "Magic.DB" << 100 << "MagName" << QVariant("英雄抗拒火环");
    QTest::newRow("Magic 100 Descr") << "Magic.DB" << 100 << "Descr" << QVariant("英雄");
    QTest::newRow("Magic last") << "Magic.DB" << 265 << "Descr" << QVariant("打开任务界面");
    QTest::newRow("Magic last blank") << "Magic.DB" << 265 << "NeedL2" << QVariant();
    QTest::newRow("Monster first") << "Monster.DB" << 0 << "Name" << QVariant("鸡");
    QTest::newRow("Monster HP") << "Monster.DB" << 0 << "HP" << QVariant(5.0);
    QTest::newRow("Monster 500") << "Monster.DB" << 500 << "Name" << QVariant("黑牙蜘蛛");
    QTest::newRow("Monster 500 HP") << "Monster.DB" << 500 << "HP" << QVariant(4000.0);
    QTest::newRow("Monster blank HP") << "Monster.DB" << 387 << "HP" << QVariant();
    // The name holds symbols as well as Chinese characters, and both must come through the
    // decoding.
    QTest::newRow("Monster last") << "Monster.DB" << 950 << "Name" << QVariant("≈生肖使者≈");
    QTest::newRow("Monster last blank") << "Monster.DB" << 950 << "CoolEye" << QVariant();
    QTest::newRow("StdItems first") << "StdItems.DB" << 0 << "Name" << QVariant("命运之书");
    QTest::newRow("StdItems zero") << "StdItems.DB" << 0 << "Shape" << QVariant(qint64(0));
    QTest::newRow("StdItems Looks") << "StdItems.DB" << 1 << "Looks" << QVariant(qint64(4327));
    // Together with the 0 in "StdItems zero", this shows that zero, negative and blank numbers are
    // told apart.
    QTest::newRow("StdItems negative") << "StdItems.DB" << 349 << "Shape" << QVariant(qint64(-1));
    // Blocks 73 and 64 stand in the chain after block 63 and 116: table order is chain order.
    QTest::newRow("StdItems block 73") << "StdItems.DB" << 628 << "Name" << QVariant("女娲の荣耀");
    QTest::newRow("StdItems block 64") << "StdItems.DB" << 1067 << "Name" << QVariant("主宰者马牌");
    // Here the index equals the row position, which confirms independently of the name that row
    // 1067 was reached.
    QTest::newRow("StdItems block 64 Idx")
        << "StdItems.DB" << 1067 << "Idx" << QVariant(qint64(1067));
    QTest::newRow("StdItems block 117") << "StdItems.DB" << 1157 << "Name" << QVariant("齐天(男)");
    QTest::newRow("StdItems last") << "StdItems.DB" << 1178 << "Name" << QVariant("宠物礼包");
    QTest::newRow("StdItems last blank") << "StdItems.DB" << 1178 << "Source" << QVariant();
}

void TestParadoxTable::fixtureValues()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    if (!QFile::exists(FixtureFolder + file))
        QSKIP("the real server tables are not in " TARNEL_FIXTURES_DIR);

    const auto table = Paradox::openTable(FixtureFolder + file);
    const auto rows = table->readAll();
    const QVariant actual = rows.at(row).values.at(fieldIndex(*table, field));
    // Blank or not is compared first, so that a blank field read as 0 is reported as just that.
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid()) {
        // QVariant counts numbers of different types as equal, so 5 as an integer would pass for
        // 5.0. The type is therefore compared on its own.
        QCOMPARE(actual.typeId(), expected.typeId());
        QCOMPARE(actual, expected);
    }
}

void TestParadoxTable::openMissingFile()
{
    QTemporaryDir dir;
    try {
        Paradox::openTable(dir.filePath(QStringLiteral("Nothing.DB")));
        QFAIL("a missing file opened");
    } catch (const ToolkitError &e) {
        // A missing file has a kind of its own, apart from a damaged one, and the message must say
        // which file it was.
        QCOMPARE(e.kind(), ToolkitError::Kind::Missing);
        QVERIFY(e.message().contains(QStringLiteral("Nothing.DB")));
    }
}

void TestParadoxTable::updateWritesInPlace()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Monster.DB"));
    const QByteArray original = bytesOf(path);
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();

    // One update covers a text, a fraction, a negative number and a value set to null, so several
    // encodings are written into the same record.
    Row after = rows.at(500);
    after.values[fieldIndex(*table, QStringLiteral("Name"))] = QStringLiteral("新名字");
    after.values[fieldIndex(*table, QStringLiteral("HP"))] = 1234.5;
    after.values[fieldIndex(*table, QStringLiteral("Lvl"))] = qint64(-7);
    after.values[fieldIndex(*table, QStringLiteral("Race"))] = QVariant();
    table->updateRow(500, rows.at(500), after);

    // Only the bytes of one record changed: same size, same header, one record-sized window.
    const QByteArray written = bytesOf(path);
    QCOMPARE(written.size(), original.size());
    // First and last offset at which the two images differ. If nothing was written, `first` stays
    // -1 and the check against 0x800 fails.
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written.at(i) != original.at(i)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // The header takes the first 0x800 bytes, so a lower offset would mean that an in-place update
    // touched it.
    QVERIFY(first >= 0x800);
    // Offsets 0 to 115 apart cover at most 116 bytes. A second record changed further away would
    // widen the distance past this.
    QVERIFY(last - first < 116);

    const auto reread = Paradox::openTable(path)->readAll();
    QCOMPARE(reread.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(reread.at(i).values, i == 500 ? after.values : rows.at(i).values);
    QCOMPARE(pxlibRecords(path)->size(), 951);
}

void TestParadoxTable::updateKeepsUntouchedBytes()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Monster.DB"));
    // Name of the first record (block 1, right after the block header) gets bytes that are
    // not GBK; they decode to U+FFFD, which has no GBK form of its own.
    QByteArray image = bytesOf(path);
    // The odd bytes go where the first record's text begins: 0x800 bytes of table header, then 6
    // bytes of block header.
    const QByteArray odd("\x80\x41\xFF\x42", 4);
    image.replace(0x800 + 6, odd.size(), odd);
    QVERIFY(writeFile(path, image));

    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    Row after = rows.at(0);
    // Another field is edited. If the whole record were encoded again from its decoded values, the
    // name would lose its odd bytes, so unedited fields must keep what is stored.
    after.values[fieldIndex(*table, QStringLiteral("Exp"))] = qint64(77);
    table->updateRow(0, rows.at(0), after);
    QCOMPARE(bytesOf(path).mid(0x800 + 6, 4), odd);

    // A rewrite keeps them too.
    Row extra = rows.at(1);
    // Inserted at position 1, so the first record stays at the same offset in the rewritten file
    // and the same four bytes can be compared.
    table->insertRow(1, extra);
    QCOMPARE(bytesOf(path).mid(0x800 + 6, 4), odd);
    const auto reread = Paradox::openTable(path)->readAll();
    QCOMPARE(
        reread.at(0).values.at(fieldIndex(*table, QStringLiteral("Exp"))), QVariant(qint64(77)));
}

void TestParadoxTable::updateRefusesAfterOtherWriter()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    const auto table = Paradox::openTable(path);
    // These rows become the stale ones: the file changes after this read, and the storage is not
    // told.
    const auto rows = table->readAll();

    // Another program changes a record behind our back.
    QByteArray image = bytesOf(path);
    // The fifth byte of the first record, inside the row that is about to be updated.
    image[0x800 + 6 + 4] = 'X';
    QVERIFY(writeFile(path, image));

    Row after = rows.at(0);
    after.values[fieldIndex(*table, QStringLiteral("Delay"))] = qint64(99);
    // The caller edits Delay and not the field that changed; the write is refused all the same,
    // because the stored record is no longer the one it was shown.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, table->updateRow(0, rows.at(0), after));
    QCOMPARE(bytesOf(path), image);
    Row extra = rows.at(0);
    // An insert rewrites the table, which could put the old record back over the other program's
    // X. It is refused too, and the comparison below shows that the X is still there.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, table->insertRow(0, extra));
    QCOMPARE(bytesOf(path), image);
}

void TestParadoxTable::writesOnlyOverTheRowShown_data()
{
    // True deletes the row, false updates it; both must compare the row shown with the stored one.
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("grouped");
    QTest::newRow("update") << false << false;
    QTest::newRow("update in a group") << false << true;
    QTest::newRow("delete") << true << false;
    QTest::newRow("delete in a group") << true << true;
}

void TestParadoxTable::writesOnlyOverTheRowShown()
{
    // A caller whose rows slid by one (a refused group left them renumbered) names position 5
    // while showing the row stored at 6: nothing may land on the row stored at 5.
    QFETCH(bool, remove);
    QFETCH(bool, grouped);
    QTemporaryDir dir;
    const QString path = sampleTable(dir, 20);
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    const QByteArray before = bytesOf(path);
    // The position is fixed at 5 and just the row shown varies, so one lambda serves both the
    // refused and the accepted case.
    const auto write = [&](const Row &shown) {
        if (grouped)
            table->beginBulk();
        Row after = shown;
        after.values[1] = QStringLiteral("改过");
        if (remove)
            table->deleteRow(5, shown);
        else
            table->updateRow(5, shown, after);
        if (grouped)
            table->endBulk();
    };

    // The refusal leaves the lambda before its endBulk(), so in the grouped cases the group is
    // still open afterwards and is ended here.
    QCOMPARE(failureOf([&] { write(rows.at(6)); }), QStringLiteral("Conflict"));
    if (grouped)
        table->endBulk();
    // Ending a group whose one write was refused must leave the file byte for byte as it was.
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(table->readAll().size(), rows.size());

    // The same storage then takes the matching row, so the refusal has not left it unusable.
    write(rows.at(5));
    const auto reread = Paradox::openTable(path)->readAll();
    QCOMPARE(reread.size(), remove ? rows.size() - 1 : rows.size());
    QCOMPARE(reread.at(4).values, rows.at(4).values);
    // After a delete the row with index 6 moves up to position 5; after an update index 5 is still
    // there under its new name.
    QCOMPARE(reread.at(5).values.at(0), QVariant(qint64(remove ? 6 : 5)));
    QCOMPARE(reread.at(5).values.at(1).toString(),
        remove ? rows.at(6).values.at(1).toString() : QStringLiteral("改过"));
    // The neighbour behind shows that exactly one row was touched: index 7 after a delete, 6 after
    // an update.
    QCOMPARE(reread.at(6).values.at(0), QVariant(qint64(remove ? 7 : 6)));
}

// Walks through what a group can come to: Kept when its end stored the changes, Dropped when the
// file is as it was at the start, and Unknown when a flush has stored a part of it.
void TestParadoxTable::groupOutcomes()
{
    using Outcome = TableStorage::GroupOutcome;
    QTemporaryDir dir;
    const QString path = sampleTable(dir, 20);
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();

    // A row given longer than its field is stored cut; as given, it is still the stored row.
    Row longName = sampleRow(99, QStringLiteral("一个放不进十四个字节的名字"));
    // Thirteen characters take 26 bytes in GBK and the field has 14, so seven characters are
    // stored. The update below still shows the full name as its "before" row and must be accepted.
    table->insertRow(20, longName);
    Row renamed = longName;
    renamed.values[1] = QStringLiteral("短名");
    table->updateRow(20, longName, renamed);

    // A refused write inside the group leaves the others, which the end stores.
    table->beginBulk();
    // From here on positions are those inside the group: the row read as number 1 is now at 0,
    // which is why the update names 0 and shows `rows.at(1)`.
    table->deleteRow(0, rows.at(0));
    Row bad = rows.at(1);
    // A text in Mode, a Short field, which cannot be converted.
    bad.values[2] = QStringLiteral("不是数");
    QCOMPARE(
        failureOf([&] { table->updateRow(0, rows.at(1), bad); }), QStringLiteral("InvalidValue"));
    table->endBulk();
    QCOMPARE(table->lastGroupOutcome(), Outcome::Kept);
    // 20 rows, plus the long-named one, minus the one deleted in the group, is 20 again. A lost
    // delete would give 21.
    QCOMPARE(Paradox::openTable(path)->readAll().size(), rows.size());

    // An end refused by another program's lock drops the group, as does a cancel.
    const auto now = table->readAll();
    table->beginBulk();
    table->deleteRow(0, now.at(0));
    {
        ParadoxFileLock other(path, ParadoxFileLock::Mode::Exclusive, 0);
        // The lock is gone at the end of this scope, so the steps that follow are not refused
        // because of it.
        QCOMPARE(failureOf([&] { table->endBulk(); }), QStringLiteral("Locked"));
    }
    QCOMPARE(table->lastGroupOutcome(), Outcome::Dropped);
    table->beginBulk();
    table->deleteRow(0, now.at(0));
    table->cancelBulk();
    QCOMPARE(table->lastGroupOutcome(), Outcome::Dropped);
    // Both groups deleted a row in memory; the storage must show the full count again, as the file
    // does.
    QCOMPARE(table->readAll().size(), now.size());

    // After a flush inside it, a dropped group no longer ends where it began.
    table->beginBulk();
    table->deleteRow(0, now.at(0));
    // Stores the first delete while the group stays open. The file has moved on from the state at
    // beginBulk().
    table->flush();
    // The first row is already gone, so the next one, read as number 1, is the one at position 0.
    table->deleteRow(0, now.at(1));
    {
        ParadoxFileLock other(path, ParadoxFileLock::Mode::Exclusive, 0);
        QCOMPARE(failureOf([&] { table->endBulk(); }), QStringLiteral("Locked"));
    }
    QCOMPARE(table->lastGroupOutcome(), Outcome::Unknown);
    // One row fewer and not two: the flushed delete stays in the file, and the one after it was
    // lost with the failed end.
    QCOMPARE(Paradox::openTable(path)->readAll().size(), now.size() - 1);
}

void TestParadoxTable::insertDelete_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("insert");
    QTest::addColumn<int>("pos");

    for (const char *file : {"StdItems.DB", "Magic.DB"}) {
        const QString f = QString::fromLatin1(file);
        QTest::addRow("%s insert first", file) << f << true << 0;
        QTest::addRow("%s insert middle", file) << f << true << 200;
        // -1 stands for the end of the table, which insertDelete() turns into the row count for an
        // insert and into the last row for a delete.
        QTest::addRow("%s append", file) << f << true << -1;
        QTest::addRow("%s delete first", file) << f << false << 0;
        QTest::addRow("%s delete middle", file) << f << false << 200;
        QTest::addRow("%s delete last", file) << f << false << -1;
    }
}

void TestParadoxTable::insertDelete()
{
    QFETCH(QString, file);
    QFETCH(bool, insert);
    QFETCH(int, pos);
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, file);
    const QByteArray original = bytesOf(path);
    // The raw records are read before the change, and the same insert or remove is then made in
    // this list, so it tells what each position of the new file should hold.
    const auto originalRecords = pxlibRecords(path);
    QVERIFY(originalRecords);

    const auto table = Paradox::openTable(path);
    QList<Row> expected = table->readAll();
    QList<QByteArray> expectedRecords = *originalRecords;
    // StdItems.DB calls the field "Name" and Magic.DB calls it "MagName"; -1 from the first search
    // selects the second.
    const int nameField = fieldIndex(*table, QStringLiteral("Name")) >= 0
        ? fieldIndex(*table, QStringLiteral("Name"))
        : fieldIndex(*table, QStringLiteral("MagName"));
    if (insert) {
        if (pos < 0)
            pos = int(expected.size());
        Row row = expected.at(3);
        row.values[nameField] = QStringLiteral("新插入的行");
        table->insertRow(pos, row);
        // Added after the call, since insertRow() takes the row by reference and can fill in
        // values, as autoIncrement() shows.
        expected.insert(pos, row);
        // A null array marks the new record: its raw bytes are not known beforehand, so the loop
        // at the end skips it.
        expectedRecords.insert(pos, QByteArray());
    } else {
        if (pos < 0)
            pos = int(expected.size()) - 1;
        table->deleteRow(pos, expected.at(pos));
        expected.removeAt(pos);
        expectedRecords.removeAt(pos);
    }

    const QByteArray written = bytesOf(path);
    // The header gives its own size at offset 2. A rewrite must keep it, or the blocks would begin
    // elsewhere.
    const int headerSize = u16(original, 2);
    QCOMPARE(int(u16(written, 2)), headerSize);
    for (int at = 0; at < headerSize; ++at) {
        // Outside the counts and links that a rewrite has to update, the header must be carried
        // over unchanged.
        if (!rewrittenHeaderByte(at) && written.at(at) != original.at(at))
            QFAIL(qPrintable(QStringLiteral("header byte 0x%1 changed").arg(at, 0, 16)));
    }
    // The record count at offset 6 is checked directly, before a reader that depends on it is
    // used.
    QCOMPARE(qint64(u32(written, 6)), qint64(expected.size()));

    const auto reread = Paradox::openTable(path)->readAll();
    QCOMPARE(reread.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(reread.at(i).values, expected.at(i).values);

    // pxlib on its own reads the rewritten file, and untouched records kept every byte.
    const auto records = pxlibRecords(path);
    QVERIFY(records);
    QCOMPARE(records->size(), expectedRecords.size());
    for (int i = 0; i < records->size(); ++i) {
        if (!expectedRecords.at(i).isNull())
            QCOMPARE(records->at(i), expectedRecords.at(i));
    }
}

void TestParadoxTable::deleteEveryRow()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    table->beginBulk();
    // Each delete names position 0, since the rows move up, while the row shown runs forward: with
    // 266 rows, i = 265 shows row 0 and i = 0 shows row 265.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        table->deleteRow(0, rows.at(rows.size() - 1 - i));
    table->endBulk();

    // An empty table is its header alone, with no data block kept.
    QCOMPARE(bytesOf(path).size(), 0x800);
    QVERIFY(Paradox::openTable(path)->readAll().isEmpty());
    QCOMPARE(pxlibRecords(path)->size(), 0);

    Row row = rows.at(7);
    // An insert into a table without blocks has to make the first one; the row must then read back
    // like an ordinary one.
    table->insertRow(0, row);
    const auto reread = Paradox::openTable(path)->readAll();
    QCOMPARE(reread.size(), 1);
    QCOMPARE(reread.at(0).values, rows.at(7).values);
}

void TestParadoxTable::emptyingChecksEveryRow_data()
{
    // "as read" shows the stored rows, "fewer" leaves out the last one, and "slid" is right up to
    // position 4 and one off from there.
    QTest::addColumn<QString>("shown"); // the rows the caller holds
    QTest::addColumn<bool>("grouped");
    for (const bool grouped : {false, true}) {
        const char *group = grouped ? ", in a group" : "";
        QTest::addRow("as read%s", group) << "as read" << grouped;
        QTest::addRow("one row fewer%s", group) << "fewer" << grouped;
        QTest::addRow("rows slid by one%s", group) << "slid" << grouped;
    }
}

void TestParadoxTable::emptyingChecksEveryRow()
{
    // Emptying is one rewrite, and only of the rows the caller shows: rows that no longer
    // match the stored ones leave the file as it is.
    QFETCH(QString, shown);
    QFETCH(bool, grouped);
    QTemporaryDir dir;
    const QString path = sampleTable(dir, 20);
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    const QByteArray before = bytesOf(path);
    // For "fewer" the caller says 19 while 20 are stored. Emptying then would delete a row that
    // the caller has not seen.
    const qsizetype count = shown == QLatin1String("fewer") ? rows.size() - 1 : rows.size();
    const auto rowAt = [&](qsizetype pos) {
        // When slid, position 5 shows row 6 and position 19 shows (19 + 1) % 20 = row 0, so the
        // count is right and just the contents differ.
        return rows.at(shown == QLatin1String("slid") && pos >= 5 ? (pos + 1) % rows.size() : pos);
    };
    const auto empty = [&] {
        if (grouped)
            table->beginBulk();
        table->deleteAllRows(count, rowAt);
        if (grouped) {
            // Inside a group the file must stay as it is until the end, for emptying as for other
            // writes.
            QCOMPARE(bytesOf(path), before);
            table->endBulk();
        }
    };
    if (shown != QLatin1String("as read")) {
        // deleteAllRows() throws before the lambda reaches endBulk(), so the open group is ended
        // below; that must not store anything either.
        QCOMPARE(failureOf(empty), QStringLiteral("Conflict"));
        if (grouped)
            table->endBulk();
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(table->readAll().size(), rows.size());
        return;
    }
    empty();
    QVERIFY(Paradox::openTable(path)->readAll().isEmpty());
    QCOMPARE(pxlibRecords(path)->size(), 0);
}

void TestParadoxTable::bulkRewritesOnceAtEnd()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    const QByteArray original = bytesOf(path);
    const auto table = Paradox::openTable(path);
    QList<Row> expected = table->readAll();
    const int name = fieldIndex(*table, QStringLiteral("MagName"));

    table->beginBulk();
    // A second, inner group: just the outermost end may write to the file.
    table->beginBulk();
    // `expected` goes through the same steps as the table. The positions run 10, 12, up to 108, so
    // new and stored records alternate and the rewrite has to mix them.
    for (int i = 0; i < 50; ++i) {
        Row row = expected.at(i);
        row.values[name] = QStringLiteral("技能%1").arg(i);
        table->insertRow(10 + 2 * i, row);
        expected.insert(10 + 2 * i, row);
    }
    // The rows move up by one, so position 5 below holds what was read as row 6; the inserts began
    // at 10 and did not move it.
    table->deleteRow(0, expected.at(0));
    expected.removeFirst();
    Row changed = expected.at(5);
    changed.values[name] = QStringLiteral("改过的");
    table->updateRow(5, expected.at(5), changed);
    expected[5] = changed;
    table->endBulk();
    // Still inside the outer group: nothing has reached the file.
    QCOMPARE(bytesOf(path), original);
    table->endBulk();
    QVERIFY(bytesOf(path) != original);

    const auto reread = Paradox::openTable(path)->readAll();
    QCOMPARE(reread.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(reread.at(i).values, expected.at(i).values);
    // The storage's own view agrees with the file.
    const auto again = table->readAll();
    QCOMPARE(again.size(), expected.size());
    QCOMPARE(again.at(5).values, changed.values);
}

void TestParadoxTable::bulkFailureKeepsFileAndDropsGroup()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();

    table->beginBulk();
    Row row = rows.at(1);
    table->insertRow(0, row);
    // The insert at 0 has pushed the rows down by one, so position 10 holds the row read as number
    // 9.
    table->deleteRow(10, rows.at(9));
    // Another program rewrites the table meanwhile.
    QByteArray other = bytesOf(path);
    // One header byte differs and no record does. The rewrite must be refused all the same, or it
    // would undo the other program's change.
    other[0x2D] = char(other.at(0x2D) + 1);
    QVERIFY(writeFile(path, other));
    QVERIFY_THROWS_EXCEPTION(ToolkitError, table->endBulk());
    QCOMPARE(bytesOf(path), other);

    // The group is gone: the storage continues from the file's state before it.
    QByteArray restored = other;
    // Puts the byte back, so the file is again the one the storage read and the next write can be
    // accepted.
    restored[0x2D] = char(other.at(0x2D) - 1);
    QVERIFY(writeFile(path, restored));
    Row edited = rows.at(0);
    edited.values[fieldIndex(*table, QStringLiteral("Delay"))] = qint64(61);
    // This works if the dropped insert is forgotten: with it still in memory, position 0 would
    // hold the copy of row 1 and the row shown would not match.
    table->updateRow(0, rows.at(0), edited);
    const auto reread = Paradox::openTable(path)->readAll();
    QCOMPARE(reread.size(), rows.size());
    QCOMPARE(reread.at(0).values, edited.values);
    // Position 10 held row 9 during the group; the row read as number 10 is back there now.
    QCOMPARE(reread.at(10).values, rows.at(10).values);
}

void TestParadoxTable::failedRewriteKeepsTheTable_data()
{
    QTest::addColumn<InjectedWriteFailure::Kind>("failure");
    QTest::addColumn<bool>("create"); // a new table in its place instead of a rewrite
    // Each kind of failure is tried on both ways of replacing a file, a rewrite and a new table
    // over an old one.
    for (const auto &[name, kind] : InjectedWriteFailure::all()) {
        QTest::newRow((name + ", rows pasted").constData()) << kind << false;
        QTest::newRow((name + ", table made anew").constData()) << kind << true;
    }
}

void TestParadoxTable::failedRewriteKeepsTheTable()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    QFETCH(bool, create);
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("StdItems.DB"));
    const QByteArray before = bytesOf(path);
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();

    // Stays empty when nothing is thrown, and the checks of its text then fail. A write that
    // silently succeeds cannot pass.
    QString message;
    {
        // The failure is limited to this scope, so the checks after it read the folder and the
        // table undisturbed.
        const InjectedWriteFailure injected(failure, create ? 100 : 4096);
        try {
            if (create) {
                Paradox::createTable(path, QStringLiteral("StdItems"), sampleFields());
            } else {
                // Three rows pasted before row 5: one rewrite at the end of the group.
                table->beginBulk();
                for (int i = 0; i < 3; ++i) {
                    // The rows at positions 2, 3 and 4 are copied to 4, 5 and 6.
                    Row row = rows.at(2 + i);
                    table->insertRow(4 + i, row);
                }
                table->endBulk();
            }
        } catch (const ToolkitError &error) {
            message = error.message();
        }
        // Makes sure that a write really failed by injection and the table was not refused for
        // some other reason before it.
        QVERIFY(injected.failures() > 0);
    }
    // The message must carry the system's own reason as well as the path, so the user can tell a
    // full disk from a denied one.
    QVERIFY2(message.contains(InjectedWriteFailure::systemText(failure)), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QCOMPARE(bytesOf(path), before);
    // No half-written temporary file may stay behind; hidden entries are listed too so that one
    // cannot go unnoticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QStringLiteral("StdItems.DB")});
    // The storage goes on from the file as it is.
    const auto reread = table->readAll();
    QCOMPARE(reread.size(), rows.size());
    // Position 4 is where the first pasted row would have been, so the original row there shows
    // that the group was dropped from memory as well.
    QCOMPARE(reread.at(4).values, rows.at(4).values);
}

void TestParadoxTable::writeProtectedFileIsReadOnly()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    // Protected before the table is opened, so the storage can know from the start; lockedFile()
    // covers a file that changes after the open.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = bytesOf(path);
    const auto table = Paradox::openTable(path);
    // Read only and saying why, even for a user (root) who could write the file anyway.
    QVERIFY(table->isReadOnly());
    QVERIFY(table->readOnlyReason().contains(QStringLiteral("只读")));
    QVERIFY(table->readOnlyReason().contains(QStringLiteral("Magic.DB")));
    const auto rows = table->readAll();
    Row after = rows.at(0);
    after.values[1] = QStringLiteral("改");
    try {
        table->updateRow(0, rows.at(0), after);
        QFAIL("wrote a write-protected file");
    } catch (const ToolkitError &e) {
        QCOMPARE(e.kind(), ToolkitError::Kind::ReadOnly);
        // The refusal uses the same text as readOnlyReason(), so the user reads one explanation
        // wherever it appears.
        QCOMPARE(e.message(), table->readOnlyReason());
    }
    QCOMPARE(bytesOf(path), before);
    // Writable again, the next open writes.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // A new storage is opened, since the permissions have changed after the first one looked at
    // them.
    QVERIFY(!Paradox::openTable(path)->isReadOnly());
}

void TestParadoxTable::lockedFile()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    // The storage was opened while the file was writable, so the refusal has to come from the
    // write itself and not from the read-only state found at opening.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    bool readOnlyFile = true;
    {
        // Tries whether the permissions hold for this user. If the file opens for writing anyway,
        // a folder takes its place, and `readOnlyFile` records which case the checks below deal
        // with.
        QFile probe(path);
        if (probe.open(QIODevice::ReadWrite)) {
            // This user (root) writes read-only files; a folder in the table's place cannot be
            // opened for writing by anyone.
            probe.close();
            readOnlyFile = false;
            // Windows deletes no read-only file (Wine run as root opens one for writing).
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
        }
    }
    const QByteArray before = bytesOf(path);
#ifdef Q_OS_WIN
    // Windows refuses a folder with the same "access denied" as a read-only file.
    const ToolkitError::Kind refused = ToolkitError::Kind::ReadOnly;
#else
    // Kinds differ with the obstacle: a protected file gives ReadOnly, a folder in its place gives
    // Locked.
    const ToolkitError::Kind refused
        = readOnlyFile ? ToolkitError::Kind::ReadOnly : ToolkitError::Kind::Locked;
#endif
    Row after = rows.at(0);
    after.values[1] = QStringLiteral("锁");
    try {
        table->updateRow(0, rows.at(0), after);
        QFAIL("wrote a file that cannot be opened for writing");
    } catch (const ToolkitError &e) {
        // A file this user may not write is read only, not held by another program.
        QCOMPARE(e.kind(), refused);
        QVERIFY(e.message().contains(QStringLiteral("Magic.DB")));
    }
    Row extra = rows.at(0);
    try {
        // An insert goes the way of a rewrite, which replaces the file instead of writing into it,
        // so the in-place update above does not cover it.
        table->insertRow(0, extra);
        QFAIL("rewrote a file that cannot be opened for writing");
    } catch (const ToolkitError &e) {
        QCOMPARE(e.kind(), refused);
    }
    if (readOnlyFile) {
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(table->readAll().size(), rows.size());
    } else {
        // The folder must still be there: a rewrite that moved its new file into place regardless
        // would have to remove it first.
        QVERIFY(QFileInfo(path).isDir());
    }
}

void TestParadoxTable::keyedTableIsReadOnly()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    QByteArray image = bytesOf(path);
    image[4] = 0; // indexed .DB file
    image[0x23] = 1; // one key field
    QVERIFY(writeFile(path, image));

    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    // Reading a keyed table works in full; just writing is refused.
    QCOMPARE(rows.size(), 266);
    QVERIFY(table->isReadOnly());
    try {
        table->deleteRow(0, rows.at(0));
        QFAIL("deleted from a keyed table");
    } catch (const ToolkitError &e) {
        // The kind must be ReadOnly even though the row shown is the stored one, so the table's
        // state decides here and not the row.
        QCOMPARE(e.kind(), ToolkitError::Kind::ReadOnly);
    }
    QCOMPARE(bytesOf(path), image);
}

// Covers both ways a table is written, since the lock has to guard an in-place update as well as a
// rewrite. The enum travels as int and is cast back in the test.
void TestParadoxTable::writerWaitsForNoOneElse_data()
{
    QTest::addColumn<int>("write");
    QTest::newRow("in-place update") << int(Write::Update);
    QTest::newRow("insert, a rewrite") << int(Write::Insert);
    QTest::newRow("delete, a rewrite") << int(Write::Delete);
}

void TestParadoxTable::writerWaitsForNoOneElse()
{
    // Another program in the middle of a check-and-write holds the lock: a write is refused,
    // not interleaved with it. Locks belong to the open file, so one in this process shows it.
    QFETCH(int, write);
    QTemporaryDir dir;
    const QString path = sampleTable(dir, 300);
    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    const QByteArray before = bytesOf(path);
    {
        // Stands for the other program; the scope ends the lock.
        ParadoxFileLock other(path, ParadoxFileLock::Mode::Exclusive, 0);
        try {
            runWrite(*table, rows, Write(write), 150, QStringLiteral("锁住时"));
            QFAIL("wrote while another program held the table");
        } catch (const ToolkitError &e) {
            QCOMPARE(e.kind(), ToolkitError::Kind::Locked);
            QVERIFY2(e.message().contains(QStringLiteral("Sample.DB")), qPrintable(e.message()));
        }
        // A refused write must not have stored a part of its bytes before noticing the lock.
        QCOMPARE(bytesOf(path), before);
    }
    {
        // Readers share the lock: one reading does not keep another one out.
        ParadoxFileLock reader(path, ParadoxFileLock::Mode::Shared, 0);
        QCOMPARE(Paradox::openTable(path)->readAll().size(), rows.size());
        // A shared lock admits another reader but no writer, which would otherwise change the
        // table under the one reading it.
        QCOMPARE(
            failureOf([&] { runWrite(*table, rows, Write(write), 150, QStringLiteral("读时")); }),
            QStringLiteral("Locked"));
    }
    // The same call with the same rows goes through once the locks are gone, so the two refusals
    // have left neither the file nor the storage changed.
    runWrite(*table, rows, Write(write), 150, QStringLiteral("锁开了"));
    QVERIFY(bytesOf(path) != before);
}

void TestParadoxTable::twoWritersLoseNothing_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("secondAccepted");
    // The second writer read the table before the first one wrote it.
    QTest::newRow("rewrite, then a post into the replaced file")
        << int(Write::Insert) << int(Write::Update) << false;
    QTest::newRow("post, then a rewrite of stale records")
        << int(Write::Update) << int(Write::Delete) << false;
    QTest::newRow("rewrite, then a rewrite") << int(Write::Delete) << int(Write::Insert) << false;
    // In-place updates of different rows do not hinder each other: the second one's record is
    // still as it was read, so both are accepted.
    QTest::newRow("posts to two rows") << int(Write::Update) << int(Write::Update) << true;
}

void TestParadoxTable::twoWritersLoseNothing()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, secondAccepted);
    QTemporaryDir dir;
    const QString path = sampleTable(dir, 400);
    const auto a = Paradox::openTable(path);
    // Both storages read the table before either writes, so the second one's view is out of date
    // as soon as the first has written.
    const auto b = Paradox::openTable(path);
    const auto rowsA = a->readAll();
    const auto rowsB = b->readAll();

    // The first writer works at row 100 and the second at row 300, so a conflict does not come
    // from both wanting the same row.
    runWrite(*a, rowsA, Write(first), 100, QStringLiteral("甲写的"));
    const QByteArray afterFirst = bytesOf(path);
    const QString verdict
        = failureOf([&] { runWrite(*b, rowsB, Write(second), 300, QStringLiteral("乙写的")); });
    // failureOf() gives "no error" when nothing was thrown, so one comparison serves both
    // outcomes.
    QCOMPARE(verdict, secondAccepted ? QStringLiteral("no error") : QStringLiteral("Conflict"));
    if (!secondAccepted)
        QCOMPARE(bytesOf(path), afterFirst);

    // Every accepted write is in the file.
    const auto reread = Paradox::openTable(path)->readAll();
    QStringList names;
    for (const Row &row : reread)
        names.append(row.values.at(1).toString());
    // Just the first write can change the count, from 400 to 401 or 399: the one accepted second
    // write is an update.
    const qsizetype expectedSize = rowsA.size() + (Write(first) == Write::Insert ? 1 : 0)
        - (Write(first) == Write::Delete ? 1 : 0);
    QCOMPARE(reread.size(), expectedSize);
    // An insert or update leaves its own name in the table; a delete is recognised by the missing
    // "行100".
    if (Write(first) != Write::Delete)
        QVERIFY(names.contains(QStringLiteral("甲写的")));
    else
        QVERIFY(!names.contains(QStringLiteral("行100")));
    QCOMPARE(names.contains(QStringLiteral("乙写的")), secondAccepted);
}

void TestParadoxTable::postIntoReplacedFileRefused()
{
#ifndef Q_OS_LINUX
    QSKIP("watches the writer's open files in /proc");
#else
    // The race of a post against a rewrite: the post opened the table, then waited for the lock
    // while the rewrite renamed its new file over the table. Once it has the lock, the file it
    // holds is no longer the table; writing into it would be a write reported and lost.
    QTemporaryDir dir;
    const QString path = sampleTable(dir, 300);
    const auto late = Paradox::openTable(path);
    const auto rows = late->readAll();
    const QByteArray image = bytesOf(path);
    // Counts the open descriptors of this process that point at the table. This makes the moment
    // visible at which the other thread has opened the file and is about to wait.
    const auto handlesOnTable = [&path] {
        int count = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
            count += QFileInfo(fds.filePath(fd)).symLinkTarget()
                == QFileInfo(path).canonicalFilePath();
        return count;
    };

    auto rewriter = std::make_unique<ParadoxFileLock>(path, ParadoxFileLock::Mode::Exclusive, 0);
    // The one handle is the lock's own: `late` has read the table but does not keep it open, so a
    // second handle can come just from the post.
    QCOMPARE(handlesOnTable(), 1);
    QString verdict;
    // Runs in a thread because the update waits for the lock held here. `verdict` is written there
    // and read after join(), so the two threads do not touch it at once.
    std::thread post([&] {
        Row after = rows.at(150);
        after.values[1] = QStringLiteral("丢不得");
        verdict = failureOf([&] { late->updateRow(150, rows.at(150), after); });
    });
    // The file must not be replaced earlier: a post that opened the new file would find its row
    // unchanged and succeed, and the race would not be tested.
    QTRY_COMPARE_WITH_TIMEOUT(handlesOnTable(), 2, 30000); // the post has opened the table
    {
        QSaveFile replacement(path); // the rewrite's new file, here with the same records
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        QCOMPARE(replacement.write(image), image.size());
        // commit() renames the new file over the table. The post's handle still points at the old
        // file, which no longer has a name.
        QVERIFY(replacement.commit());
    }
    // Released after the replacement, so the post gets its lock on a file that is already out of
    // use.
    rewriter.reset();
    post.join();

    // Refused as changed, or as locked when this machine let its wait run out first.
    QVERIFY2(verdict == QLatin1String("Conflict") || verdict == QLatin1String("Locked"),
        qPrintable(verdict));
    // The replacement holds the same records, so the old row at 150 shows that the refused post
    // did not reach the table.
    QCOMPARE(Paradox::openTable(path)->readAll().at(150).values, rows.at(150).values);
#endif
}

void TestParadoxTable::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    // Adds one row: `value` is what is written and `expected` what must come back, which differ
    // where the storage converts.
    const auto add
        = [](const char *name, FieldType type, const QVariant &value, const QVariant &expected) {
              QTest::newRow(name) << int(type) << value << expected;
          };
    add("short max", FieldType::Short, qint64(32767), qint64(32767));
    // The lowest Short that can be stored: -32768 is refused in invalidValues_data() because it
    // stands for a blank.
    add("short min", FieldType::Short, qint64(-32767), qint64(-32767));
    add("short zero", FieldType::Short, qint64(0), qint64(0));
    // Text is converted if it holds a number, and the spaces around it are ignored.
    add("short from text", FieldType::Short, QStringLiteral(" 12 "), qint64(12));
    add("short null", FieldType::Short, QVariant(), QVariant());
    add("long max", FieldType::Long, qint64(2147483647), qint64(2147483647));
    add("long min", FieldType::Long, qint64(-2147483647), qint64(-2147483647));
    add("long -1", FieldType::Long, qint64(-1), qint64(-1));
    // A double without a fraction is taken as an integer; 1.5 is refused in invalidValues_data().
    add("long whole double", FieldType::Long, 42.0, qint64(42));
    add("number", FieldType::Number, -1.5, -1.5);
    add("number zero", FieldType::Number, 0.0, 0.0);
    add("number huge", FieldType::Number, 1e300, 1e300);
    add("number tiny", FieldType::Number, -2.5e-300, -2.5e-300);
    add("number null", FieldType::Number, QVariant(), QVariant());
    add("money", FieldType::Money, 19.99, 19.99);
    add("logical true", FieldType::Logical, true, true);
    add("logical false", FieldType::Logical, false, false);
    add("date", FieldType::Date, QDate(2024, 2, 29), QDate(2024, 2, 29));
    add("date early", FieldType::Date, QDate(1, 1, 1), QDate(1, 1, 1));
    add("alpha", FieldType::Alpha, QStringLiteral("装备"), QStringLiteral("装备"));
    // Empty text and null are not told apart in an Alpha field: both read back as null.
    add("alpha empty is null", FieldType::Alpha, QString(""), QVariant());
}

void TestParadoxTable::values()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Values.DB"));
    Paradox::createTable(path, QStringLiteral("Values"),
        {{QStringLiteral("Id"), FieldType::Long, 0, false},
            {QStringLiteral("V"), FieldType(type), 20, false}});
    {
        const auto table = Paradox::openTable(path);
        Row row {{qint64(1), value}, 0};
        table->insertRow(0, row);
        // Updating to the same value changes nothing; to null and back goes through bytes.
        const auto rows = table->readAll();
        // Going from the value to null and back means that the final bytes come from the update
        // path, while insertRow() has already had to accept the same value.
        Row blank {{qint64(1), QVariant()}, 0};
        table->updateRow(0, rows.at(0), blank);
        // The original value is given again and not the one read, so conversions such as " 12 " to
        // 12 are run by the update too.
        table->updateRow(0, blank, row);
    }
    // Read through a new storage, so the value comes from the file and not from the memory of the
    // one that wrote it.
    const QVariant actual = Paradox::openTable(path)->readAll().at(0).values.at(1);
    QCOMPARE(actual.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(actual.typeId(), expected.typeId());
        QCOMPARE(actual, expected);
    }
}

void TestParadoxTable::invalidValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("short too big") << int(FieldType::Short) << QVariant(qint64(32768));
    // It would fit into 16 bits, but it is the value that marks a blank, so storing it would
    // silently turn the number into null.
    QTest::newRow("short blank value") << int(FieldType::Short) << QVariant(qint64(-32768));
    // One more than the largest Long, 2147483647.
    QTest::newRow("long too big") << int(FieldType::Long) << QVariant(qint64(2147483648LL));
    QTest::newRow("long fraction") << int(FieldType::Long) << QVariant(1.5);
    QTest::newRow("long text") << int(FieldType::Long) << QVariant(QStringLiteral("abc"));
    QTest::newRow("number text") << int(FieldType::Number) << QVariant(QStringLiteral("x1"));
    QTest::newRow("number infinite") << int(FieldType::Number) << QVariant(qInf());
    // The emoji has no GBK form. The row is refused rather than stored with a substitute
    // character.
    QTest::newRow("alpha not gbk") << int(FieldType::Alpha) << QVariant(QStringLiteral("a😀"));
}

void TestParadoxTable::invalidValues()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Values.DB"));
    Paradox::createTable(path, QStringLiteral("Values"),
        {{QStringLiteral("Id"), FieldType::Long, 0, false},
            {QStringLiteral("Value"), FieldType(type), 10, false}});
    const auto table = Paradox::openTable(path);
    Row good {{qint64(1), QVariant()}, 0};
    // A valid row goes in first, so there is something that a refused write could damage and a
    // target for the refused update.
    table->insertRow(0, good);
    const QByteArray before = bytesOf(path);

    Row bad {{qint64(2), value}, 0};
    try {
        table->insertRow(1, bad);
        QFAIL("an invalid value was inserted");
    } catch (const ToolkitError &e) {
        QCOMPARE(e.kind(), ToolkitError::Kind::InvalidValue);
        // The message must name the field, since a row can have many.
        QVERIFY(e.message().contains(QStringLiteral("Value")));
    }
    // The same value is tried as an update, with a "before" row that matches, so the value alone
    // is the reason for the refusal.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, table->updateRow(0, good, bad));
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(table->readAll().size(), 1);
}

void TestParadoxTable::alphaCut_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    QTest::newRow("fits") << 4 << "中文"
                          << "中文";
    // Two characters take 4 of the 5 bytes. The third needs 2 and has 1, so it is left out whole
    // and not split.
    QTest::newRow("cut after a character") << 5 << "中文字"
                                           << "中文";
    // "ab" takes 2 bytes and 中 two more; the last character would need a sixth byte.
    QTest::newRow("ascii then cut") << 5 << "ab中文"
                                    << "ab中";
    // 1 + 2 + 2 = 5 bytes fit exactly. The characters begin at odd offsets here, so a cut that
    // just rounds to an even length would lose one.
    QTest::newRow("odd start") << 5 << "a中文字"
                               << "a中文";
    QTest::newRow("nothing of a wide character fits") << 2 << "a中"
                                                      << "a";
    QTest::newRow("ascii") << 3 << "abcdef"
                           << "abc";
    // Not even the first character fits, so nothing is stored and the test expects null.
    QTest::newRow("full width") << 1 << "中"
                                << "";
}

void TestParadoxTable::alphaCut()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cut.DB"));
    // The Short directly follows the text in the record, so a text written past its width would
    // change that number.
    Paradox::createTable(path, QStringLiteral("Cut"),
        {{QStringLiteral("Text"), FieldType::Alpha, width, false},
            {QStringLiteral("After"), FieldType::Short, 0, false}});
    Row row {{text, qint64(-3)}, 0};
    Paradox::openTable(path)->insertRow(0, row);

    const auto rows = Paradox::openTable(path)->readAll();
    QCOMPARE(rows.at(0).values.at(0), stored.isEmpty() ? QVariant() : QVariant(stored));
    // The neighbouring field is intact: the cut stayed inside the field.
    QCOMPARE(rows.at(0).values.at(1), QVariant(qint64(-3)));
}

void TestParadoxTable::autoIncrement()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Counted.DB"));
    Paradox::createTable(path, QStringLiteral("Counted"),
        {{QStringLiteral("No"), FieldType::AutoInc, 0, false},
            {QStringLiteral("Name"), FieldType::Alpha, 10, false}});
    const auto table = Paradox::openTable(path);
    for (int i = 0; i < 3; ++i) {
        // A null asks for the next number.
        Row row {{QVariant(), QStringLiteral("n%1").arg(i)}, 0};
        table->insertRow(i, row);
        // insertRow() writes the number it gave into the caller's row, so the caller need not read
        // the table again to know it.
        QCOMPARE(row.values.at(0), QVariant(qint64(i + 1)));
    }
    const auto rows = Paradox::openTable(path)->readAll();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(2).values.at(0), QVariant(qint64(3)));
    // The header keeps the last number given out at offset 0x49; later inserts go on from there.
    QCOMPARE(u32(bytesOf(path), 0x49), 3u);

    Row changed = rows.at(1);
    changed.values[0] = qint64(40);
    try {
        table->updateRow(1, rows.at(1), changed);
        QFAIL("an autoincrement value was changed");
    } catch (const ToolkitError &e) {
        // Numbers given out cannot be edited; the kind is ReadOnly although the rest of the table
        // can be written.
        QCOMPARE(e.kind(), ToolkitError::Kind::ReadOnly);
    }
    // Deleting the last row does not give its number out again.
    table->deleteRow(2, rows.at(2));
    Row next {{QVariant(), QStringLiteral("x")}, 0};
    table->insertRow(2, next);
    // 4 and not 3: the counter goes on from the last number given, not from the highest one left
    // in the table.
    QCOMPARE(next.values.at(0), QVariant(qint64(4)));
}

void TestParadoxTable::createTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("StdItems.DB"));
    const QList<Field> fields = sampleFields();
    Paradox::createTable(path, QStringLiteral("StdItems"), fields);

    const QByteArray header = bytesOf(path);
    // A new table is a header with no data block, as deleteEveryRow() finds after emptying one.
    QCOMPARE(header.size(), 0x800);
    // The record size is the sum of the field sizes in sampleFields(), 28 bytes.
    QCOMPARE(int(u16(header, 0)), 4 + 14 + 2 + 8);
    QCOMPARE(int(u16(header, 2)), 0x800);
    QCOMPARE(int(header.at(4)), 2); // unkeyed table
    QCOMPARE(int(header.at(5)), 2); // 2 KB blocks
    QCOMPARE(int(header.at(0x39)), 12); // Paradox 7
    // Code page 936 is GBK, so other programs know how to read the Chinese text.
    QCOMPARE(int(u16(header, 0x6A)), 936);
    QCOMPARE(u32(header, 6), 0u);
    // Table name right after the field descriptions and name pointers.
    const int tableNameAt = 0x78 + 4 * 2 + 4 + 4 * 4;
    // The offset comes to 120 + 8 + 4 + 16 = 148 for four fields. The text is read up to its first
    // zero byte, so a missing end would show as a longer name.
    QCOMPARE(QByteArray(header.constData() + tableNameAt), QByteArray("StdItems"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("StdItems.VAL"))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("StdItems.DB")});

    const auto table = Paradox::openTable(path);
    QCOMPARE(table->fields(), fields);
    QVERIFY(table->readAll().isEmpty());
    QCOMPARE(pxlibRecords(path)->size(), 0);

    QList<Row> expected;
    for (int i = 0; i < 3; ++i) {
        // Gives the indexes -1, 999 and 1999, so a negative number goes through the Long, Short
        // and Number fields too.
        Row row = sampleRow(i * 1000 - 1, QStringLiteral("物品%1").arg(i));
        table->insertRow(i, row);
        expected.append(row);
    }
    const auto rows = Paradox::openTable(path)->readAll();
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rows.at(i).values, expected.at(i).values);
    // pxlib must accept a table that was created and filled here, not just one that it could read
    // before.
    QCOMPARE(pxlibRecords(path)->size(), 3);
}

void TestParadoxTable::createTableReplacesOldTable()
{
    QTemporaryDir dir;
    REQUIRE_FIXTURE(path, dir, QStringLiteral("Magic.DB"));
    // Spelled unlike the table: its side files are found without regard to case, as on Windows.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("magic.val")), "old checks"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Magic.PX")), "old index"));
    // Belongs to another table in the same folder and must survive, so the cleaning up may not go
    // by the extension alone.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Other.VAL")), "not ours"));

    Paradox::createTable(path, QStringLiteral("Magic"), sampleFields());
    const auto table = Paradox::openTable(path);
    QCOMPARE(table->fields(), sampleFields());
    QVERIFY(table->readAll().isEmpty());
    // Left in place, the old side files would describe fields and an order of records that the new
    // table does not have.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("magic.val"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Magic.PX"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Other.VAL"))));
}

void TestParadoxTable::createTableRejects_data()
{
    QTest::addColumn<QList<Field>>("fields");
    QTest::addColumn<int>("kind");

    const int invalid = int(ToolkitError::Kind::InvalidValue);
    QTest::newRow("no fields") << QList<Field> {} << invalid;
    QTest::newRow("alpha without width")
        << QList<Field> {{QStringLiteral("A"), FieldType::Alpha, 0, false}} << invalid;
    // One more than the widest Alpha field, 255 bytes.
    QTest::newRow("alpha too wide")
        << QList<Field> {{QStringLiteral("A"), FieldType::Alpha, 256, false}} << invalid;
    // Field names that differ just in case count as the same name.
    QTest::newRow("same name twice")
        << QList<Field> {{QStringLiteral("A"), FieldType::Long, 0, false},
               {QStringLiteral("a"), FieldType::Short, 0, false}}
        << invalid;
    // One character over the limit of 25 for a field name.
    QTest::newRow("name too long")
        << QList<Field> {{QString(26, QLatin1Char('n')), FieldType::Long, 0, false}} << invalid;
    QTest::newRow("empty name") << QList<Field> {{QString(), FieldType::Long, 0, false}} << invalid;
    // Text is a field type of SQL tables with no Paradox counterpart, so the kind is Unsupported
    // and not InvalidValue.
    QTest::newRow("sql type") << QList<Field> {{QStringLiteral("T"), FieldType::Text, 10, false}}
                              << int(ToolkitError::Kind::Unsupported);
}

void TestParadoxTable::createTableRejects()
{
    QFETCH(QList<Field>, fields);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bad.DB"));
    // Something is already at the path, so the test can see that the fields are checked before the
    // old file is given up.
    QVERIFY(writeFile(path, "keep me"));
    try {
        Paradox::createTable(path, QStringLiteral("Bad"), fields);
        QFAIL("a table with bad fields was created");
    } catch (const ToolkitError &e) {
        QCOMPARE(int(e.kind()), kind);
    }
    QCOMPARE(bytesOf(path), QByteArray("keep me"));
}

void TestParadoxTable::largeTable()
{
    // 100,000 rows: building, reading and a middle insert must each stay linear. The bounds are
    // loose for slow machines; a quadratic step takes minutes here.
    constexpr int Count = 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Large.DB"));
    Paradox::createTable(path, QStringLiteral("Large"), sampleFields());
    QElapsedTimer timer;
    timer.start();
    {
        const auto table = Paradox::openTable(path);
        // Without the group each of the 100,000 inserts would rewrite the file, and the time would
        // grow with the square of the count.
        table->beginBulk();
        for (int i = 0; i < Count; ++i) {
            Row row = sampleRow(i, QStringLiteral("行%1").arg(i));
            table->insertRow(i, row);
        }
        // Deleting at one place again and again, as a filtered delete does.
        for (int i = 0; i < 1000; ++i)
            table->deleteRow(500, sampleRow(500 + i, QStringLiteral("行%1").arg(500 + i)));
        // The inserts and the 1,000 deletes reach the file together here, so the build time
        // includes this one write.
        table->endBulk();
    }
    // restart() returns the time so far and starts again from 0, so each phase is measured on its
    // own.
    const qint64 buildTime = timer.restart();

    const auto table = Paradox::openTable(path);
    const auto rows = table->readAll();
    const qint64 readTime = timer.restart();
    QCOMPARE(rows.size(), Count - 1000);
    QCOMPARE(rows.at(499).values, sampleRow(499, QStringLiteral("行499")).values);
    // The deletes at position 500 took the indexes 500 to 1499, so 1500 now stands right behind
    // 499.
    QCOMPARE(rows.at(500).values, sampleRow(1500, QStringLiteral("行1500")).values);
    QCOMPARE(
        rows.last().values, sampleRow(Count - 1, QStringLiteral("行%1").arg(Count - 1)).values);

    Row middle = sampleRow(-5, QStringLiteral("中间"));
    // Position 50000 lies inside the 99,000 rows left, so about half of the records move.
    table->insertRow(Count / 2, middle);
    const qint64 insertTime = timer.restart();
    const auto reread = Paradox::openTable(path)->readAll();
    // 100,000 rows minus 1,000 deleted plus 1 inserted is 99,001.
    QCOMPARE(reread.size(), Count - 999);
    QCOMPARE(reread.at(Count / 2).values, middle.values);
    // The row that stood at 50000 before the insert must be pushed down by exactly one.
    QCOMPARE(reread.at(Count / 2 + 1).values, rows.at(Count / 2).values);

    qInfo("build %lld ms, read %lld ms, middle insert %lld ms", buildTime, readTime, insertTime);
    QVERIFY2(buildTime < 60000 && readTime < 30000 && insertTime < 30000, "not linear");
}

QTEST_APPLESS_MAIN(TestParadoxTable)
#include "tst_paradoxtable.moc"
