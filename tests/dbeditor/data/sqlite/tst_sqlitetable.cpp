// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/rowfilter.h"
#include "data/sqlite/sqlitefile.h"
#include "failureof.h"
#include "otherconnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

// Exercises the SQLite table storage against real database files: reading, guarded writes, inserts
// at a position, grouped writes and emptying a table. A typical test builds a file in a fresh
// temporary directory, opens a table, reads its rows, and hands those rows back as the "before"
// state of an update or delete. A second, independent connection then plays another program or
// checks what really reached the file, so the storage is not judged by its own reads alone. Tests
// about the number of statements attach a trace to the raw connection, and expected failures are
// compared by error name. FieldType is registered as a metatype so that it can be a column of a
// test data table.
Q_DECLARE_METATYPE(FieldType)

namespace {

// The directory is a compile-time macro. The fixture serves only as the source of copies, so the
// tests never write to it, and those that need it skip when it does not exist.
const QString geeFixture = QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server/Mud2/DB/GEEM2.db");

// The match is exact and case-sensitive, and the first hit wins. A missing name gives -1, so a
// result has to be checked before it is used as an index unless the column is known to exist.
int fieldIndex(const QList<Field> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name)
            return i;
    }
    return -1;
}

// Taking qint64 fixes the variant's type to LongLong, the type the storage is expected to deliver
// for SQLite integers. A bare literal such as QVariant(41) would hold an int and fail the type id
// comparisons.
QVariant integer(qint64 value)
{
    return QVariant(value);
}

// An empty literal gives a valid variant that holds an empty string. That differs from QVariant(),
// which stands for NULL in these tests.
QVariant text(const char *utf8)
{
    return QVariant(QString::fromUtf8(utf8));
}

/// The statements a connection runs, as SQLite starts them.
class StatementTrace
{
public:
    // SQLite keeps the address of this object as the callback context, so the object must stay
    // where it is and must be destroyed before the connection closes. The tests declare the trace
    // after the file object, which gives that order of destruction. A connection has one trace
    // callback, so a second trace on it would replace the first.
    explicit StatementTrace(sqlite3 *db)
        : m_db(db)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementTrace::note, this);
    }
    // An empty event mask with a null callback turns tracing off, so SQLite no longer calls into
    // an object that is gone.
    ~StatementTrace() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    // A copy would not be the registered context, yet its destructor would end the tracing for the
    // original.
    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    /// The runs of statements whose text starts with `start`, and how many statements they were.
    struct Count
    {
        // Counts each start of a statement. One prepared statement that is bound and stepped 1000
        // times gives 1000 runs but a single statement.
        int runs = 0;
        int statements = 0;
    };
    // The prefix is case-sensitive and has to be the very beginning of the SQL text. Statements
    // are told apart by their handle, not by their text, so preparing the same SQL twice into two
    // live handles shows up as two. That is what reveals a missing statement reuse.
    Count count(const QString &start) const
    {
        Count result;
        QSet<const void *> distinct;
        for (const auto &[statement, sql] : m_runs) {
            if (!sql.startsWith(start))
                continue;
            ++result.runs;
            distinct.insert(statement);
        }
        result.statements = int(distinct.size());
        return result;
    }
    /// The text of every statement run whose text starts with `start`.
    QStringList texts(const QString &start) const
    {
        // Each text is listed once, in the order in which it first ran, so value(0) is the
        // earliest match or an empty string when nothing matched.
        QStringList result;
        for (const auto &run : m_runs) {
            if (run.second.startsWith(start) && !result.contains(run.second))
                result.append(run.second);
        }
        return result;
    }
    void clear() { m_runs.clear(); }

private:
    // It is static because SQLite takes a plain C function; the object comes back through the
    // context argument. For SQLITE_TRACE_STMT the third argument is the prepared statement.
    // Returning 0 is what SQLite asks of a trace callback.
    static int note(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<StatementTrace *>(context);
        // sqlite3_sql gives the text as prepared, with its placeholders and not the bound values,
        // so runs of one statement with different values have equal texts. The text is copied at
        // once because the statement may be finalized before the test looks at it.
        self->m_runs.append(
            {statement, QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)))});
        return 0;
    }

    // Borrowed, not owned: it is kept only to switch the tracing off again.
    sqlite3 *m_db;
    // The pointers serve only as identities and are never dereferenced after recording, since
    // their statements may no longer exist.
    QList<std::pair<const void *, QString>> m_runs;
};

} // namespace

// Qt Test runs each slot as a test, once per row when a slot of the same name with the suffix
// _data fills a table, and calls init() before each of those runs. The helpers therefore sit
// outside the slots section, or they would be taken for tests. Q_OBJECT in a .cpp file needs the
// generated .moc included at the end.
class TestSqliteTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void serverTables_data();
    void serverTables();
    void serverValues_data();
    void serverValues();
    void serverColumnOrder();
    void roundTrip();
    void shellSeesWrites();
    void duplicateRows();
    void textNotUtf8_data();
    void textNotUtf8();
    void textWrittenAsUtf8();
    void foreignStorageClassKept();
    void declaredTypes_data();
    void declaredTypes();
    void integerPrimaryKey();
    void withoutRowid();
    void awkwardNames();
    void changedRowIsGone();
    void staleRowRefused_data();
    void staleRowRefused();
    void failedGroupShowsStoredRows();
    void narrowedReadKeepsEveryMatch_data();
    void narrowedReadKeepsEveryMatch();
    void lockedWrite();
    void hundredThousandRows();
    void insertKeepsItsPlace_data();
    void insertKeepsItsPlace();
    void insertMovesRowsOfOthersAlong();
    void runsOfInsertsMoveRowsRarely_data();
    void runsOfInsertsMoveRowsRarely();
    void integerKeyIsNeverRenumbered();
    void groupStatementsPreparedOncePerShape();
    void groupAfterAnotherCommitIsGuarded_data();
    void groupAfterAnotherCommitIsGuarded();
    void emptyingIsOneStatement();
    void emptyingRefusedWhenChanged_data();
    void emptyingRefusedWhenChanged();

private:
    QString copyOfServerFile();
    QString newDatabase(const QString &sql);
    /// Edits StdItems of `path` as the round-trip tests check it; returns the rows before.
    QList<Row> editServerFile(const QString &path);

    // Owns the directory that holds the database of the current run. Replacing it deletes the
    // former directory with its files, so no test sees data left by another, or by another row of
    // its own data table.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSqliteTable::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSqliteTable::copyOfServerFile()
{
    const QString copy = m_dir->filePath(QStringLiteral("GEEM2.db"));
    // QFile::copy does not overwrite an existing file, so one run can take one copy. A failure is
    // reported as an empty path.
    if (!QFile::copy(geeFixture, copy))
        return {};
    // QFile::copy takes the permissions of the source along. If the fixture is checked out
    // read-only, the copy would be too, and the writes would fail.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

QString TestSqliteTable::newDatabase(const QString &sql)
{
    // The name is fixed, so a test calls this once per run; a second call would run its SQL on the
    // same file. The connection that creates the tables is a local, gone before the caller opens
    // the file.
    const QString path = m_dir->filePath(QStringLiteral("test.db"));
    OtherConnection db(path);
    // QVERIFY contains a plain return and cannot stand in a function that returns a value. Broken
    // fixture SQL therefore stops the whole program instead of failing a single test.
    if (db.exec(sql) != SQLITE_OK)
        qFatal("fixture SQL failed: %s", qPrintable(sql));
    return path;
}

void TestSqliteTable::serverTables_data()
{
    // "first" and "last" are the names of the outermost columns, and "summed" names an integer
    // column whose total must equal "sum". The total catches a wrong value anywhere in that column
    // without listing the rows.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("summed");
    QTest::addColumn<qint64>("sum");
    // Counts and sums as the sqlite3 shell reports them for the fixture.
    QTest::newRow("StdItems") << "StdItems" << 1179 << 58 << "Idx"
                              << "InsuranceGold"
                              << "Price" << qint64(29464201);
    QTest::newRow("Monster") << "Monster" << 951 << 24 << "Name"
                             << "AttackSource"
                             << "HP" << qint64(30443408);
    QTest::newRow("Magic") << "Magic" << 266 << 46 << "MagID"
                           << "MaxUpgradeLv"
                           << "Spell" << qint64(3741);
}

void TestSqliteTable::serverTables()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(int, fields);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, summed);
    QFETCH(qint64, sum);
    if (!QFile::exists(geeFixture))
        QSKIP("the GEE server fixture (GEEM2.db) is not available");
    const QString path = copyOfServerFile();
    // The result of openSqliteFile is not kept beyond this statement, so the table object must
    // hold on by itself to whatever it needs of the open file. Many tests below rely on this.
    const auto storage = openSqliteFile(path)->openTable(table);
    const QList<Field> list = storage->fields();
    QCOMPARE(list.size(), fields);
    QCOMPARE(list.first().name, first);
    QCOMPARE(list.last().name, last);
    const QList<Row> all = storage->readAll();
    QCOMPARE(all.size(), rows);
    const int column = fieldIndex(list, summed);
    QVERIFY(column >= 0);
    QCOMPARE(list[column].type, FieldType::Integer);
    qint64 total = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        QCOMPARE(all[i].key, qint64(i + 1)); // rowid order, the rowid as key
        QCOMPARE(all[i].values.size(), fields);
        // Checked in each row, because a NULL would otherwise add 0 to the total and a numeric
        // text its number, and both could pass unnoticed.
        QCOMPARE(all[i].values[column].typeId(), QMetaType::LongLong);
        total += all[i].values[column].toLongLong();
    }
    QCOMPARE(total, sum);
    QVERIFY(!storage->isReadOnly());
}

