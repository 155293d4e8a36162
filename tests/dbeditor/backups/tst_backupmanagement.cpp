// SPDX-License-Identifier: GPL-3.0-or-later
#include "backups/backupcatalog.h"
#include "backups/backuprestore.h"
#include "backups/tablecomparison.h"
#include "cli/dumpcommand.h"
#include "clirun.h"
#include "common/gbkcodec.h"
#include "data/dataset.h"
#include "fixturecopy.h"
#include "memorystorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The tables that the tests dump, compare and restore in turn. change() returns expected lines for
// each of them.
const QStringList Tables {
    QStringLiteral("StdItems"), QStringLiteral("Monster"), QStringLiteral("Magic")};

/// The options naming a table of `form` on the command line.
QStringList formOptions(const QString &form)
{
    // The SQLite form keeps its tables in one file, which has to be named too; for another form
    // the name alone is passed.
    if (form == u"sqlite")
        return {
            QStringLiteral("--form"), form, QStringLiteral("--file"), QStringLiteral("GEEM2.db")};
    return {QStringLiteral("--form"), form};
}

} // namespace

// Runs the backup commands on a private copy of the GEE database and checks them against each
// other. A typical test takes a backup, lets change() edit the live tables, and then reads the
// result through the diff or dump command. The helpers log a command's error text when it fails
// and hand back whatever it printed, so the checks are left to the tests. Matching of repeated
// keys is tested directly on tables in memory.
class TestBackupManagement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void listShowsKindsNewestFirst();
    void comparisonListsExactlyTheChanges_data();
    void comparisonListsExactlyTheChanges();
    void restoreGivesBackTheBackedUpRows_data();
    void restoreGivesBackTheBackedUpRows();
    void restoreFromAnotherForm();
    void keysRepeatingAreMatchedByPosition();
    void refusals_data();
    void refusals();
    void retentionRemovesOnlyTheOldestPeriodic_data();
    void retentionRemovesOnlyTheOldestPeriodic();

private:
    QString dump(const QString &form, const QString &table);
    // Opens the live table inside this process, for reading stored values that the expected lines
    // need.
    std::unique_ptr<Dataset> open(const QString &form, const QString &table);
    /// A manual backup of `form`'s database; returns its folder name.
    QString backUp(const QString &form);
    /// The edits, the import and the renumbering whose differences the comparison must list;
    /// returns the lines expected for each table.
    QHash<QString, QStringList> change(const QString &form);
    QStringList diff(const QString &form, const QString &backup, const QString &table);

    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder given as --dir. The database lies below it in Mud2/DB, and its backups in
    // Mud2/DB/Back.
    QString m_server;
};

// The tests edit, import and restore, so each one, and each of its data rows, gets a fresh
// writable copy. Skipping here skips the test itself when the fixture is absent.
void TestBackupManagement::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString source = FixtureCopy::geeDatabase();
    if (!QDir(source).exists())
        QSKIP("the GEE fixture is not there");
    m_server = m_dir->filePath(QStringLiteral("server"));
    QVERIFY(FixtureCopy::copyWritable(source, m_server + QStringLiteral("/Mud2/DB")));
}

QString TestBackupManagement::dump(const QString &form, const QString &table)
{
    const CliRun run
        = cli(QStringList {"dump", "--dir", m_server, "--table", table} + formOptions(form));
    if (run.exit != 0)
        qWarning() << run.err;
    return run.out;
}

std::unique_ptr<Dataset> TestBackupManagement::open(const QString &form, const QString &table)
{
    DumpCommand::TableOptions options;
    options.directory = m_server;
    options.form = form;
    // Matches the command-line calls of the other helpers, in which formOptions() always passes
    // --form.
    options.formNamed = true;
    options.table = table;
    if (form == u"sqlite")
        options.file = QStringLiteral("GEEM2.db");
    return DumpCommand::openTable(options);
}

QString TestBackupManagement::backUp(const QString &form)
{
    const CliRun run
        = cli(QStringList {"backup", "--dir", m_server, "--prefix", "手动_"} + formOptions(form));
    if (run.exit != 0)
        qWarning() << run.err;
    // The command prints the path of the new backup. Its last part is the name that --backup
    // expects; when nothing was printed the result is an empty string.
    return QFileInfo(run.out.trimmed()).fileName();
}

