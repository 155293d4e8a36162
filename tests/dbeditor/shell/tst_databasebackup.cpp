// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/databasebackup.h"

#include "failureof.h"
#include "filebytes.h"
#include "killedrun.h"
#include "runmarks.h"
#include "writefailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// A fixed time makes the folder names predictable. Month, day, minute and second have one digit,
// so missing zero padding would show.
const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));

// Hidden entries count too, so a leftover folder whose name starts with a dot is seen. The names
// are sorted by character code, capitals before small letters, and expected lists must be in that
// order. A missing directory gives an empty list.
QStringList entriesOf(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

/// Runs `sql` on the SQLite file at `path`; the first column of each row, joined with "|".
QString query(const QString &path, const char *sql)
{
    // Opened without the create flag, so a missing file gives an empty result and is not created
    // as an empty database.
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            QStringList rows;
            // Values are read as text, so a count of ten comes back as "10" and is compared as a
            // string.
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            out = rows.join(u'|');
        } else {
            // The error text becomes the result, so a failed comparison shows why the statement
            // could not be prepared.
            out = QString::fromUtf8(sqlite3_errmsg(db));
        }
        // Must come before the close, which refuses while a statement is open. A null statement is
        // ignored.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
}

// Creates a StdItems table with rows numbered from 0, so 300 rows end with Idx 299 and Name 物品299.
void makeSqlite(const QString &path, int rows)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QString sql = QStringLiteral("create table StdItems(Idx integer, Name text);");
    // Both %1 marks are replaced by the same number, giving for instance (7, '物品7').
    for (int i = 0; i < rows; ++i)
        sql += QStringLiteral("insert into StdItems values(%1, '物品%1');").arg(i);
    QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// The data tables carry StorageForm in a column, and QTest stores column values by their metatype.
Q_DECLARE_METATYPE(StorageForm)

/// Why the backup failed; empty when it did not.
QString whyNot(const Outcome<BackupFolder> &result)
{
    return result.ok() ? QString() : result.message();
}

// QTest calls init() before every test function and before every data row, so each starts with an
// empty database directory and no test depends on the files of another.
class TestDatabaseBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void timeStamp();
    void copiesFilesUnderTheirBackupNames_data();
    void copiesFilesUnderTheirBackupNames();
    void sqliteThroughOnlineBackup();
    void sqliteCopiesTheCommittedState();
    void sameSecondGetsItsOwnFolder();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void failedCopyLeavesNothing_data();
    void failedCopyLeavesNothing();
    void foldersOfKilledBackupsGo();
    void killedBackupIsClearedByTheNext();
    void realServerFiles_data();
    void realServerFiles();

private:
    // Owns the directory tree on disk and removes it when it is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The database directory inside m_dir. AutoBack puts its "Back" directory here.
    QString m_db;
};

void TestDatabaseBackup::init()
{
    // Assigning a new directory deletes the one of the previous test or row.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Two levels deep, so a test can also look at what lies above the database directory.
    m_db = m_dir->filePath(QStringLiteral("Mud2/DB"));
    QVERIFY(QDir().mkpath(m_db));
}

void TestDatabaseBackup::timeStamp()
{
    QCOMPARE(DatabaseBackup::timeStamp(when), QStringLiteral("2024年03月05日14时07分09秒"));
    // A year before 1000 is padded to four digits, which keeps all stamps equally long.
    QCOMPARE(DatabaseBackup::timeStamp(QDateTime(QDate(999, 12, 31), QTime(0, 0, 0))),
        QStringLiteral("0999年12月31日00时00分00秒"));
}