void TestSqliteTable::serverValues_data()
{
    QTest::addColumn<QString>("table");
    // A zero-based position in the rows read, so item 500 is row 499 and the last of the 1179
    // items is row 1178.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // Values as the sqlite3 shell shows them.
    QTest::newRow("first item") << "StdItems" << 0 << "Name" << text("命运之书");
    QTest::newRow("first item mode") << "StdItems" << 0 << "StdMode" << integer(41);
    QTest::newRow("item 500") << "StdItems" << 499 << "Name" << text("神·黄神石");
    QTest::newRow("item 500 price") << "StdItems" << 499 << "Price" << integer(10000);
    QTest::newRow("item 500 color") << "StdItems" << 499 << "Color" << integer(251);
    QTest::newRow("last item") << "StdItems" << 1178 << "Name" << text("宠物礼包");
    QTest::newRow("last item looks") << "StdItems" << 1178 << "Looks" << integer(3757);
    QTest::newRow("first monster") << "Monster" << 0 << "Name" << text("鸡");
    QTest::newRow("last monster") << "Monster" << 950 << "Name" << text("≈生肖使者≈");
    QTest::newRow("last monster hp") << "Monster" << 950 << "HP" << integer(5000);
    QTest::newRow("first skill") << "Magic" << 0 << "MagName" << text("火球术");
    // The expected value is a valid, empty string. A reader that turned empty text into NULL would
    // deliver an invalid variant and fail on the type.
    QTest::newRow("empty text stays text") << "Magic" << 0 << "Descr" << text("");
    QTest::newRow("skill 94 descr") << "Magic" << 93 << "Descr" << text("英雄");
    QTest::newRow("last skill") << "Magic" << 265 << "Descr" << text("打开任务界面");
    QTest::newRow("last skill id") << "Magic" << 265 << "MagID" << integer(1017);
}

void TestSqliteTable::serverValues()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    if (!QFile::exists(geeFixture))
        QSKIP("the GEE server fixture (GEEM2.db) is not available");
    const auto storage = openSqliteFile(copyOfServerFile())->openTable(table);
    const int column = fieldIndex(storage->fields(), field);
    QVERIFY(column >= 0);
    const QVariant read = storage->readAll().at(row).values.at(column);
    // The type is compared first because equality of variants converts between number types: a
    // double 41.0 would equal the integer 41.
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read, value);
}

void TestSqliteTable::serverColumnOrder()
{
    if (!QFile::exists(geeFixture))
        QSKIP("the GEE server fixture (GEEM2.db) is not available");
    const auto storage = openSqliteFile(copyOfServerFile())->openTable(QStringLiteral("StdItems"));
    QStringList names;
    for (const Field &field : storage->fields())
        names.append(field.name);
    // The order of the file's own CREATE TABLE, not the usual GEE layout.
    QCOMPARE(names.join(QLatin1Char(',')),
        QStringLiteral(
            "Idx,Name,StdMode,Shape,Weight,Anicount,Source,Reserved,Looks,DuraMax,Ac,Ac2,"
            "Mac,Mac2,Dc,Dc2,Mc,Mc2,Sc,Sc2,Need,NeedLevel,Price,Stock,Color,OverLap,HP,MP,"
            "Light,Horse,Element,Expand1,Expand2,Expand3,Expand4,Element1,Element2,Element3,"
            "Element4,Element5,Element6,Element7,Element8,Element9,Element10,Element11,"
            "Element12,Element13,Element14,Element15,Element16,Element17,Element18,"
            "Element19,Element20,Expand5,InsuranceCurrency,InsuranceGold"));
    const QList<Field> fields = storage->fields();
    QCOMPARE(fields[1].type, FieldType::Text);
    QCOMPARE(fields[1].size, 0); // TEXT(30) does not bound SQLite text
    QCOMPARE(fields[0].type, FieldType::Integer);
}

// Does one update, one delete and one append through the storage, whose objects are gone on
// return, so callers look at what was saved. roundTrip and shellSeesWrites rely on the exact
// positions: rowid 2 is changed, rowid 3 is deleted, and the new row gets rowid 1180.
QList<Row> TestSqliteTable::editServerFile(const QString &path)
{
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("StdItems"));
    const QList<Field> fields = storage->fields();
    const QList<Row> before = storage->readAll();
    const int name = fieldIndex(fields, QStringLiteral("Name"));
    const int price = fieldIndex(fields, QStringLiteral("Price"));

    Row changed = before[1];
    changed.values[name] = QStringLiteral("金创药(测试)");
    changed.values[price] = qint64(12345);
    // The row as it was read goes in with the new one. Its key addresses the stored row, and its
    // values let the storage notice that the row has changed meanwhile.
    storage->updateRow(1, before[1], changed);
    storage->deleteRow(2, before[2]);
    // The new row needs a value for each field, in field order. Zeros fill the columns the tests
    // do not look at, and the key is left for the insert to set.
    Row added;
    for (int i = 0; i < fields.size(); ++i)
        added.values.append(QVariant(qint64(0)));
    added.values[0] = qint64(5000);
    added.values[name] = QStringLiteral("新物品");
    // The delete above has left before.size() - 1 rows, 1178 of the 1179, so this position is the
    // end of the table and the insert is an append.
    storage->insertRow(before.size() - 1, added);
    return before;
}

void TestSqliteTable::roundTrip()
{
    if (!QFile::exists(geeFixture))
        QSKIP("the GEE server fixture (GEEM2.db) is not available");
    const QString path = copyOfServerFile();
    const QList<Row> before = editServerFile(path);

    const auto reopened = openSqliteFile(path)->openTable(QStringLiteral("StdItems"));
    const QList<Field> fields = reopened->fields();
    const QList<Row> after = reopened->readAll();
    QCOMPARE(after.size(), before.size());
    // The expected table is built from the rows read before the edits by repeating the same edits
    // in memory. Any other difference, in any column of any row, is then an unwanted side effect.
    QList<Row> expected = before;
    expected[1].values[fieldIndex(fields, QStringLiteral("Name"))] = text("金创药(测试)");
    expected[1].values[fieldIndex(fields, QStringLiteral("Price"))] = integer(12345);
    expected.removeAt(2);
    // Runs over the 1178 rows that were there before. Keys are compared too: the delete of rowid 3
    // must leave a gap and not renumber the rows after it.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(after[i].key, expected[i].key);
        QCOMPARE(after[i].values, expected[i].values);
    }
    const Row &added = after.last();
    // The highest rowid was 1179, so the append takes 1180. The freed rowid 3 would have put the
    // new row in the middle of the table.
    QCOMPARE(added.key, qint64(1180));
    QCOMPARE(added.values[0], integer(5000));
    QCOMPARE(added.values[1], text("新物品"));
}

