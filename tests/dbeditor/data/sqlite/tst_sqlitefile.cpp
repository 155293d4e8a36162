// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "damagedsqlite.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/rowfilter.h"
#include "failureof.h"
#include "otherconnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

// Drives the SQLite side of the database layer through real files in a temporary directory and
// checks what comes back: table names, rows, or the kind of failure thrown. Tests build a file by
// SQL or by damaging an image, open it with openSqliteFile, and take a table object from it for
// reading and writing. A second, independent connection plays the other program: it holds locks,
// and it sees only what has been committed. Failures are mostly compared as short kind names such
// as "Damaged", "Locked" or "Missing", so a test pins down the category and not the wording.
class TestSqliteFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot by its name before every test function, and again before each data
    // row, so no test sees the files of another.
    void init();
    void missingFile();
    void createsWhenAsked();
    // Qt Test pairs a slot ending in _data with the test of the same stem and runs that test once
    // per row; renaming one without the other breaks the pair.
    void foreignFile_data();
    void foreignFile();
    void lockedAtOpen();
    void damagedTableRefused_data();
    void damagedTableRefused();
    void damagePlainSqliteReadsOn();
    void damageElsewhereLeavesTheTableReadable();
    void damagedSchemaRefusedAtOpen();
    void tableNamesOfServerFile();
    void openTableIgnoresCase();
    void missingTable();
    void executeError();
    void bulkIsOneTransaction();
    void bulkRollsBackOnError();
    void bulkLocked();
    void tableOutlivesFile();

private:
    // Runs the SQL on a fresh test.db and returns its path. The file name is fixed, so a second
    // call within one test would reach the same file.
    QString newDatabase(const char *sql);

    // Owns the directory of the current test; replacing or destroying it deletes the directory
    // with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSqliteFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSqliteFile::newDatabase(const char *sql)
{
    const QString path = m_dir->filePath(QStringLiteral("test.db"));
    OtherConnection db(path);
    // QVERIFY cannot be used here, as it returns without a value on failure and this function
    // returns a string; qFatal ends the whole run instead.
    if (db.exec(sql) != SQLITE_OK)
        qFatal("fixture SQL failed: %s", sql);
    return path;
}

void TestSqliteFile::damagedTableRefused_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : DamagedSqlite::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestSqliteFile::damagedTableRefused()
{
    // Opening checks the schema alone; the damage of a table is found as the table is read,
    // whole or narrowed by a filter, and refuses the read, never gives other rows.
    QFETCH(QString, kind);
    const QString path = m_dir->filePath(QStringLiteral("GEEM2.DB"));
    QVERIFY(DamagedSqlite::make(path, kind));
    // Each call opens the file anew, so the three reads below cannot lean on what an earlier one
    // found. The file object is gone once the lambda returns, and the table has to work without
    // it.
    const auto items = [&] { return openSqliteFile(path)->openTable(QStringLiteral("StdItems")); };
    QCOMPARE(failureOf([&] { items()->readAll(); }), QStringLiteral("Damaged"));
    QCOMPARE(failureOf([&] {
        const auto table = items();
        const FilterExpression filter
            = RowFilter::parseExpression(QStringLiteral("Name='物品77'"), table->fields());
        // The rows are ignored, because only the failure counts. The filter is passed by address
        // and so has to live until the read returns.
        table->readRows([](const QList<QVariant> &, qint64) {}, &filter);
    }),
        QStringLiteral("Damaged"));
    // Loading a dataset from the table must pass the failure on and not end up with a shorter or
    // altered set of rows.
    QCOMPARE(failureOf([&] { Dataset dataset(items()); }), QStringLiteral("Damaged"));
}

void TestSqliteFile::damagePlainSqliteReadsOn()
{
    // The root page points twice at one leaf and never at the next: SQLite itself reads such a
    // file without an error and with other rows, which is why the read checks the rowids.
    const QString path = m_dir->filePath(QStringLiteral("GEEM2.DB"));
    QVERIFY(DamagedSqlite::make(path, QStringLiteral("leaf linked twice")));
    OtherConnection db(path);
    const QString sum = db.value(QStringLiteral("SELECT sum(Idx) FROM StdItems"));
    // The sum of an intact table is 1 + 2 + ... + 3000 = 3000 * 3001 / 2 = 4501500. Any other
    // number proves that plain SQLite read different rows, while a result starting with '<' does
    // not count as a sum.
    QVERIFY2(!sum.startsWith(u'<') && sum != QLatin1String("4501500"), qPrintable(sum));
    QCOMPARE(
        failureOf([&] { openSqliteFile(path)->openTable(QStringLiteral("StdItems"))->readAll(); }),
        QStringLiteral("Damaged"));
}

