// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/storage/storageform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Present = StorageForms::PresentForms;

// A false flag leaves its path empty, and an empty path is how a form counts as absent. No file is
// created at these paths, so chooseForm() has to decide from the struct alone.
Present present(bool paradox, bool access, bool sqlite)
{
    Present forms;
    forms.paradox = paradox;
    forms.accessFile = access ? QStringLiteral("/db/Herodb.MDB") : QString();
    forms.sqliteFile = sqlite ? QStringLiteral("/db/GEEM2.DB") : QString();
    return forms;
}

// Opening for writing creates the file, or truncates one already there, and the destructor closes
// it. The file stays empty, so a lookup that finds it goes by its name and not by its contents.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace

class TestStorageForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the slot ending in _data first, then calls the slot of the same name once for
    // each row. The column names and types must match the QFETCH lines there.
    void modeNumbers_data();
    void modeNumbers();
    void chooseForm_data();
    void chooseForm();
    void findForms();
    void openFallsBackAsTheEditor();
};

void TestStorageForm::modeNumbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("known");
    QTest::addColumn<StorageForm>("form");
    QTest::newRow("1 Paradox") << 1 << true << StorageForm::Paradox;
    QTest::newRow("2 Access") << 2 << true << StorageForm::Access;
    QTest::newRow("3 SQLite") << 3 << true << StorageForm::Sqlite;
    // For an unknown number the form column is only filler, because modeNumbers() looks at it only
    // when known is true.
    QTest::newRow("0 never stored") << 0 << false << StorageForm::Paradox;
    QTest::newRow("4") << 4 << false << StorageForm::Paradox;
    QTest::newRow("-1") << -1 << false << StorageForm::Paradox;
}

void TestStorageForm::modeNumbers()
{
    QFETCH(int, number);
    QFETCH(bool, known);
    QFETCH(StorageForm, form);
    const std::optional<StorageForm> read = StorageForms::fromModeNumber(number);
    QCOMPARE(read.has_value(), known);
    // A failed QCOMPARE returns from the function, so past the check above the optional holds a
    // value whenever known is true. Both directions are tested: 2 must read as Access, and Access
    // must give 2 again.
    if (known) {
        QCOMPARE(*read, form);
        QCOMPARE(StorageForms::modeNumber(form), number);
    }
}

void TestStorageForm::chooseForm_data()
{
    QTest::addColumn<StorageForm>("wanted");
    QTest::addColumn<bool>("paradox");
    QTest::addColumn<bool>("access");
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<StorageForm>("opened");
    // The rows below fix one order of choice: the wanted form first, then Access, then SQLite,
    // then Paradox. With SQLite wanted but only Access and Paradox present, Access is opened; with
    // Access wanted and SQLite and Paradox present, SQLite is.
    const auto P = StorageForm::Paradox;
    const auto A = StorageForm::Access;
    const auto S = StorageForm::Sqlite;
    //                                         wanted  px     access sqlite opens  opened
    QTest::newRow("paradox, all there") << P << true << true << true << true << P;
    QTest::newRow("paradox, only access") << P << false << true << false << true << A;
    QTest::newRow("paradox, only sqlite") << P << false << false << true << true << S;
    QTest::newRow("paradox, both files") << P << false << true << true << true << A;
    // With nothing present no form is chosen at all. The last column is then not compared, and
    // Paradox merely fills it.
    QTest::newRow("paradox, nothing") << P << false << false << false << false << P;
    QTest::newRow("access, all there") << A << true << true << true << true << A;
    QTest::newRow("access, only paradox") << A << true << false << false << true << P;
    QTest::newRow("access, only sqlite") << A << false << false << true << true << S;
    QTest::newRow("access, sqlite and px") << A << true << false << true << true << S;
    QTest::newRow("access, nothing") << A << false << false << false << false << P;
    QTest::newRow("sqlite, all there") << S << true << true << true << true << S;
    QTest::newRow("sqlite, only paradox") << S << true << false << false << true << P;
    QTest::newRow("sqlite, only access") << S << false << true << false << true << A;
    QTest::newRow("sqlite, access and px") << S << true << true << false << true << A;
    QTest::newRow("sqlite, nothing") << S << false << false << false << false << P;
}