void TestSqliteTable::shellSeesWrites()
{
    if (!QFile::exists(geeFixture))
        QSKIP("the GEE server fixture (GEEM2.db) is not available");
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        QSKIP("the sqlite3 shell is not installed");
    const QString path = copyOfServerFile();
    editServerFile(path);

    // Runs one query in the sqlite3 shell, which has its own SQLite library and connection. With
    // -readonly the check cannot alter the file. A failure comes back as text with the shell's
    // error output, so the comparison fails and shows the reason.
    const auto query = [&](const char *sql) {
        QProcess process;
        process.start(shell, {QStringLiteral("-readonly"), path, QString::fromUtf8(sql)});
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QStringLiteral("<shell failed: %1>")
                .arg(QString::fromUtf8(process.readAllStandardError()));
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    QCOMPARE(query("PRAGMA integrity_check"), QStringLiteral("ok"));
    QCOMPARE(query("SELECT count(*) FROM StdItems"), QStringLiteral("1179"));
    // Rowid 3 is asked for as well and must be missing from the answer. typeof shows that the
    // prices were stored as integers and not as digits in text.
    QCOMPARE(query("SELECT rowid, Idx, Name, Price, typeof(Price) FROM StdItems "
                   "WHERE rowid IN (1, 2, 3, 1180) ORDER BY rowid"),
        QStringLiteral("1|0|命运之书|1|integer\n"
                       "2|1|金创药(测试)|12345|integer\n"
                       "1180|5000|新物品|0|integer"));
    // Text reaches the file as UTF-8.
    QCOMPARE(query("SELECT hex(Name) FROM StdItems WHERE rowid = 1180"),
        QStringLiteral("E696B0E789A9E59381"));
}

// Rows with equal values in a table without a key can be told apart by rowid alone. A write that
// searched by values would hit all three rows, or the wrong one.
void TestSqliteTable::duplicateRows()
{
    const QString path
        = newDatabase(QStringLiteral("CREATE TABLE d (a INTEGER, b TEXT);"
                                     "INSERT INTO d VALUES (1, 'x'); INSERT INTO d VALUES (1, 'x');"
                                     "INSERT INTO d VALUES (1, 'x');"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("d"));
    const QList<Row> rows = storage->readAll();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].values, rows[1].values);

    Row changed = rows[1];
    changed.values[1] = QStringLiteral("y");
    // Only rowid 2 may change here, although the "before" values match all three rows.
    storage->updateRow(1, rows[1], changed);
    OtherConnection db(path);
    QCOMPARE(db.rows(QStringLiteral("SELECT rowid, b FROM d ORDER BY rowid")),
        QStringLiteral("1|x\n2|y\n3|x"));

    storage->deleteRow(2, rows[2]);
    QCOMPARE(db.rows(QStringLiteral("SELECT rowid, b FROM d ORDER BY rowid")),
        QStringLiteral("1|x\n2|y"));
    // The third row and then the first are deleted with the rows from the first read. Their keys
    // still hold, because deleting does not renumber the remaining rows.
    storage->deleteRow(0, rows[0]);
    QCOMPARE(
        db.rows(QStringLiteral("SELECT rowid, b FROM d ORDER BY rowid")), QStringLiteral("2|y"));
}

// The bytes are given in hex, so that neither the compiler nor the SQL text can re-encode them.
// Valid UTF-8 has to be read as such, and other byte sequences as GBK.
void TestSqliteTable::textNotUtf8_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("GBK") << "C4E3BAC3" << QStringLiteral("你好");
    QTest::newRow("GBK after ASCII") << "4142D6D0CEC4" << QStringLiteral("AB中文");
    QTest::newRow("lone 0x80 is GBK euro") << "4180" << QStringLiteral("A€");
    QTest::newRow("UTF-8") << "E4B8ADE69687" << QStringLiteral("中文");
    // This character lies beyond U+FFFF: four bytes in UTF-8 and two code units, a surrogate pair,
    // in a QString.
    QTest::newRow("UTF-8 four bytes") << "F09F9880" << QStringLiteral("\U0001F600");
    QTest::newRow("ASCII") << "49647831" << QStringLiteral("Idx1");
}

void TestSqliteTable::textNotUtf8()
{
    QFETCH(QString, hex);
    QFETCH(QString, expected);
    // CAST of a blob to TEXT keeps the bytes and only changes the storage class. SQLite does not
    // check that they are valid UTF-8, which is how text in another encoding gets into a TEXT
    // column.
    const QString path
        = newDatabase(QStringLiteral("CREATE TABLE t (n TEXT, k INTEGER);"
                                     "INSERT INTO t VALUES (CAST(X'%1' AS TEXT), 1);")
                          .arg(hex));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    QCOMPARE(rows[0].values[0].typeId(), QMetaType::QString);
    QCOMPARE(rows[0].values[0].toString(), expected);

    // Editing another cell leaves the stored bytes as they were.
    Row changed = rows[0];
    changed.values[1] = qint64(2);
    storage->updateRow(0, rows[0], changed);
    OtherConnection db(path);
    // Writing the decoded text back would re-encode it: the GBK bytes C4E3BAC3 would turn into
    // E4BDA0E5A5BD. An update therefore has to leave cells alone whose value did not change.
    QCOMPARE(db.rows(QStringLiteral("SELECT hex(n), k FROM t")), hex + QStringLiteral("|2"));
}

