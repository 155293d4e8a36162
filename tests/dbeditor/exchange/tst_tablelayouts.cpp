// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/tablelayouts.h"

#include "data/databasefile.h"
#include "data/paradox/paradoxtable.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Holds the built-in table layouts of both engines to fixed values, then creates real Paradox and
// SQLite tables from them and reads these back.
class TestTableLayouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shapes_data();
    void shapes();
    void statements_data();
    void statements();
    void createParadox();
    void createSqlite();
};

// Each row picks one field of a layout by position. Rows were chosen where the two engines differ,
// or at the end of a layout, where a missing or extra field shows up.
void TestTableLayouts::shapes_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("position"); // 1-based
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    // The enums travel through int columns and are cast back in shapes().
    const int gee = int(Engine::Gee);
    const int gom = int(Engine::Gom);
    // The two insurance fields stand in the middle for Gee (36 currency, 37 gold) but at the end
    // for Gom, in the opposite order (60 gold, 61 currency) and with another type.
    QTest::newRow("gee items 36") << gee << "StdItems" << 58 << 36 << "InsuranceCurrency"
                                  << int(FieldType::Long) << 0;
    QTest::newRow("gee items 37") << gee << "StdItems" << 58 << 37 << "InsuranceGold"
                                  << int(FieldType::Long) << 0;
    QTest::newRow("gee items last")
        << gee << "StdItems" << 58 << 58 << "Element20" << int(FieldType::Short) << 0;
    // Same name and position in both engines, but Number for Gee and Long for Gom in the next row.
    QTest::newRow("gee looks") << gee << "StdItems" << 58 << 9 << "Looks" << int(FieldType::Number)
                               << 0;
    QTest::newRow("gom looks") << gom << "StdItems" << 61 << 9 << "Looks" << int(FieldType::Long)
                               << 0;
    QTest::newRow("gom items 60") << gom << "StdItems" << 61 << 60 << "InsuranceGold"
                                  << int(FieldType::Number) << 0;
    QTest::newRow("gom items last")
        << gom << "StdItems" << 61 << 61 << "InsuranceCurrency" << int(FieldType::Number) << 0;
    // Only Alpha fields carry a size here; the other types are expected with 0.
    QTest::newRow("item name") << gom << "StdItems" << 61 << 2 << "Name" << int(FieldType::Alpha)
                               << 30;
    QTest::newRow("gee monster last")
        << gee << "Monster" << 24 << 24 << "AttackSource" << int(FieldType::Long) << 0;
    QTest::newRow("gom monster last")
        << gom << "Monster" << 22 << 22 << "ATTACK_SPD" << int(FieldType::Long) << 0;
    QTest::newRow("monster mac") << gee << "Monster" << 24 << 12 << "MAC" << int(FieldType::Number)
                                 << 0;
    QTest::newRow("gee magic level pair")
        << gee << "Magic" << 46 << 13 << "L1Train" << int(FieldType::Number) << 0;
    QTest::newRow("gom magic last pair")
        << gom << "Magic" << 44 << 41 << "L15Train" << int(FieldType::Long) << 0;
    // The same field at the same position holds 18 for Gee and 30 for Gom, so a text that fits one
    // engine's table may be cut in the other's.
    QTest::newRow("gee descr") << gee << "Magic" << 46 << 43 << "Descr" << int(FieldType::Alpha)
                               << 18;
    QTest::newRow("gom descr") << gom << "Magic" << 44 << 43 << "Descr" << int(FieldType::Alpha)
                               << 30;
    QTest::newRow("gee magic last")
        << gee << "Magic" << 46 << 46 << "MaxUpgradeLv" << int(FieldType::Number) << 0;
}

void TestTableLayouts::shapes()
{
    QFETCH(int, engine);
    QFETCH(QString, table);
    QFETCH(int, count);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, size);
    const QList<Field> fields = TableLayouts::paradoxFields(Engine(engine), table);
    // Must come before the access below: QCOMPARE leaves the function on a mismatch, so at() is
    // not reached with a position past the end. Position 58 of 58 reads index 57.
    QCOMPARE(fields.size(), count);
    const Field &f = fields.at(position - 1);
    QCOMPARE(f.name, name);
    QCOMPARE(int(f.type), type);
    QCOMPARE(f.size, size);
    // Holds for the field of each row: text fields may stay empty, the others are required.
    QCOMPARE(f.required, f.type != FieldType::Alpha);
}

