// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessodbcfile.h"
#include "common/toolkiterror.h"
#include "failureof.h"
#include "otherconnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

const QString allRows = QStringLiteral("SELECT Idx, Name, HP FROM StdItems ORDER BY rowid");

} // namespace

/// The ODBC engine of Access files, run against SQLite's ODBC driver (unixODBC here): its row
/// addressing by the values read and its rule that a change touches exactly one row.
class TestAccessOdbcFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readsTables();
    void changesFindTheirRow();
    void duplicatesAreNeverChangedTogether();
    void staleRowRefused();
    void failedGroupRollsBack();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<AccessOdbcFile> m_file;
    std::unique_ptr<TableStorage> m_table;
    QList<Row> m_rows;
};

void TestAccessOdbcFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("HeroDB.db"));
    {
        OtherConnection db(m_path);
        QCOMPARE(db.exec(QStringLiteral(
                     "CREATE TABLE StdItems (Idx int, Name varchar(30), HP double);"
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
        if (error.kind() == ToolkitError::Kind::Unsupported)
            QSKIP("SQLite's ODBC driver (libsqliteodbc) is not installed");
        QFAIL(qPrintable(error.message()));
    }
    m_table = m_file->openTable(QStringLiteral("stditems"));
    m_rows = m_table->readAll();
}

void TestAccessOdbcFile::readsTables()
{
    QVERIFY(m_file->tableNames().contains(QStringLiteral("StdItems")));
    QCOMPARE(m_table->tableName(), QStringLiteral("StdItems"));
    const QList<Field> fields = m_table->fields();
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0].type, FieldType::Integer);
    QCOMPARE(fields[1].type, FieldType::Text);
    QCOMPARE(fields[2].type, FieldType::Real);
    QCOMPARE(m_rows.size(), 4);
    QCOMPARE(m_rows[0].values, (QList<QVariant> {qint64(1), QStringLiteral("木剑"), 1.5}));
    QCOMPARE(m_rows[3].values, (QList<QVariant> {qint64(3), QVariant(), 2.25}));
}

void TestAccessOdbcFile::changesFindTheirRow()
{
    Row changed = m_rows[3];
    changed.values[1] = QStringLiteral("新名字"); // found by a null among its values
    m_table->updateRow(3, m_rows[3], changed);
    m_table->deleteRow(0, m_rows[0]);
    Row added {{qint64(9), QStringLiteral("加的"), QVariant()}, 0};
    m_table->insertRow(3, added);
    OtherConnection db(m_path);
    QCOMPARE(db.rows(allRows), QStringLiteral("2|屠龙|\n2|屠龙|\n3|新名字|2.25\n9|加的|"));
}

void TestAccessOdbcFile::duplicatesAreNeverChangedTogether()
{
    OtherConnection db(m_path);
    const QString before = db.rows(allRows);
    Row changed = m_rows[1];
    changed.values[0] = qint64(5);
    QCOMPARE(failureOf([&] { m_table->updateRow(1, m_rows[1], changed); }), QStringLiteral("General"));
    QCOMPARE(failureOf([&] { m_table->deleteRow(2, m_rows[2]); }), QStringLiteral("General"));
    QCOMPARE(db.rows(allRows), before);
}

void TestAccessOdbcFile::staleRowRefused()
{
    OtherConnection db(m_path);
    QCOMPARE(db.exec(QStringLiteral("UPDATE StdItems SET HP = 3 WHERE Idx = 3")), SQLITE_OK);
    const QString stored = db.rows(allRows);
    Row changed = m_rows[3];
    changed.values[1] = QStringLiteral("旧的");
    QCOMPARE(failureOf([&] { m_table->updateRow(3, m_rows[3], changed); }), QStringLiteral("Conflict"));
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
    m_table->updateRow(0, m_rows[0], first);
    Row stale = m_rows[3];
    stale.values[0] = qint64(30);
    QCOMPARE(failureOf([&] { m_table->updateRow(3, m_rows[3], stale); }), QStringLiteral("Conflict"));
    Row later {{qint64(8), QStringLiteral("后来的"), QVariant()}, 0};
    QCOMPARE(failureOf([&] { m_table->insertRow(4, later); }), QStringLiteral("General"));
    m_table->endBulk();

    OtherConnection db(m_path);
    QCOMPARE(db.rows(allRows), QStringLiteral("1|木剑|1.5\n2|屠龙|\n2|屠龙|\n3||3.0"));
}

QTEST_APPLESS_MAIN(TestAccessOdbcFile)
#include "tst_accessodbcfile.moc"