void TestSqliteFile::damageElsewhereLeavesTheTableReadable()
{
    // The check costs what the table read costs: damage in another table's pages is found when
    // that table is read, and does not keep a sound table from being read.
    const QString path = m_dir->filePath(QStringLiteral("GEEM2.DB"));
    QVERIFY(DamagedSqlite::make(path, QStringLiteral("Magic only")));
    const auto file = openSqliteFile(path);
    // Both tables are read through the same open file, so the sound one is read in full before the
    // damaged one fails.
    const QList<Row> items = file->openTable(QStringLiteral("StdItems"))->readAll();
    QCOMPARE(items.size(), 3000);
    QCOMPARE(items.last().values[1], QVariant(QStringLiteral("物品3000")));
    QCOMPARE(failureOf([&] { file->openTable(QStringLiteral("Magic"))->readAll(); }),
        QStringLiteral("Damaged"));
}

void TestSqliteFile::damagedSchemaRefusedAtOpen()
{
    const QString path = newDatabase("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray image = file.readAll();
    // Page 1 holds the schema table: its cell count now says more cells than it has.
    image[100 + 4] = char(0x40);
    // readAll left the position at the end of the file; without the seek the image would be
    // appended and the old page 1 would stay in force. Byte 104 is the low byte of the cell count,
    // after the 100-byte file header, so the count goes from 1 to 0x40 = 64.
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(image), image.size());
    file.close();
    QCOMPARE(failureOf([&] { openSqliteFile(path)->tableNames(); }), QStringLiteral("Damaged"));
}

void TestSqliteFile::missingFile()
{
    const QString path = m_dir->filePath(QStringLiteral("none.db"));
    // Creation has to be asked for by the second argument; left out, a mistyped path fails and
    // leaves no empty database behind.
    QCOMPARE(failureOf([&] { openSqliteFile(path); }), QStringLiteral("Missing"));
    QVERIFY2(!QFile::exists(path), "opening without create must not make the file");
}

void TestSqliteFile::createsWhenAsked()
{
    const QString path = m_dir->filePath(QStringLiteral("new.db"));
    auto file = openSqliteFile(path, true);
    QVERIFY(file->tableNames().isEmpty());
    file->execute(QStringLiteral("CREATE TABLE Magic (MagID INTEGER, MagName TEXT(30))"));
    // The same file object returned an empty list just before, so the names must be read again
    // after a change of the schema.
    QCOMPARE(file->tableNames(), QStringList {QStringLiteral("Magic")});
    file.reset();
    QVERIFY(QFile::exists(path));
    // SQLite keeps the text of a CREATE statement, so an exact match through another connection
    // shows that the statement arrived unaltered, TEXT(30) included.
    QCOMPARE(OtherConnection(path).value("SELECT sql FROM sqlite_master"),
        QStringLiteral("CREATE TABLE Magic (MagID INTEGER, MagName TEXT(30))"));
}

void TestSqliteFile::foreignFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text file") << QByteArray("Idx,Name\n0,命运之书\n").repeated(200);
    QTest::newRow("paradox-like bytes") << QByteArray(4096, '\x02');
    QByteArray header("SQLite format 3");
    header.append('\0');
    // The 15 characters and the zero byte make up the 16-byte signature of an SQLite file, so this
    // row gets past a check of the signature alone and must fail on what follows.
    QTest::newRow("sqlite header, garbage after") << header + QByteArray(8192, '\xA5');
}