// Paradox files keep the names they have on disk, while the Access file is always stored as
// HeroDB.MDB. Other.DB and GEEM2.DB lie in the first row's directory but must not be copied.
void TestDatabaseBackup::copiesFilesUnderTheirBackupNames_data()
{
    QTest::addColumn<StorageForm>("form");
    QTest::addColumn<QStringList>("present"); // files in the database directory
    QTest::addColumn<QString>("file"); // the loaded file, for the file forms
    QTest::addColumn<QStringList>("expected"); // source name=backup name
    QTest::newRow("Paradox, names in any case, with index and memo files")
        << StorageForm::Paradox
        << QStringList {"Magic.DB", "MONSTER.db", "StdItems.DB", "StdItems.PX", "stditems.mb",
               "Other.DB", "GEEM2.DB"}
        << QString()
        << QStringList {"MONSTER.db=MONSTER.db", "Magic.DB=Magic.DB", "StdItems.DB=StdItems.DB",
               "StdItems.PX=StdItems.PX", "stditems.mb=stditems.mb"};
    // Missing tables are no error as long as there is at least one.
    QTest::newRow("Paradox, one table only")
        << StorageForm::Paradox << QStringList {"StdItems.DB"} << QString()
        << QStringList {"StdItems.DB=StdItems.DB"};
    QTest::newRow("Access") << StorageForm::Access << QStringList {"Herodb.MDB", "StdItems.DB"}
                            << "Herodb.MDB" << QStringList {"Herodb.MDB=HeroDB.MDB"};
    QTest::newRow("Access, name given in another case")
        << StorageForm::Access << QStringList {"herodb.mdb"} << "HERODB.MDB"
        << QStringList {"herodb.mdb=HeroDB.MDB"};
}

void TestDatabaseBackup::copiesFilesUnderTheirBackupNames()
{
    QFETCH(StorageForm, form);
    QFETCH(QStringList, present);
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    // Each file starts with its own name, so swapped copies would show. The null byte, 0xff and
    // line end would reveal a copy made as text; the length 4 is given because the null would
    // otherwise end the literal.
    for (const QString &name : present)
        writeFile(m_db + u'/' + name,
            name.toUtf8() + QByteArray("\0\xff\r\n", 4) + QByteArray(5000, 'x'));

    // Without a file name the path stays null; joining would give the directory with a slash at
    // the end.
    const BackupSource source {form, m_db, file.isEmpty() ? QString() : m_db + u'/' + file};
    const Outcome<BackupFolder> result
        = DatabaseBackup::AutoBack(source, QStringLiteral("手动_"), when);
    QVERIFY2(result.ok(), qPrintable(whyNot(result)));
    const QString folder = m_db + QStringLiteral("/Back/手动_2024年03月05日14时07分09秒");
    QCOMPARE(result.value().folder, folder);
    // Only the new folder appears, and nothing else below the database directory changes.
    QCOMPARE(entriesOf(m_db + QStringLiteral("/Back")), QStringList {QFileInfo(folder).fileName()});
    QStringList copied;
    // Each pair is split at the equals sign: "Herodb.MDB=HeroDB.MDB" compares Herodb.MDB in the
    // database directory with HeroDB.MDB in the backup.
    for (const QString &pair : expected) {
        const QString from = pair.section(u'=', 0, 0);
        const QString to = pair.section(u'=', 1, 1);
        QCOMPARE(bytesOf(folder + u'/' + to), bytesOf(m_db + u'/' + from));
        copied << to;
    }
    copied.sort();
    // The whole listing is compared, so an extra file in the backup fails the test as much as a
    // missing one.
    QCOMPARE(entriesOf(folder), copied);
    // The result lists the names in the backup, not those of the sources. Their order is not part
    // of the contract tested here, hence the sort.
    QStringList files = result.value().files;
    files.sort();
    QCOMPARE(files, copied);
}

void TestDatabaseBackup::sqliteThroughOnlineBackup()
{
    // The source ends in .db in small letters, while the backup is expected as GEEM2.DB.
    makeSqlite(m_db + QStringLiteral("/GEEM2.db"), 300);
    const Outcome<BackupFolder> result = DatabaseBackup::AutoBack(
        {StorageForm::Sqlite, m_db, m_db + QStringLiteral("/GEEM2.db")}, QString(), when);
    QVERIFY2(result.ok(), qPrintable(whyNot(result)));
    QCOMPARE(result.value().folder, m_db + QStringLiteral("/Back/2024年03月05日14时07分09秒"));
    QCOMPARE(entriesOf(result.value().folder), QStringList {"GEEM2.DB"});
    const QString copy = result.value().folder + QStringLiteral("/GEEM2.DB");
    QCOMPARE(query(copy, "pragma integrity_check"), QStringLiteral("ok"));
    // max() compares text, not numbers: 物品99 sorts after 物品299 because 9 is greater than 2. The
    // count and this name together show that the rows arrived.
    QCOMPARE(query(copy, "select count(*) || ',' || max(Name) from StdItems"),
        QStringLiteral("300,物品99"));
}