// Also tells NULL from empty text on writing: an invalid variant must be stored as NULL, an empty
// string as text of length zero. The second expected line starts with a bar because the hex of
// empty text is empty.
void TestSqliteTable::textWrittenAsUtf8()
{
    const QString path = newDatabase(QStringLiteral("CREATE TABLE t (n TEXT(30), k INTEGER);"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    Row row {{text("中文"), QVariant()}};
    storage->insertRow(0, row);
    Row empty {{text(""), integer(0)}};
    storage->insertRow(1, empty);
    OtherConnection db(path);
    QCOMPARE(db.rows(QStringLiteral("SELECT hex(n), typeof(n), typeof(k) FROM t ORDER BY rowid")),
        QStringLiteral("E4B8ADE69687|text|null\n|text|integer"));
}

// A column's declared type does not bind SQLite: INTEGER affinity converts a value only when
// nothing is lost. So 'abc' and '12x' stay text, 1.5 stays real and the blob stays a blob. Reading
// must deliver these values as stored, and writing another cell must not convert them.
void TestSqliteTable::foreignStorageClassKept()
{
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE t (v INTEGER, k INTEGER);"
                       "INSERT INTO t VALUES ('abc', 1); INSERT INTO t VALUES ('12x', 2);"
                       "INSERT INTO t VALUES (1.5, 3); INSERT INTO t VALUES (NULL, 4);"
                       "INSERT INTO t VALUES (42, 5); INSERT INTO t VALUES (X'00FF', 6);"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    QCOMPARE(storage->fields()[0].type, FieldType::Integer);
    const QList<Row> rows = storage->readAll();
    QCOMPARE(rows[0].values[0], text("abc"));
    QCOMPARE(rows[1].values[0], text("12x"));
    QCOMPARE(rows[2].values[0].typeId(), QMetaType::Double);
    QCOMPARE(rows[2].values[0].toDouble(), 1.5);
    QVERIFY(!rows[3].values[0].isValid());
    QCOMPARE(rows[4].values[0], integer(42));
    // The length is given explicitly because the first byte is zero and would end a C string.
    QCOMPARE(rows[5].values[0], QVariant(QByteArray("\x00\xff", 2)));

    // Takes one text, one real and one blob row and raises only k by 10, giving 11, 13 and 16. The
    // storage class of v must survive the write, and the other three rows must stay untouched.
    for (int i : {0, 2, 5}) {
        Row changed = rows[i];
        changed.values[1] = integer(rows[i].values[1].toLongLong() + 10);
        storage->updateRow(i, rows[i], changed);
    }
    OtherConnection db(path);
    QCOMPARE(db.rows(QStringLiteral("SELECT typeof(v), k FROM t ORDER BY rowid")),
        QStringLiteral("text|11\ntext|2\nreal|13\nnull|4\ninteger|5\nblob|16"));
}

// "value" is an SQL literal, not a string to be stored, so quotes, X'..' and NULL are spliced into
// the INSERT as they stand.
void TestSqliteTable::declaredTypes_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("value");
    QTest::addColumn<FieldType>("type");
    QTest::newRow("INTEGER") << "INTEGER"
                             << "1" << FieldType::Integer;
    QTest::newRow("BIGINT") << "BIGINT"
                            << "1" << FieldType::Integer;
    QTest::newRow("TEXT(30)") << "TEXT(30)"
                              << "'a'" << FieldType::Text;
    QTest::newRow("VARCHAR(10)") << "VARCHAR(10)"
                                 << "'a'" << FieldType::Text;
    QTest::newRow("NCHAR") << "NCHAR(4)"
                           << "'a'" << FieldType::Text;
    QTest::newRow("CLOB") << "CLOB"
                          << "'a'" << FieldType::Text;
    QTest::newRow("STRING") << "STRING"
                            << "'a'" << FieldType::Text;
    QTest::newRow("REAL") << "REAL"
                          << "1.5" << FieldType::Real;
    QTest::newRow("FLOAT") << "FLOAT"
                           << "1.5" << FieldType::Real;
    QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION"
                                      << "1.5" << FieldType::Real;
    QTest::newRow("NUMERIC(10,2)") << "NUMERIC(10,2)"
                                   << "1.5" << FieldType::Real;
    // NUMERIC affinity stores 2 as an integer, yet the field must be Real. For such a declaration
    // the declared type decides, not the value found.
    QTest::newRow("DECIMAL") << "DECIMAL"
                             << "2" << FieldType::Real;
    // Without a declared type the stored values decide: text gives Text, a blob gives Blob, whole
    // numbers give Integer. With nothing but NULL to go by, the field is Text.
    QTest::newRow("untyped text") << ""
                                  << "'a'" << FieldType::Text;
    QTest::newRow("untyped binary") << ""
                                    << "X'0001'" << FieldType::Blob;
    QTest::newRow("untyped whole numbers") << ""
                                           << "7" << FieldType::Integer;
    QTest::newRow("untyped empty") << ""
                                   << "NULL" << FieldType::Text;
    // BLOB is treated like a missing type in that the content decides, so a BLOB column that holds
    // text is presented as text.
    QTest::newRow("BLOB holding text") << "BLOB"
                                       << "'a'" << FieldType::Text;
    QTest::newRow("BLOB holding binary") << "BLOB"
                                         << "X'00'" << FieldType::Blob;
    QTest::newRow("DATE holding text") << "DATE"
                                       << "'2024-01-02'" << FieldType::Text;
}

void TestSqliteTable::declaredTypes()
{
    QFETCH(QString, declared);
    QFETCH(QString, value);
    QFETCH(FieldType, type);
    // The second row holds NULL in the tested column, so a NULL next to a real value must not
    // change the type that is found.
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE t (k INTEGER, c %1); INSERT INTO t VALUES (1, %2);"
                       "INSERT INTO t VALUES (2, NULL);")
            .arg(declared, value));
    const auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    QCOMPARE(storage->fields()[1].type, type);
    // The size must be 0 for each declaration, including VARCHAR(10) and NUMERIC(10,2), since
    // SQLite does not enforce such lengths.
    QCOMPARE(storage->fields()[1].size, 0);
}

// A column declared INTEGER PRIMARY KEY is another name for the rowid, so key and first value must
// agree. A row without a number gets SQLite's next one, here 10 + 1 = 11.
void TestSqliteTable::integerPrimaryKey()
{
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES (10, 'a');"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    QList<Row> rows = storage->readAll();
    QCOMPARE(rows[0].key, qint64(10));

    Row added {{QVariant(), text("b")}};
    storage->insertRow(1, added);
    // insertRow writes into the row it is given: both the key and the visible column must show the
    // number SQLite chose, or the caller's next guarded write would look for the wrong row.
    QCOMPARE(added.key, qint64(11));
    QCOMPARE(added.values[0], integer(11));

    // Renumbering the key column moves the rowid; the row is still found afterwards.
    Row moved = rows[0];
    moved.values[0] = qint64(20);
    storage->updateRow(0, rows[0], moved);
    Row renamed = moved;
    // The second update gets "moved" as its "before" row without the test touching its key. The
    // storage must find the row under rowid 20, although it was read under 10.
    renamed.values[1] = QStringLiteral("c");
    storage->updateRow(0, moved, renamed);
    OtherConnection db(path);
    QCOMPARE(db.rows(QStringLiteral("SELECT rowid, name FROM t ORDER BY rowid")),
        QStringLiteral("11|b\n20|c"));
}

// Without a rowid the storage has no key to address a row with, so such a table can be read but
// not changed. Each kind of write has to fail by itself, even if the caller never asks
// isReadOnly(), and the file must stay as it was.
void TestSqliteTable::withoutRowid()
{
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE w (k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID;"
                       "INSERT INTO w VALUES ('a', 1); INSERT INTO w VALUES ('b', 2);"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("w"));
    const QList<Row> rows = storage->readAll();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].values, (QList<QVariant> {text("b"), integer(2)}));
    QVERIFY(storage->isReadOnly());
    Row changed = rows[0];
    changed.values[1] = qint64(5);
    QCOMPARE(
        failureOf([&] { storage->updateRow(0, rows[0], changed); }), QStringLiteral("Unsupported"));
    QCOMPARE(failureOf([&] { storage->deleteRow(0, rows[0]); }), QStringLiteral("Unsupported"));
    Row added {{text("c"), integer(3)}};
    QCOMPARE(failureOf([&] { storage->insertRow(2, added); }), QStringLiteral("Unsupported"));
    QCOMPARE(OtherConnection(path).rows(QStringLiteral("SELECT k, v FROM w ORDER BY k")),
        QStringLiteral("a|1\nb|2"));
}

// Covers names that need quoting: embedded double quotes, a space, non-ASCII letters, and a column
// called rowid. That column hides SQLite's usual alias for the row number, so the storage has to
// use another alias to get the key.
void TestSqliteTable::awkwardNames()
{
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE \"my \"\"odd\"\" table\" (rowid TEXT, \"co\"\"l\" INTEGER, \"物品\" TEXT);"
        "INSERT INTO \"my \"\"odd\"\" table\" VALUES ('r', 1, '甲');"));
    auto file = openSqliteFile(path);
    QCOMPARE(file->tableNames(), QStringList {QStringLiteral("my \"odd\" table")});
    // SQLite compares table names without regard to ASCII case, so the table must open under a
    // different spelling than the one tableNames() reports.
    auto storage = file->openTable(QStringLiteral("MY \"ODD\" TABLE"));
    QStringList names;
    for (const Field &field : storage->fields())
        names.append(field.name);
    QCOMPARE(names,
        (QStringList {QStringLiteral("rowid"), QStringLiteral("co\"l"), QStringLiteral("物品")}));
    const QList<Row> rows = storage->readAll();
    QCOMPARE(rows[0].key, qint64(1)); // the real rowid, not the column named so
    QCOMPARE(rows[0].values[0], text("r"));

    Row changed = rows[0];
    changed.values[1] = qint64(2);
    // The apostrophe would end a string literal if the value were pasted into the SQL. It has to
    // come back exactly as written, as plain data.
    changed.values[2] = QStringLiteral("乙'; DROP TABLE x; --");
    storage->updateRow(0, rows[0], changed);
    Row added {{text("s"), integer(3), text("丙")}};
    storage->insertRow(1, added);
    // Here rowid means the TEXT column, so the check reads the row number as _rowid_.
    QCOMPARE(OtherConnection(path).rows(QStringLiteral(
                 "SELECT _rowid_, rowid, \"co\"\"l\", \"物品\" FROM \"my \"\"odd\"\" table\"")),
        QStringLiteral("1|r|2|乙'; DROP TABLE x; --\n2|s|3|丙"));
}