QStringList TestBackupManagement::diff(
    const QString &form, const QString &backup, const QString &table)
{
    const CliRun run = cli(
        QStringList {"backups", "diff", "--dir", m_server, "--backup", backup, "--table", table}
        + formOptions(form));
    if (run.exit != 0)
        qWarning() << run.err;
    // The empty parts are dropped because the line break at the end would leave one. No
    // differences thus give an empty list, which the tests compare with QStringList().
    return run.out.split(u'\n', Qt::SkipEmptyParts);
}

// Each expected line holds the old value beside the new one, so the old values are read from the
// live table before the edit that overwrites them. The tests must take their backup before calling
// this.
QHash<QString, QStringList> TestBackupManagement::change(const QString &form)
{
    QHash<QString, QStringList> expected;
    // Rows count from 1 on the command line but from 0 in storedTextAt(): row 8 here is the item
    // read with index 7 below.
    const auto set = [&](const QString &table, int row, const QString &field,
                         const QString &value) {
        const CliRun run = cli(QStringList {"set", "--dir", m_server, "--table", table, "--row",
                                   QString::number(row), "--field", field, "--value", value}
            + formOptions(form));
        if (run.exit != 0)
            qWarning() << run.err;
    };
    // Items: a renamed item, and one whose Idx the renumbering gives back: only the name shows.
    {
        // The block ends the dataset's life before the following commands write to the same table.
        // The other blocks in this function do the same.
        const auto items = open(form, QStringLiteral("StdItems"));
        const int name = items->fieldIndex(QStringLiteral("Name"));
        const int idx = items->fieldIndex(QStringLiteral("Idx"));
        // Kind, key, field, old value and new value, parted by tabs. The key of an item is its
        // Idx.
        expected[QStringLiteral("StdItems")]
            = {QStringLiteral("changed\t%1\tName\t%2\t改过的名字")
                    .arg(items->storedTextAt(7, idx), items->storedTextAt(7, name))};
    }
    set(QStringLiteral("StdItems"), 8, QStringLiteral("Name"), QStringLiteral("改过的名字"));
    set(QStringLiteral("StdItems"), 4, QStringLiteral("Idx"), QStringLiteral("90000"));
    // Has to come after the Idx edit: it turns the 90000 of row 4 back into the number the backup
    // holds, so that item must not show up in the comparison. This relies on the fixture's items
    // being numbered in order.
    const CliRun renumbered = cli(QStringList {"renumber", "--dir", m_server} + formOptions(form));
    if (renumbered.exit != 0)
        qWarning() << renumbered.err;

    // Monsters: the first monster's HP.
    {
        const auto monsters = open(form, QStringLiteral("Monster"));
        expected[QStringLiteral("Monster")]
            = {QStringLiteral("changed\t%1\tHP\t%2\t54321")
                    .arg(monsters->storedTextAt(0, monsters->fieldIndex(QStringLiteral("Name"))),
                        monsters->storedTextAt(0, monsters->fieldIndex(QStringLiteral("HP"))))};
    }
    set(QStringLiteral("Monster"), 1, QStringLiteral("HP"), QStringLiteral("54321"));

    // Skills: the second skill of a repeated MagID, and an imported new one.
    int second = -1;
    QString oldName;
    QString id;
    {
        const auto skills = open(form, QStringLiteral("Magic"));
        const int magId = skills->fieldIndex(QStringLiteral("MagID"));
        QHash<QString, int> seen;
        // Ends at the first row whose MagID was met before. The test of second in the loop
        // condition also keeps id from being overwritten by a later row. IDs 1, 2, 1 would give
        // second = 2 and the key 1#2. The fixture has to contain a repeated MagID; without one
        // second stays -1.
        for (int row = 0; row < skills->storedRowCount() && second < 0; ++row) {
            id = skills->storedTextAt(row, magId);
            if (++seen[id] == 2) {
                second = row;
                oldName = skills->storedTextAt(row, skills->fieldIndex(QStringLiteral("MagName")));
            }
        }
    }
    set(QStringLiteral("Magic"), second + 1, QStringLiteral("MagName"), QStringLiteral("新名字"));
    const QString input = m_dir->filePath(QStringLiteral("magic.txt"));
    {
        QFile file(input);
        // One row in GBK with fields parted by semicolons: the new MagID 9001 and its name. The
        // backup has no such key, so the row is expected as only-live.
        if (file.open(QIODevice::WriteOnly))
            file.write(*Gbk::encode(QStringLiteral("9001;导入的技能\r\n")));
    }
    const CliRun imported
        = cli(QStringList {"import", "--dir", m_server, "--table", "Magic", "--input", input}
            + formOptions(form));
    if (imported.exit != 0)
        qWarning() << imported.err;
    // The #2 stands for the second row with the same key. The changed row comes before the one
    // that only the live table has.
    expected[QStringLiteral("Magic")]
        = {QStringLiteral("changed\t%1#2\tMagName\t%2\t新名字").arg(id, oldName),
            QStringLiteral("only-live\t9001")};
    return expected;
}