void TestDatabaseBackup::sqliteCopiesTheCommittedState()
{
    const QString path = m_db + QStringLiteral("/GEEM2.DB");
    makeSqlite(path, 10);
    // Another program is in the middle of writing: its rows are not committed yet.
    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &writer), SQLITE_OK);
    // "begin immediate" takes the write lock but still lets others read. The new row stays with
    // the writer's connection until the commit, so the database holds 10 rows for everyone else.
    QCOMPARE(sqlite3_exec(writer, "begin immediate; insert into StdItems values(99, 'half');",
                 nullptr, nullptr, nullptr),
        SQLITE_OK);
    const Outcome<BackupFolder> result
        = DatabaseBackup::AutoBack({StorageForm::Sqlite, m_db, path}, QString(), when);
    // Committed and closed before the result is checked, so a failed backup does not leave the
    // transaction open. The commit also shows that the backup holds no lock on the source any
    // more.
    QCOMPARE(sqlite3_exec(writer, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(writer);
    QVERIFY2(result.ok(), qPrintable(whyNot(result)));
    const QString copy = result.value().folder + QStringLiteral("/GEEM2.DB");
    QCOMPARE(query(copy, "pragma integrity_check"), QStringLiteral("ok"));
    // The backup has the 10 committed rows; the source has 11 once the writer has finished.
    QCOMPARE(query(copy, "select count(*) from StdItems"), QStringLiteral("10"));
    QCOMPARE(query(path, "select count(*) from StdItems"), QStringLiteral("11"));
}

// The same time is passed for all three backups, so their names collide and the second and third
// need a suffix.
void TestDatabaseBackup::sameSecondGetsItsOwnFolder()
{
    for (const char *name : {"Magic.DB", "Monster.DB", "StdItems.DB"})
        writeFile(m_db + u'/' + QLatin1String(name), QByteArray(name) + QByteArray(3000, 'p'));
    const BackupSource source {StorageForm::Paradox, m_db, {}};
    QStringList folders;
    for (int i = 0; i < 3; ++i) {
        const Outcome<BackupFolder> result
            = DatabaseBackup::AutoBack(source, QStringLiteral("导入_"), when);
        QVERIFY2(result.ok(), qPrintable(whyNot(result)));
        folders << QFileInfo(result.value().folder).fileName();
        // Checked in every round: a later backup must be complete in itself and not merge into the
        // folder of an earlier one.
        QCOMPARE(entriesOf(result.value().folder),
            QStringList({"Magic.DB", "Monster.DB", "StdItems.DB"}));
        QCOMPARE(bytesOf(result.value().folder + QStringLiteral("/StdItems.DB")),
            bytesOf(m_db + QStringLiteral("/StdItems.DB")));
    }
    const QString base = QStringLiteral("导入_2024年03月05日14时07分09秒");
    // The first keeps the plain name and counting starts at 2. This list is in order of creation,
    // the one below in sorted order; they agree because the plain name is the beginning of the
    // others.
    QCOMPARE(folders, QStringList({base, base + "_2", base + "_3"}));
    QCOMPARE(
        entriesOf(m_db + QStringLiteral("/Back")), QStringList({base, base + "_2", base + "_3"}));
}

// "error" is a part the message must contain, not all of it, and "kind" is the name of the error
// kind. The present files are filled with plain bytes by the test, so none of them is a real
// database.
void TestDatabaseBackup::failureLeavesNothing_data()
{
    QTest::addColumn<StorageForm>("form");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("backThere"); // "Back" exists before the backup
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("kind");
    QTest::newRow("no Paradox table") << StorageForm::Paradox << QStringList {"GEEM2.DB"}
                                      << QString() << QString() << false << "没有数据表文件"
                                      << "Missing";
    QTest::newRow("Access file gone") << StorageForm::Access << QStringList {"StdItems.DB"}
                                      << "Herodb.MDB" << QString() << false << "找不到数据库文件"
                                      << "Missing";
    // GEEM2.DB is present, but it is not picked up by itself: the SQLite form needs the path of
    // the loaded file.
    QTest::newRow("no file name") << StorageForm::Sqlite << QStringList {"GEEM2.DB"} << QString()
                                  << QString() << false << "找不到数据库文件"
                                  << "Missing";
    // The file exists but holds 4096 times the letter n, so the failure comes from SQLite and not
    // from the search for the file.
    QTest::newRow("not an SQLite file") << StorageForm::Sqlite << QStringList {"GEEM2.DB"}
                                        << "GEEM2.DB" << QString() << false << "GEEM2.DB"
                                        << "General";
    // The same failure with "Back" already there: the directory must survive, but stay empty.
    QTest::newRow("not an SQLite file, Back kept")
        << StorageForm::Sqlite << QStringList {"GEEM2.DB"} << "GEEM2.DB" << QString() << true
        << "GEEM2.DB"
        << "General";
    // From "Back" this prefix would lead up to Mud2. StdItems.DB is present, so the prefix is the
    // one reason to fail.
    QTest::newRow("prefix leaving the folder")
        << StorageForm::Paradox << QStringList {"StdItems.DB"} << QString() << "../../x" << false
        << "../../x"
        << "InvalidValue";
    // Windows does not allow a colon in a folder name.
    QTest::newRow("prefix with a colon") << StorageForm::Paradox << QStringList {"StdItems.DB"}
                                         << QString() << "a:b" << false << "a:b"
                                         << "InvalidValue";
}

void TestDatabaseBackup::failureLeavesNothing()
{
    QFETCH(StorageForm, form);
    QFETCH(QStringList, present);
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    QFETCH(bool, backThere);
    QFETCH(QString, error);
    QFETCH(QString, kind);
    for (const QString &name : present)
        writeFile(m_db + u'/' + name, QByteArray(4096, 'n'));
    if (backThere)
        QVERIFY(QDir().mkdir(m_db + QStringLiteral("/Back")));
    // Taken after the files and "Back" have been set up, so any later difference comes from the
    // backup.
    const QStringList before = entriesOf(m_db);

    const BackupSource source {form, m_db, file.isEmpty() ? QString() : m_db + u'/' + file};
    const Outcome<BackupFolder> result = DatabaseBackup::AutoBack(source, prefix, when);
    QVERIFY(!result.ok());
    QVERIFY2(result.message().contains(error), qPrintable(result.message()));
    QCOMPARE(kindName(result.kind()), kind);
    // Also covers "Back" itself: if the backup had to create it, a failure must remove it again.
    QCOMPARE(entriesOf(m_db), before);
    if (backThere)
        QCOMPARE(entriesOf(m_db + QStringLiteral("/Back")), QStringList());
    QCOMPARE(entriesOf(m_dir->path()), QStringList {"Mud2"});
}

// The kinds of write failure come from the helper, one row for each.
void TestDatabaseBackup::failedCopyLeavesNothing_data()
{
    InjectedWriteFailure::addRows();
}

void TestDatabaseBackup::failedCopyLeavesNothing()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    // The files are their name plus 3000 bytes: 3008 for Magic.DB, 3010 for Monster.DB and 3011
    // for StdItems.DB. With a limit of 3100, 92 bytes are left when Monster.DB begins.
    for (const char *name : {"Magic.DB", "Monster.DB", "StdItems.DB"})
        writeFile(m_db + u'/' + QLatin1String(name), QByteArray(name) + QByteArray(3000, 'p'));
    const QStringList before = entriesOf(m_db);
    // Declared outside the block, so the result can be checked after the injected failure has gone
    // out of scope.
    std::optional<Outcome<BackupFolder>> result;
    {
        // The first table copies whole; the second one meets the full or failing disk.
        const InjectedWriteFailure injected(failure, 3100);
        result = DatabaseBackup::AutoBack({StorageForm::Paradox, m_db, {}}, QString(), when);
        // Proves that the injected failure was really met; otherwise the backup could have failed
        // for another reason and the test would still pass.
        QVERIFY(injected.failures() > 0);
    }
    QVERIFY(!result->ok());
    QVERIFY2(result->message().contains(InjectedWriteFailure::systemText(failure)),
        qPrintable(result->message()));
    QCOMPARE(result->kind(), ToolkitError::Kind::General);
    QCOMPARE(entriesOf(m_db), before);
}