// An update or delete that matches no row is not an error for SQLite itself. The storage has to
// notice it and report a conflict, or the user's edit would vanish silently.
void TestSqliteTable::changedRowIsGone()
{
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    OtherConnection server(path);
    QCOMPARE(server.exec(QStringLiteral("DELETE FROM t WHERE rowid = 1")), SQLITE_OK);
    Row changed = rows[0];
    changed.values[0] = qint64(9);
    QCOMPARE(
        failureOf([&] { storage->updateRow(0, rows[0], changed); }), QStringLiteral("Conflict"));
    QCOMPARE(failureOf([&] { storage->deleteRow(0, rows[0]); }), QStringLiteral("Conflict"));
    QCOMPARE(server.rows(QStringLiteral("SELECT rowid, a FROM t")), QStringLiteral("2|2"));
}

// Each row is one commit by another connection between the read and the write. The write goes to
// column a, which none of them touches, so the guard has to cover the whole row and not just the
// edited cell.
void TestSqliteTable::staleRowRefused_data()
{
    QTest::addColumn<QString>("change"); // what another program does to row 1 meanwhile
    QTest::addColumn<bool>("refused");
    QTest::newRow("other cell changed") << "UPDATE t SET b='y' WHERE rowid=1" << true;
    QTest::newRow("value set to null") << "UPDATE t SET c=NULL WHERE rowid=1" << true;
    // In SQL a comparison with NULL by = is never true, so the guard has to treat NULL as a value
    // of its own to see this change and the one before it.
    QTest::newRow("null set to a value") << "UPDATE t SET d=0 WHERE rowid=1" << true;
    // Under the column's NOCASE collation 'X' equals 'x'. The guard must compare exactly, or this
    // change would be overwritten unnoticed.
    QTest::newRow("case of a NOCASE text") << "UPDATE t SET b='X' WHERE rowid=1" << true;
    // The file was written to, but the row's values are what they were. What counts is the
    // content, not the fact that somebody committed.
    QTest::newRow("same value written again") << "UPDATE t SET b='x' WHERE rowid=1" << false;
    QTest::newRow("another row changed") << "UPDATE t SET b='z' WHERE rowid=2" << false;
}

void TestSqliteTable::staleRowRefused()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE t (a INTEGER, b TEXT COLLATE NOCASE, c REAL, d INTEGER);"
        "INSERT INTO t VALUES (1, 'x', 1.5, NULL); INSERT INTO t VALUES (2, 'x', 2.5, 3);"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    OtherConnection server(path);
    QCOMPARE(server.exec(change), SQLITE_OK);
    // Taken after the other program's change, so a refused write is measured against that state
    // and must not alter any of it.
    const QString stored = server.rows(QStringLiteral("SELECT * FROM t ORDER BY rowid"));

    Row changed = rows[0];
    changed.values[0] = qint64(10);
    QCOMPARE(failureOf([&] { storage->updateRow(0, rows[0], changed); }),
        refused ? QStringLiteral("Conflict") : QStringLiteral("no error"));
    if (refused) {
        QCOMPARE(server.rows(QStringLiteral("SELECT * FROM t ORDER BY rowid")), stored);
        QCOMPARE(failureOf([&] { storage->deleteRow(0, rows[0]); }), QStringLiteral("Conflict"));
        QCOMPARE(server.rows(QStringLiteral("SELECT * FROM t ORDER BY rowid")), stored);
    } else {
        QCOMPARE(
            server.rows(QStringLiteral("SELECT a FROM t WHERE rowid=1")), QStringLiteral("10"));
    }
}

void TestSqliteTable::failedGroupShowsStoredRows()
{
    // A conflict inside a bulk group rolls the whole group back; the dataset then shows what is
    // stored, not the changes of the group that never reached the file.
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'one');"
                       "INSERT INTO t VALUES (2, 'two'); INSERT INTO t VALUES (3, 'three');"));
    Dataset dataset(openSqliteFile(path)->openTable(QStringLiteral("t")));
    OtherConnection server(path);
    // The dataset was opened before this change, so it still holds the old text of row 2.
    QCOMPARE(server.exec(QStringLiteral("UPDATE t SET b='二' WHERE rowid=2")), SQLITE_OK);

    dataset.beginBulk();
    dataset.setFieldText(1, QStringLiteral("first"));
    dataset.next(); // posts row 1 inside the group
    dataset.setFieldText(1, QStringLiteral("second"));
    // Posting row 2 meets the changed text and fails. This also undoes the post of row 1, which
    // had succeeded inside the same group.
    QCOMPARE(failureOf([&] { dataset.post(); }), QStringLiteral("Conflict"));
    // Gives up the pending edit of row 2 before the group is closed, so that endBulk does not meet
    // a row still being edited.
    dataset.cancel();
    dataset.endBulk();

    QCOMPARE(server.rows(QStringLiteral("SELECT b FROM t ORDER BY rowid")),
        QStringLiteral("one\n二\nthree"));
    // Row 1 must not go on showing "first", and row 2 must show the other program's text although
    // the dataset had read the old one.
    QCOMPARE(dataset.textAt(0, 1), QStringLiteral("one"));
    QCOMPARE(dataset.textAt(1, 1), QStringLiteral("二"));
}

void TestSqliteTable::narrowedReadKeepsEveryMatch_data()
{
    QTest::addColumn<QString>("filter");
    // True demands that the query delivers fewer rows than the table has. False demands nothing
    // about the number, only that the result is right.
    QTest::addColumn<bool>("narrows"); // the query itself leaves rows out
    QTest::newRow("integer equal") << "n=5" << true;
    QTest::newRow("integer greater") << "n>5" << true;
    QTest::newRow("not equal") << "n<>6" << false;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it rounds to 2^53. A comparison in
    // doubles accepts that row, while SQLite's exact integer comparison rejects it, so a query
    // taken literally could lose a match.
    QTest::newRow("beyond exact doubles") << "n<=9007199254740992" << false;
    QTest::newRow("huge") << "n>1000000000000000000" << false;
    QTest::newRow("real") << "r>=2" << true;
    QTest::newRow("negative real") << "r<0" << true;
    QTest::newRow("text equal") << "s='abc'" << true;
    QTest::newRow("text less") << "s<'b'" << false;
    QTest::newRow("text greater than empty") << "s>''" << false;
    QTest::newRow("empty text") << "s=''" << false;
    QTest::newRow("text not equal") << "s<>'屠龙'" << false;
    // The row is stored as the GBK bytes C4E3BAC3. A query that looked only for the UTF-8 form of
    // the text would leave it out.
    QTest::newRow("GBK stored text") << "s='你好'" << true;
    // In UTF-16 such a character sorts by its surrogates, below U+E000 to U+FFFF, but in UTF-8
    // bytes it sorts above them. SQLite's order of text and that of a QString therefore disagree
    // here.
    QTest::newRow("beyond U+FFFF") << "s>'\U0001F600'" << false;
    QTest::newRow("chinese order") << "s<'中'" << false;
    // A column without a type has no affinity, so SQLite keeps the real 1.5 and the text '1.5'
    // apart, and a plain comparison with the text finds just the latter. The data holds one row of
    // each.
    QTest::newRow("untyped column, number as text") << "u='1.5'" << true;
    QTest::newRow("untyped column, number") << "u=7" << true;
    QTest::newRow("or") << "n=5 or s='屠龙'" << true;
    QTest::newRow("or of one column") << "n=5 or n=7 or n=-3" << true;
    QTest::newRow("integer less") << "n<0" << true;
    QTest::newRow("integer at least") << "n>=6" << true;
    QTest::newRow("or inside and") << "(n=5 or n=6) and r<2" << true;
    QTest::newRow("not a number") << "n='nan'" << false;
    QTest::newRow("and inside or") << "(n>0 and r<3) or s=''" << false;
}