// Only the start and the end of a statement are compared, which pins the table name, the type
// words and the first and last fields without repeating the whole text.
void TestTableLayouts::statements_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Gom statements spell the types Char(n) and int, Gee statements string(n) and integer.
    QTest::newRow("gom monster")
        << int(Engine::Gom) << "Monster"
        << "Create table Monster(Name Char(30),Race int,RaceImg int,Appr int,"
        << ",WalkWait int,ATTACK_SPD int)";
    QTest::newRow("gee monster") << int(Engine::Gee) << "Monster"
                                 << "Create table Monster(Name string(30),Race integer,"
                                 << ",AttackState integer,AttackSource integer)";
    // Descr is string(30) in the SQL statement, although the Paradox layout of the same engine
    // gives it 18.
    QTest::newRow("gee magic descr") << int(Engine::Gee) << "Magic"
                                     << "Create table Magic(MagID integer,MagName string(30),"
                                     << ",Delay integer,Descr string(30),MaxTrainLv "
                                        "integer,CanUpgrade integer,MaxUpgradeLv integer)";
}

void TestTableLayouts::statements()
{
    QFETCH(int, engine);
    QFETCH(QString, table);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const QString statement = TableLayouts::createStatement(Engine(engine), table);
    QVERIFY2(statement.startsWith(start), qPrintable(statement));
    QVERIFY2(statement.endsWith(end), qPrintable(statement));
    // The statement is one compact line: no blank after a comma and no closing semicolon.
    QVERIFY(!statement.contains(QLatin1String(", ")));
    QVERIFY(!statement.contains(u';'));
}

void TestTableLayouts::createParadox()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Magic.DB"));
    TableLayouts::createParadoxTable(Engine::Gee, QStringLiteral("Magic"), path);
    // Creating the table leaves exactly one file, so no index or temporary file lies beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("Magic.DB")});
    // Opened from the file, so the comparison below is between what was stored and the layout it
    // was made from.
    auto table = Paradox::openTable(path);
    const QList<Field> layout = TableLayouts::paradoxFields(Engine::Gee, QStringLiteral("Magic"));
    const QList<Field> stored = table->fields();
    // Checked before the loop, which indexes both lists with the same i.
    QCOMPARE(stored.size(), layout.size());
    for (qsizetype i = 0; i < layout.size(); ++i) {
        QCOMPARE(stored[i].name, layout[i].name);
        QCOMPARE(stored[i].type, layout[i].type);
        QCOMPARE(stored[i].size, layout[i].size);
    }
    QCOMPARE(table->readAll().size(), 0);

    // A skill description of 25 bytes is cut to the 18 of the Paradox layout.
    Row row {QList<QVariant>(46), 0};
    // Values are indexed from 0: 1 is the second field, the skill's name, and 42 is Descr,
    // position 43 in shapes_data(). The other 44 stay unset, and the insert must accept that.
    row.values[1] = QStringLiteral("火球术");
    row.values[42] = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    table->insertRow(0, row);
    // A second table object reads the file again, so the check does not rest on what the first one
    // holds in memory.
    auto reread = Paradox::openTable(path);
    const QList<Row> rows = reread->readAll();
    QCOMPARE(rows.size(), 1);
    // The first 18 of the 25 letters remain, a to r. The insert cuts the text without failing.
    QCOMPARE(rows[0].values[42].toString(), QStringLiteral("abcdefghijklmnopqr"));
    QCOMPARE(rows[0].values[1].toString(), QStringLiteral("火球术"));
}

void TestTableLayouts::createSqlite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto file = openSqliteFile(dir.filePath(QStringLiteral("GEEM2.DB")), true);
    // With SQLite the tables share one file, where Paradox has a file for each, so they are
    // created one after another on the same open database.
    for (const QString &table : TableLayouts::tableNames())
        TableLayouts::createSqlTable(Engine::Gee, table, *file);
    auto magic = file->openTable(QStringLiteral("Magic"));
    // As many fields as the Paradox layout of Gee's Magic table, so index 42 is Descr here too.
    QCOMPARE(magic->fields().size(), 46);
    Row row {QList<QVariant>(46), 0};
    row.values[42] = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    magic->insertRow(0, row);
    // Opened by a lower-case name and still the same table. The 25 letters come back whole: the
    // limit of 18 belongs to the Paradox layout alone.
    QCOMPARE(file->openTable(QStringLiteral("magic"))->readAll().at(0).values[42].toString(),
        QStringLiteral("abcdefghijklmnopqrstuvwxy"));
}

QTEST_APPLESS_MAIN(TestTableLayouts)
#include "tst_tablelayouts.moc"