// Unfinished backups lie in folders named ".backup-", a run mark and a suffix. The mark tells
// whether the run behind the folder has ended, and a new backup removes those that have.
void TestDatabaseBackup::foldersOfKilledBackupsGo()
{
    writeFile(m_db + QStringLiteral("/StdItems.DB"), QByteArray(3000, 's'));
    const QString back = m_db + QStringLiteral("/Back");
    const QString ended
        = QStringLiteral(".backup-") + RunMarks::endedRun() + QStringLiteral("-a1B2c3");
    // Carries the mark of this very process, which is alive, so the folder must count as one in
    // use.
    const QString running
        = QStringLiteral(".backup-") + RunMark::current() + QStringLiteral("-d4E5f6");
    const QString otherMachine
        = QStringLiteral(".backup-") + RunMarks::otherMachine() + QStringLiteral("-g7H8i9");
    const QString earlier = QStringLiteral("手动_2024年03月01日10时00分00秒");
    // Begins like a working folder but carries no run mark, so the prefix alone must not be enough
    // for removal.
    const QString notOurs = QStringLiteral(".backup-notes");
    // Each folder gets a file, so removing the ended one has to delete its contents too.
    for (const QString &folder : {ended, running, otherMachine, earlier, notOurs}) {
        QVERIFY(QDir().mkpath(back + u'/' + folder));
        writeFile(back + u'/' + folder + QStringLiteral("/StdItems.DB"), "part");
    }

    const Outcome<BackupFolder> result
        = DatabaseBackup::AutoBack({StorageForm::Paradox, m_db, {}}, QStringLiteral("手动_"), when);
    QVERIFY2(result.ok(), qPrintable(whyNot(result)));
    // Only the killed run's folder goes: a running backup's folder, one of another machine
    // (whose process cannot be seen from here) and every real backup stay.
    QStringList expected
        = {running, otherMachine, notOurs, earlier, QFileInfo(result.value().folder).fileName()};
    // entriesOf() returns sorted names, and the expected ones were put together in another order.
    expected.sort();
    QCOMPARE(entriesOf(back), expected);
    QCOMPARE(QFileInfo(result.value().folder).fileName(),
        QStringLiteral("手动_2024年03月05日14时07分09秒"));
}