void TestSqliteTable::narrowedReadKeepsEveryMatch()
{
    // Whatever the query leaves out, the filter would have rejected: the same rows come through.
    QFETCH(QString, filter);
    QFETCH(bool, narrows);
    // The nine rows mix types on purpose. The texts 'inf', 'nan' and 'abc' stay text in the
    // INTEGER column, and the first two can also be parsed as floating-point numbers, which
    // separates a filter working on converted values from SQL comparisons.
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE t (n INTEGER, s TEXT, r REAL, u);"
                       "INSERT INTO t VALUES (5, 'abc', 1.5, 'x');"
                       "INSERT INTO t VALUES (6, '屠龙', 2.0, 7);"
                       "INSERT INTO t VALUES (NULL, NULL, NULL, NULL);"
                       "INSERT INTO t VALUES ('inf', CAST(X'C4E3BAC3' AS TEXT), 3.25, X'00');"
                       "INSERT INTO t VALUES (9007199254740993, 'Z', -0.5, 'zz');"
                       "INSERT INTO t VALUES ('nan', '\U0001F600', 100.0, 1.5);"
                       "INSERT INTO t VALUES (-3, '', 0.0, '');"
                       "INSERT INTO t VALUES (7, '中文', 2.5, '1.5');"
                       "INSERT INTO t VALUES ('abc', 'b', 1e300, 'x');"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    const QList<Field> fields = storage->fields();
    const FilterExpression expression = RowFilter::parseExpression(filter, fields);
    const RowPredicate accepts = RowFilter::predicate(expression, fields);

    // The plain read run through the predicate is the reference, so the test makes no assumption
    // of its own about which rows match.
    QList<qint64> expected;
    qsizetype total = 0;
    storage->readRows([&](const QList<QVariant> &values, qint64 key) {
        ++total;
        if (accepts(values))
            expected.append(key);
    });
    QList<qint64> narrowed;
    qsizetype received = 0;
    // The expression is only a hint that lets the query skip rows. The caller still applies the
    // predicate, so extra rows do no harm, whereas a row left out is lost for good.
    storage->readRows(
        [&](const QList<QVariant> &values, qint64 key) {
            ++received;
            if (accepts(values))
                narrowed.append(key);
        },
        &expression);
    // Compares keys in order, so narrowing may neither drop a match nor change the sequence of
    // rows.
    QCOMPARE(narrowed, expected);
    if (narrows)
        QVERIFY2(received < total, qPrintable(QStringLiteral("%1 of %2").arg(received).arg(total)));
}

void TestSqliteTable::lockedWrite()
{
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x');"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    OtherConnection server(path);
    // In the default rollback journal mode an exclusive transaction keeps other connections from
    // reading as well as writing, hence the failing readAll() below. The storage has to report
    // "Locked", which is different from a conflict: nothing about the row has changed.
    QCOMPARE(server.exec(QStringLiteral("BEGIN EXCLUSIVE")), SQLITE_OK);
    Row changed = rows[0];
    changed.values[1] = QStringLiteral("y");
    QCOMPARE(failureOf([&] { storage->updateRow(0, rows[0], changed); }), QStringLiteral("Locked"));
    Row added {{integer(2), text("z")}};
    QCOMPARE(failureOf([&] { storage->insertRow(1, added); }), QStringLiteral("Locked"));
    QCOMPARE(failureOf([&] { storage->readAll(); }), QStringLiteral("Locked"));
    QCOMPARE(server.exec(QStringLiteral("COMMIT")), SQLITE_OK);
    QCOMPARE(server.rows(QStringLiteral("SELECT a, b FROM t")), QStringLiteral("1|x"));
}

// A guard against costs that grow faster than the number of rows. The limits are wide, so that
// slow machines pass and only a change of scale fails.
void TestSqliteTable::hundredThousandRows()
{
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE big (Idx INTEGER, Name TEXT(30), A INTEGER, B INTEGER, C INTEGER,"
        " D INTEGER, E INTEGER, F REAL, G TEXT, H INTEGER);"
        "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 99999)"
        " INSERT INTO big SELECT x, '物品' || x, x * 2, x % 7, 0, 1, 2, x / 4.0, 'abc', x FROM "
        "n;"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("big"));

    QElapsedTimer timer;
    timer.start();
    const QList<Row> rows = storage->readAll();
    const qint64 readMs = timer.elapsed();
    QCOMPARE(rows.size(), 100000);
    QCOMPARE(rows[99999].values[1], text("物品99999"));
    QCOMPARE(rows[99999].values[7].toDouble(), 99999 / 4.0);
    QVERIFY2(readMs < 15000, qPrintable(QStringLiteral("reading took %1 ms").arg(readMs)));

    // Appending as many rows in one group stays fast too.
    timer.restart();
    // The group makes one transaction of the 100000 inserts; committing each by itself would mean
    // as many synchronised writes to disk.
    storage->beginBulk();
    for (const Row &source : rows) {
        // insertRow writes the new key into the row it gets, so it is given a copy and not the
        // const source.
        Row row = source;
        storage->insertRow(rows.size(), row);
    }
    storage->endBulk();
    const qint64 writeMs = timer.elapsed();
    // A is twice the row's number, so one set sums to 99999 * 100000 = 9999900000, and the
    // appended copy doubles that.
    QCOMPARE(OtherConnection(path).rows(QStringLiteral("SELECT count(*), sum(A) FROM big")),
        QStringLiteral("200000|19999800000"));
    QVERIFY2(writeMs < 30000, qPrintable(QStringLiteral("appending took %1 ms").arg(writeMs)));
    qInfo("read 100000 rows in %lld ms, appended 100000 in %lld ms", readMs, writeMs);
}

void TestSqliteTable::insertKeepsItsPlace_data()
{
    QTest::addColumn<QString>("rowids"); // of the rows a = 1, 2, 3, ... before
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<bool>("moves"); // the rows after the new one take other rowids
    // Rows 2 and 3 have rowids 2 and 3 with no whole number between them, so the rows from
    // position 2 on have to move up.
    QTest::newRow("between close rowids") << "1,2,3,4,5" << 2 << true << true;
    QTest::newRow("between close rowids, on its own") << "1,2,3,4,5" << 2 << false << true;
    // Rowid 0 would be legal in SQLite, yet the rows are expected to move: the storage does not go
    // below 1 to make room.
    QTest::newRow("before the first") << "1,2,3" << 0 << true << true;
    // Rowids 3 to 9 are free between the neighbours 2 and 10, so nothing has to move.
    QTest::newRow("into a free stretch") << "1,2,10,11" << 2 << true << false;
    QTest::newRow("before a first row far up") << "8,9" << 0 << false << false;
    QTest::newRow("at the end") << "1,2,3" << 3 << true << false;
}

