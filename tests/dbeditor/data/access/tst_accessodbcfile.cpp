// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/access/accessdrivers.h"
#include "data/access/accessodbcfile.h"
#include "failureof.h"
#include "otherconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sqlite3.h>

#ifndef Q_OS_WIN
#include <sql.h>
#include <sqlext.h>
#endif

#include <memory>

namespace {

// Ordering by rowid lists the rows as they were inserted, so the texts compared below stay the
// same from run to run even with two identical rows in the table.
const QString allRows = QStringLiteral("SELECT Idx, Name, HP FROM StdItems ORDER BY rowid");

#ifndef Q_OS_WIN
/// The library of the ODBC driver registered as `name` with unixODBC, or empty text.
QString driverLibrary(const QString &name)
{
    // A driver's path is found by walking the driver manager's list. A failure to get the
    // environment handle gives the same empty text as an unregistered driver, and driverChoice()
    // skips on it.
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return {};
    // The driver manager wants the ODBC version declared before other calls on the environment;
    // without it SQLDrivers is refused as out of sequence and the loop finds nothing.
    SQLSetEnvAttr(
        env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(quintptr(SQL_OV_ODBC3)), 0);
    QString library;
    SQLCHAR driver[256];
    SQLCHAR attributes[2048];
    SQLSMALLINT driverLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The end of the list comes back as SQL_NO_DATA, which is not a success code, so it ends the
    // loop just as an error does.
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, driver, sizeof driver, &driverLength,
        attributes, sizeof attributes, &attributesLength))) {
        // Set before the name is compared: a skipped driver still moves the walk on, where
        // SQL_FETCH_FIRST would return the first driver again without end.
        direction = SQL_FETCH_NEXT;
        if (QString::fromUtf8(reinterpret_cast<const char *>(driver)) != name)
            continue;
        // "key=value" entries, each ended by a null character.
        const QByteArray all(reinterpret_cast<const char *>(attributes), attributesLength);
        for (const QByteArray &entry : all.split('\0')) {
            if (entry.startsWith("Driver="))
                library = QString::fromUtf8(entry.mid(7));
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return library;
}
#endif

} // namespace

/// The ODBC engine of Access files, run against SQLite's ODBC driver (unixODBC here): its row
/// addressing by the values read and its rule that a change touches exactly one row.
class TestAccessOdbcFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so a test starts from the
    // same four rows whatever the one before it wrote.
    void init();
    void readsTables();
    void changesFindTheirRow();
    void duplicatesAreNeverChangedTogether();
    void staleRowRefused();
    void failedGroupRollsBack();
    void driverChoice_data();
    void driverChoice();

private:
    // Declared first and so destroyed last: the table and the file are let go before the folder
    // holding the database is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<AccessOdbcFile> m_file;
    std::unique_ptr<TableStorage> m_table;
    // The rows as first read. Tests hand them back as the "before" row, which is what the engine
    // looks for in the file.
    QList<Row> m_rows;
};

void TestAccessOdbcFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("HeroDB.db"));
    {
        OtherConnection db(m_path);
        // Rows 1 and 2, counted from 0, are equal in every column, so no condition on values can
        // tell them apart. Row 3 has a null name, so finding it needs a null test and not an
        // equals sign.
        QCOMPARE(
            db.exec(QStringLiteral("CREATE TABLE StdItems (Idx int, Name varchar(30), HP double);"
                                   "INSERT INTO StdItems VALUES (1, '木剑', 1.5);"
                                   "INSERT INTO StdItems VALUES (2, '屠龙', NULL);"
                                   "INSERT INTO StdItems VALUES (2, '屠龙', NULL);"
                                   "INSERT INTO StdItems VALUES (3, NULL, 2.25);")),
            SQLITE_OK);
    }
    try {
        m_file = AccessOdbcFile::openWith(
            QStringLiteral("Driver={SQLite3};Database=%1;").arg(m_path), m_path);
    } catch (const ToolkitError &error) {
        // Unsupported is taken to mean that the driver is not there and skips the test; another
        // kind of error is a real failure.
        if (error.kind() == ToolkitError::Kind::Unsupported)
            QSKIP("SQLite's ODBC driver (libsqliteodbc) is not installed");
        QFAIL(qPrintable(error.message()));
    }
    // Opened in lower case on purpose: readsTables() expects the spelling stored in the database,
    // "StdItems", to come back.
    m_table = m_file->openTable(QStringLiteral("stditems"));
    m_rows = m_table->readAll();
}