// "file" is the name handed to the backup, and "names" are the files expected in the backup
// folder.
void TestDatabaseBackup::realServerFiles_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<StorageForm>("form");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("GEE Paradox") << "gee-server" << StorageForm::Paradox << QString()
                                 << QStringList({"Magic.DB", "Monster.DB", "StdItems.DB"});
    QTest::newRow("GEE SQLite") << "gee-server" << StorageForm::Sqlite << "GEEM2.DB"
                                << QStringList {"GEEM2.DB"};
    QTest::newRow("GOM Access") << "gom-server" << StorageForm::Access << "Herodb.MDB"
                                << QStringList {"HeroDB.MDB"};
}

void TestDatabaseBackup::realServerFiles()
{
    QFETCH(QString, server);
    QFETCH(StorageForm, form);
    QFETCH(QString, file);
    QFETCH(QStringList, names);
    const QString original
        = QStringLiteral(TARNEL_FIXTURES_DIR "/") + server + QStringLiteral("/Mud2/DB");
    if (!QFileInfo(original).isDir())
        QSKIP("the sample servers are not there");
    // Works on copies, so the samples themselves are neither changed nor given a "Back" directory.
    for (const QString &name : entriesOf(original))
        QVERIFY(QFile::copy(original + u'/' + name, m_db + u'/' + name));

    // The database directory is given in another case than it has on disk.
    const QString typed = m_dir->filePath(QStringLiteral("mud2/db"));
    // The file path is built on the retyped directory too, so both have to be found regardless of
    // case.
    const BackupSource source {form, typed, file.isEmpty() ? QString() : typed + u'/' + file};
    const Outcome<BackupFolder> result
        = DatabaseBackup::AutoBack(source, QStringLiteral("生成前_"), when);
    QVERIFY2(result.ok(), qPrintable(whyNot(result)));
    // The backup must land in the directory that exists on disk, not in a second one created with
    // the typed spelling.
    QCOMPARE(QFileInfo(result.value().folder).dir().absolutePath(),
        QDir(m_db + QStringLiteral("/Back")).absolutePath());
    QCOMPARE(entriesOf(result.value().folder), names);
    for (const QString &name : names) {
        const QString copy = result.value().folder + u'/' + name;
        // An SQLite backup is written by the database engine and need not equal its source byte
        // for byte, so integrity and row count are compared. The other forms are plain file copies
        // and must be identical.
        if (form == StorageForm::Sqlite) {
            QCOMPARE(query(copy, "pragma integrity_check"), QStringLiteral("ok"));
            QCOMPARE(query(copy, "select count(*) from StdItems"),
                query(m_db + QStringLiteral("/GEEM2.db"), "select count(*) from StdItems"));
        } else {
            const QString source
                = form == StorageForm::Access ? QStringLiteral("HeroDB.MDB") : name;
            QCOMPARE(bytesOf(copy), bytesOf(m_db + u'/' + source));
        }
    }
}