void TestSqliteTable::insertKeepsItsPlace()
{
    // SQLite orders rows by rowid alone: a row inserted at a position takes a rowid between its
    // neighbours', moving the later rows' rowids up where there is none, and says by how much.
    QFETCH(QString, rowids);
    QFETCH(int, pos);
    QFETCH(bool, inGroup);
    QFETCH(bool, moves);
    QString sql = QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT);");
    const QStringList ids = rowids.split(u',');
    // The rowids come from the data row, while a simply counts 1, 2, 3, so the values tell the
    // order apart from the numbers.
    for (int i = 0; i < ids.size(); ++i)
        sql += QStringLiteral("INSERT INTO t (rowid, a, b) VALUES (%1, %2, 'r%2');")
                   .arg(ids[i])
                   .arg(i + 1);
    const QString path = newDatabase(sql);
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    QList<Row> rows = storage->readAll();
    // The keys of the rows on both sides of the gap. A side stays unset where there is no row:
    // before the first one and after the last.
    TableStorage::Neighbours neighbours;
    if (pos > 0)
        neighbours.previous = rows[pos - 1].key;
    if (pos < rows.size())
        neighbours.next = rows[pos].key;
    Row added {{integer(99), text("新")}};
    if (inGroup)
        storage->beginBulk();
    const qint64 moved = storage->insertRow(pos, added, neighbours);
    if (inGroup)
        storage->endBulk();
    QCOMPARE(moved > 0, moves);

    // The file's order is the intended one, with the keys the caller now holds.
    rows.insert(pos, added);
    // The returned distance is the caller's to apply: each row held after the new one has moved by
    // the same amount, and its key must follow. The new row itself already has its key from
    // insertRow.
    for (qsizetype i = pos + 1; i < rows.size(); ++i)
        rows[i].key += moved;
    const QList<Row> stored = storage->readAll();
    QCOMPARE(stored.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(stored[i].values, rows[i].values);
        QCOMPARE(stored[i].key, rows[i].key);
    }
    // A guarded write with the keys held finds its row.
    Row changed = rows.last();
    changed.values[1] = text("改");
    // The last row is the one a wrong distance would hurt most: with an outdated key this update
    // would miss it or hit another row.
    storage->updateRow(rows.size() - 1, rows.last(), changed);
    QCOMPARE(
        OtherConnection(path).value(QStringLiteral("SELECT b FROM t ORDER BY rowid DESC LIMIT 1")),
        QStringLiteral("改"));
}

void TestSqliteTable::insertMovesRowsOfOthersAlong()
{
    // Rows another program added after the read move with the rest and keep their order; the
    // rows this table object knows keep theirs.
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"
        "INSERT INTO t VALUES (3);"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    OtherConnection server(path);
    // This row gets rowid 4, which the storage has never read. If only the known rows 2 and 3 were
    // moved up, they would collide with it or pass it.
    QCOMPARE(server.exec(QStringLiteral("INSERT INTO t VALUES (4)")), SQLITE_OK);
    Row added {{integer(9)}};
    storage->insertRow(1, added, TableStorage::Neighbours {rows[0].key, rows[1].key});
    QCOMPARE(
        server.rows(QStringLiteral("SELECT group_concat(a) FROM (SELECT a FROM t ORDER BY rowid)")),
        QStringLiteral("1,9,2,3,4"));
}

void TestSqliteTable::runsOfInsertsMoveRowsRarely_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("moves"); // statements that move rowids, at most
    QTest::newRow("each after the one before") << "after" << 2;
    QTest::newRow("each before the one before") << "before" << 2;
    QTest::newRow("deletes undone") << "undo" << 0;
}

void TestSqliteTable::runsOfInsertsMoveRowsRarely()
{
    // Rows inserted in the middle one after another do not move the thousands of rows after
    // them each time: the rowids they need are made free at once, or are still free.
    QFETCH(QString, run);
    QFETCH(int, moves);
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE t (a INTEGER);"
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
        " INSERT INTO t SELECT x FROM n;"));
    const auto file = SqliteFile::open(path, false);
    auto storage = file->openTable(QStringLiteral("t"));
    QList<Row> rows = storage->readAll();
    // Inserts between two existing rows, so pos must be at least 1 and below the row count. It
    // then keeps the in-memory list in step with the file, because the next call takes its
    // neighbour keys from there.
    const auto insertAt = [&](qsizetype pos, qint64 value) {
        Row row {{integer(value)}};
        const qint64 moved = storage->insertRow(pos, row, {rows[pos - 1].key, rows[pos].key});
        rows.insert(pos, row);
        for (qsizetype i = pos + 1; i < rows.size(); ++i)
            rows[i].key += moved;
    };
    storage->beginBulk();
    QList<Row> removed;
    if (run == QLatin1String("undo")) {
        // Taking position 1000 out 300 times removes rowids 1001 to 1300, since each following row
        // slides into that position.
        for (int i = 0; i < 300; ++i) {
            storage->deleteRow(1000, rows[1000]);
            removed.append(rows.takeAt(1000));
        }
    }
    // Attached after the deletes, so only the statements of the insert phase are counted.
    StatementTrace trace(file->handle());
    // "after" puts each row behind the previous new one, "before" puts each in front of it. "undo"
    // reinserts the last deleted row first, always at position 1000. The hole has exactly 300 free
    // rowids, so no move is needed only if the first takes 1300, the next 1299 and so on; taking
    // the middle would use the room up early.
    for (int i = 0; i < 300; ++i) {
        if (run == QLatin1String("after"))
            insertAt(1000 + i, 10000 + i);
        else if (run == QLatin1String("before"))
            insertAt(1000, 10000 + i);
        else
            insertAt(1000, removed.takeLast().values[0].toLongLong());
    }
    storage->endBulk();
    // The loop only inserts rows, so an UPDATE here is one that shifts rowids to make room.
    // Without reserve one would be needed for nearly each of the 300 inserts.
    QVERIFY2(trace.count(QStringLiteral("UPDATE")).runs <= moves,
        qPrintable(QString::number(trace.count(QStringLiteral("UPDATE")).runs)));
    const QList<Row> stored = storage->readAll();
    QCOMPARE(stored.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(stored[i].values, rows[i].values);
        QCOMPARE(stored[i].key, rows[i].key);
    }
}

void TestSqliteTable::integerKeyIsNeverRenumbered()
{
    // An INTEGER PRIMARY KEY is the rowid and a column the user sees: a new row without a
    // number takes a free one between its neighbours, else SQLite's next; a given number stands
    // where it puts the row. No other row's number changes.
    const QString path
        = newDatabase(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                                     "INSERT INTO t VALUES (10, 'a'); INSERT INTO t VALUES (20, "
                                     "'b'); INSERT INTO t VALUES (21, 'c');"));
    auto storage = openSqliteFile(path)->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();

    Row between {{QVariant(), text("ab")}};
    // Each insert must return 0, since moving a rowid would change a number the user sees. Here 11
    // to 19 are free, and the test accepts any of them.
    QCOMPARE(storage->insertRow(1, between, {rows[0].key, rows[1].key}), qint64(0));
    const qint64 number = between.values[0].toLongLong();
    QVERIFY2(number > 10 && number < 20, qPrintable(QString::number(number)));
    Row noRoom {{QVariant(), text("bc")}};
    // Nothing fits between 20 and 21, so the row gets 21 + 1 = 22 and ends up last, not at the
    // position asked for.
    QCOMPARE(storage->insertRow(3, noRoom, {rows[1].key, rows[2].key}), qint64(0));
    QCOMPARE(noRoom.values[0], integer(22));
    // A given number wins over the neighbours: 5 sorts before 10, so this row becomes the first
    // although it was inserted near the end.
    Row numbered {{integer(5), text("n")}};
    QCOMPARE(storage->insertRow(4, numbered, {rows[1].key, rows[2].key}), qint64(0));
    QCOMPARE(OtherConnection(path).rows(QStringLiteral("SELECT id, name FROM t ORDER BY rowid")),
        QStringLiteral("5|n\n10|a\n%1|ab\n20|b\n21|c\n22|bc").arg(number));
}