void TestBackupManagement::listShowsKindsNewestFirst()
{
    const QString back = m_server + QStringLiteral("/Mud2/DB/Back");
    // A real backup, named with the current time, which therefore has to head the list above the
    // folders from 2020.
    QVERIFY(!backUp(QStringLiteral("paradox")).isEmpty());
    // Older backups of each kind, made by hand as the editor names them.
    for (const QString &name : {QStringLiteral("导入_2020年01月01日00时00分01秒"),
             QStringLiteral("2020年01月01日00时00分02秒"),
             QStringLiteral("生成前_2020年01月01日00时00分02秒_2")}) {
        // A single table file is enough for a folder to count as a backup, and it makes the size
        // in the list predictable.
        QVERIFY(QDir().mkpath(back + u'/' + name));
        QVERIFY(QFile::copy(m_server + QStringLiteral("/Mud2/DB/Magic.DB"),
            back + u'/' + name + QStringLiteral("/Magic.DB")));
    }
    QVERIFY(QDir().mkpath(back + QStringLiteral("/.backup-unfinished")));
    QVERIFY(QDir().mkpath(back + QStringLiteral("/2020年01月01日00时00分03秒"))); // no table
    const CliRun run = cli({"backups", "--dir", m_server});
    QCOMPARE(run.exit, 0);
    QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Four backups and the total. Neither the unfinished folder nor the one without a table may
    // appear.
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[0].startsWith(QStringLiteral("手动_")), qPrintable(lines[0]));
    QVERIFY(lines[0].contains(QStringLiteral("\tmanual\t")));
    QVERIFY(lines[0].contains(QStringLiteral("\tparadox\tStdItems,Monster,Magic\t")));
    const qint64 magicSize = QFileInfo(m_server + QStringLiteral("/Mud2/DB/Magic.DB")).size();
    // This backup and the next one carry the same second. The one with the _2 at its end counts as
    // the later and comes first.
    QCOMPARE(lines[1],
        QStringLiteral("生成前_2020年01月01日00时00分02秒_2\tbefore-generation\t2020-01-01 "
                       "00:00:02\tparadox\tMagic\t%1")
            .arg(magicSize));
    QVERIFY(lines[2].startsWith(QStringLiteral("2020年01月01日00时00分02秒\tperiodic\t")));
    QVERIFY(
        lines[3].startsWith(QStringLiteral("导入_2020年01月01日00时00分01秒\tbefore-import\t")));
    qint64 total = 0;
    // The columns count from 0: name, kind, time, form, tables, size. Adding up column 5 of the
    // four backups must give the number in the last line.
    for (int i = 0; i < 4; ++i)
        total += lines[i].section(u'\t', 5).toLongLong();
    QCOMPARE(lines[4], QStringLiteral("total\t%1").arg(total));
}

void TestBackupManagement::comparisonListsExactlyTheChanges_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("paradox") << QStringLiteral("paradox");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
}

void TestBackupManagement::comparisonListsExactlyTheChanges()
{
    QFETCH(QString, form);
    const QString backup = backUp(form);
    QVERIFY(!backup.isEmpty());
    // Straight after the backup nothing may differ, so that the lines found later can be put down
    // to change().
    for (const QString &table : Tables)
        QCOMPARE(diff(form, backup, table), QStringList());
    const QHash<QString, QStringList> expected = change(form);
    for (const QString &table : Tables)
        QCOMPARE(diff(form, backup, table), expected.value(table));
}