void TestDatabaseBackup::killedBackupIsClearedByTheNext()
{
    // 3008 bytes for Magic.DB and 3010 for Monster.DB. The child process dies at 4000 written
    // bytes, 992 into the second file.
    for (const char *name : {"Magic.DB", "Monster.DB", "StdItems.DB"})
        writeFile(m_db + u'/' + QLatin1String(name), QByteArray(name) + QByteArray(3000, 'p'));
    const QString back = m_db + QStringLiteral("/Back");
    // Created beforehand, so the listing after the kill shows just what the child left in it.
    QVERIFY(QDir().mkdir(back));
    // Killed in the middle of copying the second table.
    QVERIFY(KilledRun::run(QStringLiteral("backup"), m_db));
    const QStringList left = entriesOf(back);
    QCOMPARE(left.size(), 1);
    // An unfinished backup keeps its working name, so it cannot be taken for a complete one.
    QVERIFY2(left.first().startsWith(QLatin1String(".backup-")), qPrintable(left.first()));

    const Outcome<BackupFolder> result
        = DatabaseBackup::AutoBack({StorageForm::Paradox, m_db, {}}, QStringLiteral("手动_"), when);
    QVERIFY2(result.ok(), qPrintable(whyNot(result)));
    // The leftover is gone and the new backup stands alone. The child's run has ended, which is
    // what allows its folder to be removed.
    QCOMPARE(entriesOf(back), QStringList {QFileInfo(result.value().folder).fileName()});
    QCOMPARE(
        entriesOf(result.value().folder), QStringList({"Magic.DB", "Monster.DB", "StdItems.DB"}));
}

// The program plays two parts: normally it runs the tests, but started by KilledRun::run() it is
// the process that gets killed in the middle of a backup.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (KilledRun::work() == QLatin1String("backup")) {
        // Must be set before the backup starts, so that its writes count towards the limit.
        KilledRun::dieAtWrite(4000);
        // The first argument is the database directory the test passed to KilledRun::run().
        DatabaseBackup::AutoBack(
            {StorageForm::Paradox, app.arguments().value(1), {}}, QStringLiteral("手动_"), when);
        // Reached only if the backup ended before the limit, that is, when the process was not
        // killed.
        return 0;
    }
    TestDatabaseBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_databasebackup.moc"