void TestAccessOdbcFile::readsTables()
{
    QVERIFY(m_file->tableNames().contains(QStringLiteral("StdItems")));
    QCOMPARE(m_table->tableName(), QStringLiteral("StdItems"));
    const QList<Field> fields = m_table->fields();
    QCOMPARE(fields.size(), 3);
    // The declared types decide the field types: int gives Integer, varchar gives Text and double
    // gives Real.
    QCOMPARE(fields[0].type, FieldType::Integer);
    QCOMPARE(fields[1].type, FieldType::Text);
    QCOMPARE(fields[2].type, FieldType::Real);
    QCOMPARE(m_rows.size(), 4);
    QCOMPARE(m_rows[0].values, (QList<QVariant> {qint64(1), QStringLiteral("木剑"), 1.5}));
    QCOMPARE(m_rows[3].values, (QList<QVariant> {qint64(3), QVariant(), 2.25}));
}

// The order of the steps sets the positions: the update uses position 3 while four rows are there,
// and after the delete three are left, so the insert at 3 appends.
void TestAccessOdbcFile::changesFindTheirRow()
{
    Row changed = m_rows[3];
    changed.values[1] = QStringLiteral("新名字"); // found by a null among its values
    m_table->updateRow(3, m_rows[3], changed);
    m_table->deleteRow(0, m_rows[0]);
    Row added {{qint64(9), QStringLiteral("加的"), QVariant()}, 0};
    m_table->insertRow(3, added);
    OtherConnection db(m_path);
    // Read over a separate SQLite connection, so the text shows what reached the file. A null
    // prints as nothing between the bars.
    QCOMPARE(db.rows(allRows), QStringLiteral("2|屠龙|\n2|屠龙|\n3|新名字|2.25\n9|加的|"));
}

void TestAccessOdbcFile::duplicatesAreNeverChangedTogether()
{
    OtherConnection db(m_path);
    const QString before = db.rows(allRows);
    Row changed = m_rows[1];
    changed.values[0] = qint64(5);
    // The kind is General and not Conflict: the row is still stored as shown, but the change would
    // touch two rows instead of one.
    QCOMPARE(
        failureOf([&] { m_table->updateRow(1, m_rows[1], changed); }), QStringLiteral("General"));
    QCOMPARE(failureOf([&] { m_table->deleteRow(2, m_rows[2]); }), QStringLiteral("General"));
    QCOMPARE(db.rows(allRows), before);
}

void TestAccessOdbcFile::staleRowRefused()
{
    OtherConnection db(m_path);
    // HP goes from 2.25 to 3 behind the engine's back, so the values in m_rows[3] match no stored
    // row.
    QCOMPARE(db.exec(QStringLiteral("UPDATE StdItems SET HP = 3 WHERE Idx = 3")), SQLITE_OK);
    const QString stored = db.rows(allRows);
    Row changed = m_rows[3];
    // The caller changes the name alone. The refusal comes from HP, a column it leaves as it was,
    // so the whole row shown counts and not just the edited value.
    changed.values[1] = QStringLiteral("旧的");
    QCOMPARE(
        failureOf([&] { m_table->updateRow(3, m_rows[3], changed); }), QStringLiteral("Conflict"));
    QCOMPARE(failureOf([&] { m_table->deleteRow(3, m_rows[3]); }), QStringLiteral("Conflict"));
    QCOMPARE(db.rows(allRows), stored);
}

void TestAccessOdbcFile::failedGroupRollsBack()
{
    {
        OtherConnection db(m_path);
        QCOMPARE(db.exec(QStringLiteral("UPDATE StdItems SET HP = 3 WHERE Idx = 3")), SQLITE_OK);
    }
    m_table->beginBulk();
    Row first = m_rows[0];
    first.values[1] = QStringLiteral("组里改的");
    // Accepted inside the group, yet the final check expects the old name 木剑: the refusal that
    // follows takes this change back as well.
    m_table->updateRow(0, m_rows[0], first);
    Row stale = m_rows[3];
    stale.values[0] = qint64(30);
    QCOMPARE(
        failureOf([&] { m_table->updateRow(3, m_rows[3], stale); }), QStringLiteral("Conflict"));
    Row later {{qint64(8), QStringLiteral("后来的"), QVariant()}, 0};
    // Nothing is wrong with this row. It is refused because the group has already failed, so no
    // later write can be stored on its own.
    QCOMPARE(failureOf([&] { m_table->insertRow(4, later); }), QStringLiteral("General"));
    m_table->endBulk();

    OtherConnection db(m_path);
    // The 3.0 is the other connection's change, made before the group began, so the rollback does
    // not touch it.
    QCOMPARE(db.rows(allRows), QStringLiteral("1|木剑|1.5\n2|屠龙|\n2|屠龙|\n3||3.0"));
}