void TestSqliteFile::foreignFile()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir->filePath(QStringLiteral("foreign.db"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Opening and listing sit in one lambda, so the test accepts the failure from either step.
    QCOMPARE(failureOf([&] { openSqliteFile(path)->tableNames(); }), QStringLiteral("Damaged"));

    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // A refused file must be left byte for byte as it was: it may be another program's data,
    // opened by mistake.
    QCOMPARE(after.readAll(), content);
}

void TestSqliteFile::lockedAtOpen()
{
    const QString path = newDatabase("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    OtherConnection server(path);
    // With a rollback journal an exclusive transaction shuts out readers too, so even the first
    // look at the schema is refused.
    QCOMPARE(server.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    try {
        // Nothing is called on the result: the open itself must notice the lock. sqlite3_open
        // alone would not, since SQLite puts off reading the file until it is first needed.
        openSqliteFile(path);
        QFAIL("an exclusively locked file opened");
    } catch (const ToolkitError &error) {
        QCOMPARE(error.kind(), ToolkitError::Kind::Locked);
        // The kind alone would not tell a user which file is busy, so the message must name it,
        // with the separators of the platform.
        QVERIFY2(
            error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
    QCOMPARE(server.exec("COMMIT"), SQLITE_OK);
    QCOMPARE(openSqliteFile(path)->tableNames(), QStringList {QStringLiteral("t")});
}

void TestSqliteFile::tableNamesOfServerFile()
{
    const QString path = QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server/Mud2/DB/GEEM2.db");
    if (!QFile::exists(path))
        QSKIP("the GEE server fixture (GEEM2.db) is not available");
    const QString copy = m_dir->filePath(QStringLiteral("GEEM2.db"));
    QVERIFY(QFile::copy(path, copy));
    // QFile::copy carries the permissions over, so a copy of a read-only fixture would be
    // read-only as well.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // The expected order is not alphabetical, as Magic would then come first; sorting the names
    // would break this test.
    QCOMPARE(openSqliteFile(copy)->tableNames(),
        (QStringList {
            QStringLiteral("StdItems"), QStringLiteral("Magic"), QStringLiteral("Monster")}));
}

void TestSqliteFile::openTableIgnoresCase()
{
    const QString path = newDatabase("CREATE TABLE StdItems (Idx INTEGER, Name TEXT)");
    auto file = openSqliteFile(path);
    for (const QString &name : {QStringLiteral("stditems"), QStringLiteral("STDITEMS")}) {
        const auto table = file->openTable(name);
        // The table reports the spelling stored in the schema and not the one it was asked for.
        QCOMPARE(table->tableName(), QStringLiteral("StdItems"));
        QCOMPARE(table->fields().size(), 2);
    }
}

void TestSqliteFile::missingTable()
{
    const QString path = newDatabase("CREATE TABLE Magic (MagID INTEGER)");
    auto file = openSqliteFile(path);
    QCOMPARE(
        failureOf([&] { file->openTable(QStringLiteral("Monster")); }), QStringLiteral("Missing"));
    // Internal tables are not the file's tables.
    file->execute(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT)"));
    // AUTOINCREMENT makes SQLite add its own table sqlite_sequence, which must not show up in this
    // list.
    QCOMPARE(file->tableNames(), (QStringList {QStringLiteral("Magic"), QStringLiteral("k")}));
}

void TestSqliteFile::executeError()
{
    const QString path = newDatabase("CREATE TABLE Magic (MagID INTEGER)");
    auto file = openSqliteFile(path);
    try {
        file->execute(QStringLiteral("CREATE TABLE Magic (MagID INTEGER)"));
        QFAIL("creating an existing table succeeded");
    } catch (const ToolkitError &error) {
        // SQLite's own explanation has to reach the caller, as the kind General says nothing about
        // the cause.
        QVERIFY2(
            error.message().contains(QLatin1String("already exists")), qPrintable(error.message()));
    }
    QCOMPARE(failureOf([&] { file->execute(QStringLiteral("NOT SQL AT ALL")); }),
        QStringLiteral("General"));
}

void TestSqliteFile::bulkIsOneTransaction()
{
    const QString path = newDatabase("CREATE TABLE t (a INTEGER, b TEXT)");
    auto file = openSqliteFile(path);
    auto table = file->openTable(QStringLiteral("t"));
    // Being a separate connection, the reader cannot see uncommitted rows, so its count shows the
    // moment of the commit.
    OtherConnection reader(path);

    table->beginBulk();
    table->beginBulk(); // nested: only the outermost end commits
    for (int i = 0; i < 3; ++i) {
        Row row {{QVariant(qint64(i)), QVariant(QStringLiteral("行%1").arg(i))}};
        table->insertRow(i, row);
        QCOMPARE(reader.value("SELECT count(*) FROM t"), QStringLiteral("0"));
    }
    table->endBulk();
    // Two groups were begun and one has ended, so the three rows must still be invisible from
    // outside.
    QCOMPARE(reader.value("SELECT count(*) FROM t"), QStringLiteral("0"));
    table->endBulk();
    QCOMPARE(reader.value("SELECT count(*) FROM t"), QStringLiteral("3"));
    QCOMPARE(reader.value("SELECT group_concat(b, ',') FROM t"), QStringLiteral("行0,行1,行2"));

    // Without a group every change is on disk at once.
    Row row {{QVariant(qint64(9)), QVariant()}};
    // An empty QVariant is a legal value here, since column b has no NOT NULL.
    table->insertRow(3, row);
    QCOMPARE(reader.value("SELECT count(*) FROM t"), QStringLiteral("4"));
}

void TestSqliteFile::bulkRollsBackOnError()
{
    const QString path = newDatabase("CREATE TABLE t (a INTEGER NOT NULL, b TEXT);"
                                     "INSERT INTO t VALUES (1, 'one');");
    auto file = openSqliteFile(path);
    auto table = file->openTable(QStringLiteral("t"));
    const QList<Row> before = table->readAll();

    table->beginBulk();
    Row added {{QVariant(qint64(2)), QVariant(QStringLiteral("two"))}};
    table->insertRow(1, added);
    Row changed = before[0];
    changed.values[1] = QStringLiteral("uno");
    // The group now holds an insert and an update, so the rollback has to undo both kinds of
    // change.
    table->updateRow(0, before[0], changed);
    Row invalid {{QVariant(), QVariant(QStringLiteral("no a"))}};
    // The empty value meets the NOT NULL of column a, and this one refused row cancels the whole
    // group.
    QCOMPARE(failureOf([&] { table->insertRow(2, invalid); }), QStringLiteral("InvalidValue"));
    // The group is cancelled: a later write of it must not land on its own.
    Row late {{QVariant(qint64(3)), QVariant(QStringLiteral("three"))}};
    QCOMPARE(failureOf([&] { table->insertRow(2, late); }), QStringLiteral("General"));
    // A cancelled group still has to be ended by its caller; the call must neither throw nor
    // commit.
    table->endBulk();

    OtherConnection reader(path);
    // Had the update survived, this would read "1=uno", and a surviving insert would add "2=two".
    QCOMPARE(
        reader.value("SELECT group_concat(a || '=' || b, ',') FROM t"), QStringLiteral("1=one"));
    const QList<Row> after = table->readAll();
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].values, before[0].values);

    // The next group starts clean.
    table->beginBulk();
    // The very row refused above is now accepted, so the refusal came from the cancelled group and
    // not from the row. With the original one, that makes 2.
    table->insertRow(1, late);
    table->endBulk();
    QCOMPARE(reader.value("SELECT count(*) FROM t"), QStringLiteral("2"));
}

void TestSqliteFile::bulkLocked()
{
    const QString path = newDatabase("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);");
    auto file = openSqliteFile(path);
    auto table = file->openTable(QStringLiteral("t"));
    const QList<Row> rows = table->readAll();
    OtherConnection server(path);
    // An immediate transaction reserves writing but, unlike the exclusive one above, still lets
    // others read; this is the case of a file that opens well and fails at the first write.
    QCOMPARE(server.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    QCOMPARE(failureOf([&] { table->beginBulk(); }), QStringLiteral("Locked"));
    Row changed = rows[0];
    changed.values[0] = qint64(2);
    // A single write outside a group must report the lock in the same way as the start of a group
    // does.
    QCOMPARE(failureOf([&] { table->updateRow(0, rows[0], changed); }), QStringLiteral("Locked"));
    QCOMPARE(server.exec("COMMIT"), SQLITE_OK);
    QCOMPARE(server.value("SELECT a FROM t"), QStringLiteral("1"));

    // The same call succeeds once the lock is gone. The value is committed at once, without
    // endBulk, so the failed beginBulk left no group open.
    table->updateRow(0, rows[0], changed);
    QCOMPARE(server.value("SELECT a FROM t"), QStringLiteral("2"));
}

void TestSqliteFile::tableOutlivesFile()
{
    const QString path = newDatabase("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (7);");
    auto file = openSqliteFile(path);
    auto table = file->openTable(QStringLiteral("t"));
    // Callers may drop the file and keep the table, so the table must hold on to whatever it needs
    // of the connection, for writing as well as reading.
    file.reset();
    const QList<Row> rows = table->readAll();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].values[0], QVariant(qint64(7)));
    Row row {{QVariant(qint64(8))}};
    table->insertRow(1, row);
    // 7 from the fixture and 8 from the insert give 15, which shows that the write was committed
    // too.
    QCOMPARE(OtherConnection(path).value("SELECT sum(a) FROM t"), QStringLiteral("15"));
}

// Builds a main without an application object, so nothing tested here may depend on one. The moc
// file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(TestSqliteFile)
#include "tst_sqlitefile.moc"