void TestStorageForm::chooseForm()
{
    QFETCH(StorageForm, wanted);
    QFETCH(bool, paradox);
    QFETCH(bool, access);
    QFETCH(bool, sqlite);
    QFETCH(bool, opens);
    QFETCH(StorageForm, opened);
    const auto chosen = StorageForms::chooseForm(wanted, present(paradox, access, sqlite));
    QCOMPARE(chosen.has_value(), opens);
    if (opens)
        QCOMPARE(*chosen, opened);
}

void TestStorageForm::findForms()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    QVERIFY(QDir().mkpath(db));
    Present found
        = StorageForms::findForms(db, QStringLiteral("Herodb.MDB"), QStringLiteral("GEEM2.DB"));
    // A folder that exists but is empty holds none of the three forms.
    QVERIFY(!found.paradox);
    QVERIFY(found.accessFile.isEmpty());
    QVERIFY(found.sqliteFile.isEmpty());

    // Names differ only in case; a folder with the file's name is no database file.
    QVERIFY(touch(db + QStringLiteral("/monster.db")));
    QVERIFY(touch(db + QStringLiteral("/HERODB.mdb")));
    QVERIFY(QDir().mkpath(db + QStringLiteral("/GEEM2.DB")));
    // The folder is passed with a trailing slash this time, yet the path found must have a single
    // slash, as the comparison with db + "/HERODB.mdb" shows. That path also carries the spelling
    // on disk, not the one asked for, so it opens where file names are case sensitive.
    found = StorageForms::findForms(
        db + u'/', QStringLiteral("Herodb.MDB"), QStringLiteral("GEEM2.DB"));
    QVERIFY(found.paradox);
    QCOMPARE(found.accessFile, db + QStringLiteral("/HERODB.mdb"));
    QVERIFY(found.sqliteFile.isEmpty());
    // holds() must agree with the three members: the flag for Paradox, a path that is not empty
    // for the other two.
    QVERIFY(found.holds(StorageForm::Paradox));
    QVERIFY(found.holds(StorageForm::Access));
    QVERIFY(!found.holds(StorageForm::Sqlite));

    // An empty file name names no file, not the folder itself.
    QVERIFY(StorageForms::findForms(db, QString(), QString()).accessFile.isEmpty());
    // The lookup of a single file follows the same rule: a third spelling, herodb.MDB, still gives
    // the name on disk.
    QCOMPARE(StorageForms::databaseFile(db, QStringLiteral("herodb.MDB")),
        db + QStringLiteral("/HERODB.mdb"));
}

void TestStorageForm::openFallsBackAsTheEditor()
{
    QTemporaryDir dir;
    // The slash at the end is kept, so file names are appended to db below without one.
    const QString db = dir.filePath(QStringLiteral("db/"));
    QVERIFY(QDir().mkpath(db));

    // No form's files: Paradox is opened, and its table is reported missing.
    const auto nothing = StorageForms::open(
        StorageForm::Access, db, QStringLiteral("Herodb.MDB"), QStringLiteral("GEEM2.DB"));
    // This is where open() goes further than chooseForm(): no form is present, yet it settles on
    // Paradox with a null file instead of failing. The error comes only when a table is asked for.
    QCOMPARE(nothing.form, StorageForm::Paradox);
    QVERIFY(!nothing.file);
    try {
        StorageForms::openTable(nothing, QStringLiteral("Magic"));
        QFAIL("a missing table opened");
    } catch (const ToolkitError &e) {
        QCOMPARE(e.kind(), ToolkitError::Kind::Missing);
    }

    // Only an SQLite file: Paradox falls back to it.
    openSqliteFile(db + QStringLiteral("GEEM2.DB"), true)
        ->execute(QStringLiteral("Create table Magic(MagName string(12))"));
    // GEEM2.DB ends in .DB just as monster.db does in findForms(), where such a file marks Paradox
    // as present. Here it must not count as a Paradox table, or the wanted Paradox would be chosen
    // and the fallback never reached.
    const auto sqlite = StorageForms::open(
        StorageForm::Paradox, db, QStringLiteral("Herodb.MDB"), QStringLiteral("GEEM2.DB"));
    QCOMPARE(sqlite.form, StorageForm::Sqlite);
    QVERIFY(sqlite.file);
    // Reading back the column created above proves that the table comes from this very file.
    QCOMPARE(StorageForms::openTable(sqlite, QStringLiteral("Magic"))->fields().first().name,
        QStringLiteral("MagName"));
}

// No application object is created, so nothing here may depend on an event loop.
QTEST_APPLESS_MAIN(TestStorageForm)
#include "tst_storageform.moc"