void TestBackupManagement::restoreGivesBackTheBackedUpRows_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("scope"); // all, a table, or rows
    QTest::addColumn<QString>("table");
    for (const QString &form : {QStringLiteral("paradox"), QStringLiteral("sqlite")}) {
        // Each form gives seven rows: one for everything, and two for each of the three tables.
        // The table name stays empty when everything is restored.
        QTest::addRow("%s everything", qPrintable(form)) << form << "all" << QString();
        for (const QString &table : Tables) {
            QTest::addRow("%s %s", qPrintable(form), qPrintable(table)) << form << "table" << table;
            QTest::addRow("%s rows of %s", qPrintable(form), qPrintable(table))
                << form << "rows" << table;
        }
    }
}

void TestBackupManagement::restoreGivesBackTheBackedUpRows()
{
    QFETCH(QString, form);
    QFETCH(QString, scope);
    QFETCH(QString, table);
    QHash<QString, QString> before;
    // These dumps and the ones taken after change() are the two states a table can end in: the
    // first if it was restored, the second if the restore had to leave it alone.
    for (const QString &name : Tables)
        before[name] = dump(form, name);
    const QString backup = backUp(form);
    const QHash<QString, QStringList> expected = change(form);
    QHash<QString, QString> changed;
    for (const QString &name : Tables)
        changed[name] = dump(form, name);

    QStringList args {"backups", "restore", "--dir", m_server, "--backup", backup};
    if (scope != u"all")
        args << "--table" << table;
    // The keys are the second column of the expected lines. For Magic that is the repeated id with
    // #2, and 9001, a row the backup does not have: restoring that key means removing it from the
    // live table.
    if (scope == u"rows") {
        QStringList keys;
        for (const QString &line : expected.value(table))
            keys.append(line.section(u'\t', 1, 1));
        args << "--rows" << keys.join(u',');
    }
    const CliRun run = cli(args + formOptions(form));
    QVERIFY2(run.exit == 0, qPrintable(run.err));

    for (const QString &name : Tables) {
        // With a named table the two others must keep their changes, which shows that the restore
        // did not reach beyond its scope.
        const bool restored = scope == u"all" || name == table;
        QCOMPARE(dump(form, name), restored ? before[name] : changed[name]);
    }
    // The live database as it was before the restore is a backup of its own.
    const QList<BackupEntry> entries = BackupCatalog::list(m_server + QStringLiteral("/Mud2/DB"));
    // Points into entries, so that list must not change or go away while the pointer is used.
    const BackupEntry *safety = nullptr;
    for (const BackupEntry &entry : entries) {
        if (entry.kind == BackupKind::BeforeRestore)
            safety = &entry;
    }
    QVERIFY(safety);
    // The first line the restore prints is the path of this backup, written with the separators of
    // the platform.
    QCOMPARE(QDir::toNativeSeparators(safety->path), run.out.section(u'\n', 0, 0));
    // When everything was restored any table would do, and Magic stands for them.
    const QString restoredTable = scope == u"all" ? QStringLiteral("Magic") : table;
    // The safety backup holds the changed rows and the live table the restored ones, so old and
    // new have swapped places: what was only-live is now only in the backup. The texts of the
    // lines differ for that reason, but their number must be the same.
    QCOMPARE(diff(form, safety->name, restoredTable).size(), expected.value(restoredTable).size());
}

void TestBackupManagement::restoreFromAnotherForm()
{
    // A backup of the SQLite file put back into the Paradox tables, field by field name.
    const QString backup = backUp(QStringLiteral("sqlite"));
    QVERIFY(!backup.isEmpty());
    const CliRun set = cli({"set", "--dir", m_server, "--form", "paradox", "--table", "Magic",
        "--row", "3", "--field", "MagName", "--value", "改过"});
    QVERIFY2(set.exit == 0, qPrintable(set.err));
    // Shows that a difference is seen across the two forms. Without it the empty comparison after
    // the restore would prove nothing.
    const QStringList before = diff(QStringLiteral("paradox"), backup, QStringLiteral("Magic"));
    QVERIFY(!before.isEmpty());
    const CliRun run = cli({"backups", "restore", "--dir", m_server, "--form", "paradox",
        "--backup", backup, "--table", "Magic"});
    QVERIFY2(run.exit == 0, qPrintable(run.err));
    QCOMPARE(diff(QStringLiteral("paradox"), backup, QStringLiteral("Magic")), QStringList());
    // The SQLite file itself was left alone.
    QCOMPARE(diff(QStringLiteral("sqlite"), backup, QStringLiteral("Magic")), QStringList());
}