void TestSqliteTable::groupStatementsPreparedOncePerShape()
{
    // A group of many row writes prepares one statement per shape and binds values into it;
    // while nobody else committed since the read, the rowid alone addresses each row.
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE t (a INTEGER, b TEXT, c REAL);"
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000)"
        " INSERT INTO t SELECT x, CASE WHEN x % 3 = 0 THEN NULL ELSE '行' || x END, x / 2.0 FROM "
        "n;"));
    const auto file = SqliteFile::open(path, false);
    auto storage = file->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    StatementTrace trace(file->handle());
    storage->beginBulk();
    // Each row's a goes down by one, from 1..1000 to 0..999. Each third row has NULL in b; this
    // must not lead to a second form of the statement.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row after = rows[i];
        after.values[0] = integer(i);
        storage->updateRow(i, rows[i], after);
    }
    // Deletes the last 100 rows, from the end backwards. The "before" rows are put together by
    // hand because "rows" still holds the old a, while the file already holds i.
    for (qsizetype i = rows.size() - 1; i >= 900; --i)
        storage->deleteRow(
            i, Row {{integer(i), rows[i].values[1], rows[i].values[2]}, rows[i].key});
    storage->endBulk();
    QCOMPARE(trace.count(QStringLiteral("UPDATE")).runs, 1000);
    QCOMPARE(trace.count(QStringLiteral("UPDATE")).statements, 1);
    QCOMPARE(trace.count(QStringLiteral("DELETE")).statements, 1);
    const QString update = trace.texts(QStringLiteral("UPDATE")).value(0);
    // A guard by values would compare the columns with IS, which also works for NULL. Its absence
    // shows that the rowid alone was used.
    QVERIFY2(!update.contains(QLatin1String(" IS ")), qPrintable(update));
    OtherConnection db(path);
    // The remaining a are 0 to 899, and 899 * 900 / 2 = 404550.
    QCOMPARE(
        db.rows(QStringLiteral("SELECT count(*), sum(a) FROM t")), QStringLiteral("900|404550"));
}

// In the middle two cases the change comes over the storage's own connection, so watching only for
// commits by other connections would miss it.
void TestSqliteTable::groupAfterAnotherCommitIsGuarded_data()
{
    QTest::addColumn<QString>("other"); // who changed row 2 behind the table object's back
    QTest::newRow("another program") << "program";
    QTest::newRow("another table object on the connection") << "object";
    QTest::newRow("a statement on the connection") << "statement";
    QTest::newRow("a trigger of the table") << "trigger";
}

void TestSqliteTable::groupAfterAnotherCommitIsGuarded()
{
    // Once anything but this table object may have changed the table, every write of a group is
    // guarded by the values read again, and a changed row is refused.
    QFETCH(QString, other);
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x');"
                       "INSERT INTO t VALUES (2, 'y'); INSERT INTO t VALUES (3, 'z');"));
    // Changing a in row 1 makes the trigger rewrite b in row 2, so the storage's own first write
    // invalidates what it knows of the second row. The trigger is created before the table is
    // opened.
    if (other == QLatin1String("trigger"))
        QCOMPARE(OtherConnection(path).exec(
                     QStringLiteral("CREATE TRIGGER t_a AFTER UPDATE OF a ON t WHEN new.rowid = 1 "
                                    "BEGIN UPDATE t SET b = 'trigger' WHERE rowid = 2; END")),
            SQLITE_OK);
    const auto file = openSqliteFile(path);
    auto storage = file->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    if (other == QLatin1String("program")) {
        QCOMPARE(
            OtherConnection(path).exec(QStringLiteral("UPDATE t SET b = 'other' WHERE rowid = 2")),
            SQLITE_OK);
    } else if (other == QLatin1String("object")) {
        auto second = file->openTable(QStringLiteral("t"));
        const QList<Row> same = second->readAll();
        Row changed = same[1];
        changed.values[1] = text("other");
        second->updateRow(1, same[1], changed);
    } else if (other == QLatin1String("statement")) {
        file->execute(QStringLiteral("UPDATE t SET b = 'other' WHERE rowid = 2"));
    }
    storage->beginBulk();
    Row first = rows[0];
    first.values[0] = integer(10);
    // Row 1 itself is unchanged, so this write succeeds under guard. In the trigger case it is the
    // one that alters row 2.
    storage->updateRow(0, rows[0], first);
    Row second = rows[1];
    second.values[0] = integer(20);
    // The edit touches a while the change was made to b, so only a comparison of the whole row can
    // refuse it.
    QCOMPARE(
        failureOf([&] { storage->updateRow(1, rows[1], second); }), QStringLiteral("Conflict"));
    storage->endBulk();
    const QString stored
        = OtherConnection(path).rows(QStringLiteral("SELECT a, b FROM t ORDER BY rowid"));
    // The conflict must take the whole group back: row 1 still has a = 1 and not 10, and 20 was
    // never stored. The text of row 2 is left open because it depends on who changed it.
    QVERIFY2(stored.startsWith(QLatin1String("1|x\n2|")) && !stored.contains(QLatin1String("20|")),
        qPrintable(stored));
}

void TestSqliteTable::emptyingIsOneStatement()
{
    const QString path = newDatabase(QStringLiteral(
        "CREATE TABLE t (a INTEGER, b TEXT);"
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
        " INSERT INTO t SELECT x, '行' || x FROM n;"));
    const auto file = SqliteFile::open(path, false);
    auto storage = file->openTable(QStringLiteral("t"));
    const QList<Row> rows = storage->readAll();
    StatementTrace trace(file->handle());
    storage->beginBulk();
    // The storage gets the number of rows and a function that supplies the row at a position, so
    // it can ask for the rows read if it has to compare them. Here nobody else has changed the
    // table and one DELETE is enough.
    storage->deleteAllRows(rows.size(), [&](qsizetype pos) { return rows[pos]; });
    Row added {{integer(7), text("新")}};
    // Inserts into the emptied table within the same group, so the delete must already be in
    // effect for the following statement, not put off until the group ends.
    storage->insertRow(0, added);
    storage->endBulk();
    QCOMPARE(trace.count(QStringLiteral("DELETE")).runs, 1);
    // No SELECT means that the rows were not read again to check them, which would cost as much as
    // deleting them one by one.
    QCOMPARE(trace.count(QStringLiteral("SELECT")).runs, 0);
    QCOMPARE(
        OtherConnection(path).rows(QStringLiteral("SELECT a, b FROM t")), QStringLiteral("7|新"));
}

void TestSqliteTable::emptyingRefusedWhenChanged_data()
{
    QTest::addColumn<QString>("change"); // another program's, after the read
    QTest::addColumn<bool>("refused");
    QTest::newRow("a value changed") << "UPDATE t SET b = 'other' WHERE rowid = 2" << true;
    QTest::newRow("a row deleted") << "DELETE FROM t WHERE rowid = 3" << true;
    // None of the rows read has changed, but a DELETE without a condition would take the new row
    // along, a row the user has never seen.
    QTest::newRow("a row added") << "INSERT INTO t VALUES (9, 'new')" << true;
    // This commit changes the file but not table t, so noticing that the file was written to is
    // not reason enough to refuse.
    QTest::newRow("another table changed") << "INSERT INTO u VALUES (1)" << false;
}

void TestSqliteTable::emptyingRefusedWhenChanged()
{
    // The emptying deletes only the rows read: when another program changed the table since,
    // it is refused and the table keeps every row; a change elsewhere in the file is no reason.
    QFETCH(QString, change);
    QFETCH(bool, refused);
    const QString path = newDatabase(
        QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT); CREATE TABLE u (z INTEGER);"
                       "INSERT INTO t VALUES (1, 'x'); INSERT INTO t VALUES (2, 'y'); INSERT INTO "
                       "t VALUES (3, 'z');"));
    Dataset dataset(openSqliteFile(path)->openTable(QStringLiteral("t")));
    OtherConnection server(path);
    QCOMPARE(server.exec(change), SQLITE_OK);
    // Taken after the other program's change. It also gives the expected row count at the end:
    // rows are joined by newlines, so two remaining rows contain one newline, and 1 + 1 = 2.
    const QString before = server.rows(QStringLiteral("SELECT rowid, a, b FROM t ORDER BY rowid"));

    dataset.beginBulk();
    QCOMPARE(failureOf([&] { dataset.removeAll(); }),
        refused ? QStringLiteral("Conflict") : QStringLiteral("no error"));
    dataset.endBulk();
    QCOMPARE(server.rows(QStringLiteral("SELECT rowid, a, b FROM t ORDER BY rowid")),
        refused ? before : QString());
    // The dataset shows what the file holds.
    QCOMPARE(dataset.storedRowCount(), refused ? before.count(u'\n') + 1 : 0);
}

// Generates main() without creating an application object. The tests do without an event loop; the
// one that starts a process waits for it by blocking.
QTEST_APPLESS_MAIN(TestSqliteTable)
#include "tst_sqlitetable.moc"