void TestAccessOdbcFile::driverChoice_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("chosen"); // empty: refused, naming both drivers
    // The order of names() is the order of preference, and the rows below rely on the first being
    // ACE and the second Jet.
    const QString ace = AccessDrivers::names().at(0);
    const QString jet = AccessDrivers::names().at(1);
    QCOMPARE(ace, QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)"));
    QCOMPARE(jet, QStringLiteral("Microsoft Access Driver (*.mdb)"));
    QTest::newRow("Jet only, as every Windows has for 32-bit programs") << QStringList {jet} << jet;
    QTest::newRow("ACE only, as a 64-bit program finds it once installed")
        << QStringList {ace} << ace;
    // Jet is registered first here, so the result shows that the choice follows names() and not
    // the order in odbcinst.ini.
    QTest::newRow("both: ACE first") << QStringList {jet, ace} << ace;
    QTest::newRow("neither") << QStringList {QStringLiteral("SQLite3")} << QString();
}

void TestAccessOdbcFile::driverChoice()
{
#ifdef Q_OS_WIN
    QSKIP("the drivers are registered through unixODBC's ODBCSYSINI");
#else
    QFETCH(QStringList, registered);
    QFETCH(QString, chosen);
    // Looked up in this process, which still reads the machine's own registrations; the child sees
    // just the ones written below.
    const QString library = driverLibrary(QStringLiteral("SQLite3"));
    if (library.isEmpty())
        QSKIP("SQLite's ODBC driver is not registered with unixODBC");
    // unixODBC reads the drivers from odbcinst.ini in $ODBCSYSINI, a folder it fixes at its
    // first call: a child process of its own sees SQLite's driver registered under the names
    // given, and under no other.
    QTemporaryDir config;
    QFile drivers(config.filePath(QStringLiteral("odbcinst.ini")));
    QVERIFY(drivers.open(QIODevice::WriteOnly));
    for (const QString &name : registered)
        drivers.write(QStringLiteral("[%1]\nDescription=SQLite in place of Access\nDriver=%2\n\n")
                          .arg(name, library)
                          .toUtf8());
    drivers.close();
    QFile sources(config.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(sources.open(QIODevice::WriteOnly));
    sources.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ODBCSYSINI"), config.path());
    // Besides giving the path, this variable makes main() run runChild(). Without it the child
    // would run the tests and start children of its own.
    env.insert(QStringLiteral("TARNEL_ODBC_CHILD_DATABASE"), m_path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // The child returns 0 for a refusal too, so another code means that it ended in some other
    // way. What it found is told by its output.
    QCOMPARE(child.exitCode(), 0);
    if (!chosen.isEmpty()) {
        QCOMPARE(said, QStringLiteral("opened through %1 with 4 rows").arg(chosen));
        return;
    }
    // With no Access driver registered, the message must name both drivers it looked for and the
    // file in the platform's path style.
    QVERIFY2(said.startsWith(QStringLiteral("refused Unsupported: ")), qPrintable(said));
    for (const QString &part :
        AccessDrivers::names() + QStringList {QDir::toNativeSeparators(m_path)})
        QVERIFY2(said.contains(part), qPrintable(said));
#endif
}

namespace {

// The child process of the driver choice: opens TARNEL_ODBC_CHILD_DATABASE through the Access
// drivers and says through which, or why not.
int runChild()
{
    const QString path = qEnvironmentVariable("TARNEL_ODBC_CHILD_DATABASE");
    QTextStream out(stdout);
    // The parent decodes the output as UTF-8, and error messages may hold Chinese text.
    out.setEncoding(QStringConverter::Utf8);
    try {
        const auto file = AccessOdbcFile::openThroughAccessDrivers(
            QStringLiteral("Database=%1;").arg(path), path);
        // Reading the rows proves that the connection works; the parent expects the four rows made
        // by init().
        out << "opened through " << file->driverName() << " with "
            << file->openTable(QStringLiteral("StdItems"))->readAll().size() << " rows\n";
    } catch (const ToolkitError &error) {
        // The error is thrown again inside failureOf() to get its kind as a word, such as
        // "Unsupported", which the parent compares.
        out << "refused " << failureOf([&] { throw error; }) << ": " << error.message() << '\n';
    }
    return 0;
}

} // namespace

// Written out instead of QTEST_MAIN because the program has two roles, test run and child process,
// and must choose before the tests start.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TARNEL_ODBC_CHILD_DATABASE"))
        return runChild();
    TestAccessOdbcFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_accessodbcfile.moc"