void TestBackupManagement::keysRepeatingAreMatchedByPosition()
{
    // The backup of another form: other field order, case and types; a field only one holds.
    const QList<Field> backupFields {{QStringLiteral("MagID"), FieldType::Short, 0, false},
        {QStringLiteral("MagName"), FieldType::Alpha, 30, false}};
    // The names differ in case only, so they have to be matched without regard to it. Extra has no
    // partner in the backup.
    const QList<Field> liveFields {{QStringLiteral("magname"), FieldType::Text, 30, false},
        {QStringLiteral("Extra"), FieldType::Integer, 0, false},
        {QStringLiteral("MAGID"), FieldType::Integer, 0, false}};
    const auto rows = [](const QList<QList<QVariant>> &values) {
        auto shared = std::make_shared<MemoryStorage::Shared>();
        for (const QList<QVariant> &row : values)
            shared->rows.append(Row {row, 0});
        return shared;
    };
    // One row in the order of the backup's fields: the id, then the name.
    const auto b = [](qint64 id, const char *name) {
        return QList<QVariant> {id, QString::fromUtf8(name)};
    };
    // One row in the order of the live fields. Extra is 99 throughout, and since the backup has no
    // such field it may not appear among the differences.
    const auto l = [](qint64 id, const char *name) {
        return QList<QVariant> {QString::fromUtf8(name), qint64(99), id};
    };
    MemoryStorage backup(backupFields, rows({b(1, "a"), b(2, "b"), b(1, "c"), b(1, "d")}));
    MemoryStorage live(liveFields, rows({l(2, "b"), l(1, "a"), l(1, "x"), l(3, "e")}));
    // Rows with the same key are paired in the order they occur. MagID 1 is a, c, d in the backup
    // and a, x in the live table: the first pair is equal, the second is the change 1#2 from c to
    // x, and d is left over as 1#3. MagID 2 is equal although it stands in another row, and 3 is
    // only in the live table.
    const TableComparison comparison
        = TableComparer::compare(QStringLiteral("Magic"), backup, live);
    QCOMPARE(TableComparer::lines(comparison),
        QStringList({QStringLiteral("changed\t1#2\tmagname\tc\tx"),
            QStringLiteral("only-backup\t1#3"), QStringLiteral("only-live\t3")}));
    // The key field, like the field in the changed line, is reported with the spelling of the live
    // table.
    QCOMPARE(comparison.keyField, QStringLiteral("MAGID"));
    // Without a key field rows are matched by their position.
    const TableComparison positional
        = TableComparer::compare(QStringLiteral("Other"), backup, live);
    // Row by row the pairs are 1 a and 2 b, 2 b and 1 a, 1 c and 1 x, 1 d and 3 e, so all four
    // differ. The key is then the row number counted from 1, and the first pair differs in both
    // fields the tables share.
    QCOMPARE(positional.differences.size(), 4);
    QCOMPARE(positional.differences[0].key, QStringLiteral("1"));
    QCOMPARE(positional.differences[0].fields.size(), 2);
}

void TestBackupManagement::refusals_data()
{
    // SERVER and BACKUP are filled in by refusals(), because a data function runs before init()
    // has made the folder. Exit code 1 goes with something that is not there, 2 with a command
    // line that makes no sense.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no backup of that name") << QStringList {"backups", "diff", "--dir", "SERVER",
        "--backup", "nope", "--table", "Magic"}
                                            << 1 << "dbeditor-cli backups: missing: ";
    QTest::newRow("no such server") << QStringList {"backups", "--dir", "SERVER/nowhere"} << 1
                                    << "dbeditor-cli backups: missing: ";
    QTest::newRow("diff without a table")
        << QStringList {"backups", "diff", "--dir", "SERVER", "--backup", "x"} << 2 << "--table";
    QTest::newRow("rows without a table")
        << QStringList {"backups", "restore", "--dir", "SERVER", "--backup", "x", "--rows", "1"}
        << 2 << "--rows needs --table";
    QTest::newRow("unknown action")
        << QStringList {"backups", "drop", "--dir", "SERVER"} << 2 << "unknown action";
    // The backup and the table exist, and just the key is unknown. This has to be noticed before
    // the backup that precedes a restore is made.
    QTest::newRow("unknown key") << QStringList {"backups", "restore", "--dir", "SERVER",
        "--backup", "BACKUP", "--table", "Magic", "--rows", "77777"}
                                 << 1 << "dbeditor-cli backups: missing: ";
}

void TestBackupManagement::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exit);
    QFETCH(QString, reason);
    const QString backup = backUp(QStringLiteral("paradox"));
    const QString before = dump(QStringLiteral("paradox"), QStringLiteral("Magic"));
    // Replaces inside the strings as well, so SERVER/nowhere becomes a path below the real folder.
    // The case counts, which keeps the option --backup as it is.
    args.replaceInStrings(QStringLiteral("SERVER"), m_server);
    args.replaceInStrings(QStringLiteral("BACKUP"), backup);
    const CliRun run = cli(args);
    QCOMPARE(run.exit, exit);
    // For exit code 1 the message has to begin with the reason; for 2 the reason may stand
    // anywhere in the error text.
    QVERIFY2(
        run.err.startsWith(reason) || (exit == 2 && run.err.contains(reason)), qPrintable(run.err));
    // A refusal writes nothing, not even the backup before a restore.
    QCOMPARE(BackupCatalog::list(m_server + QStringLiteral("/Mud2/DB")).size(), 1);
    // The table is compared too, since a restore could have changed rows before it gave up.
    QCOMPARE(dump(QStringLiteral("paradox"), QStringLiteral("Magic")), before);
}

void TestBackupManagement::retentionRemovesOnlyTheOldestPeriodic_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QStringList>("removed");
    // A limit of 0 means no limit, not that every periodic backup goes.
    QTest::newRow("keep all") << 0 << QStringList();
    // The removed names are expected newest first, so the one from second 02 stands before the one
    // from 01.
    QTest::newRow("keep one") << 1
                              << QStringList {QStringLiteral("2020年01月01日00时00分02秒"),
                                     QStringLiteral("2020年01月01日00时00分01秒")};
    QTest::newRow("keep two") << 2 << QStringList {QStringLiteral("2020年01月01日00时00分01秒")};
    QTest::newRow("keep more than there are") << 5 << QStringList();
}

void TestBackupManagement::retentionRemovesOnlyTheOldestPeriodic()
{
    QFETCH(int, keep);
    QFETCH(QStringList, removed);
    const QString db = m_server + QStringLiteral("/Mud2/DB");
    // Three periodic backups, mixed with three of other kinds. The others are dated 2019 and so
    // are the oldest of all, yet they must neither be removed nor count towards the limit.
    const QStringList names {QStringLiteral("2020年01月01日00时00分01秒"),
        QStringLiteral("手动_2019年01月01日00时00分00秒"),
        QStringLiteral("2020年01月01日00时00分02秒"),
        QStringLiteral("恢复前_2019年01月01日00时00分00秒"),
        QStringLiteral("2020年01月01日00时00分02秒_2"),
        QStringLiteral("导入_2019年01月01日00时00分00秒")};
    for (const QString &name : names) {
        QVERIFY(QDir().mkpath(db + QStringLiteral("/Back/") + name));
        QVERIFY(QFile::copy(db + QStringLiteral("/Magic.DB"),
            db + QStringLiteral("/Back/") + name + QStringLiteral("/Magic.DB")));
    }
    // Newest first the periodic ones are 02秒_2, 02秒 and 01秒. Keeping one removes the last two,
    // keeping two removes just 01秒, and with a limit of five nothing goes.
    QCOMPARE(BackupCatalog::removeOldPeriodic(db, keep), removed);
    QStringList left;
    for (const BackupEntry &entry : BackupCatalog::list(db))
        left.append(entry.name);
    // Catches a backup of another kind that was deleted without being reported: with two removed,
    // four of the six must be left.
    QCOMPARE(left.size(), names.size() - removed.size());
    for (const QString &name : removed)
        QVERIFY(!left.contains(name));
}

QTEST_GUILESS_MAIN(TestBackupManagement)
#include "tst_backupmanagement.moc"
