// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"
#include "clirun.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the backup command against a temporary server tree and checks the exit code, both output
// streams and the files left on disk. init() makes a new tree before each run, so a test puts in
// its own database files and shares nothing but the paths in the members. Exit 0 goes with the new
// folder's path on standard output, 1 with a reason on standard error and 2 with the usage text.
// Tests pass only the options, since the command name is put in front here.
CliRun backup(const QStringList &options)
{
    return cli(QStringList {QStringLiteral("backup")} + options);
}

} // namespace

class TestBackupCommand : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void paradox_data();
    void paradox();
    void fileForms();
    void nothingToBackUp_data();
    void nothingToBackUp();
    void usage_data();
    void usage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_server;
    QString m_db;
};

// Qt Test calls this before each test function and before each data row, so no row sees the files
// of the one before. The server lies one level below the temporary folder, which lets
// nothingToBackUp() notice anything written beside it.
void TestBackupCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_server = m_dir->filePath(QStringLiteral("server"));
    m_db = m_server + QStringLiteral("/Mud2/DB");
    QVERIFY(QDir().mkpath(m_db));
}

void TestBackupCommand::paradox_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("prefix");
    // This row and the next reach the same database folder, once from the server's root and once
    // directly.
    QTest::newRow("server directory") << "server" << QStringList() << "";
    QTest::newRow("database directory, prefix")
        << "server/Mud2/DB" << QStringList({"--prefix", "导入_"}) << "导入_";
    // No x.db exists, yet the run has to succeed: for Paradox the whole set of tables is copied
    // and --file plays no part.
    QTest::newRow("form named, file ignored")
        << "server" << QStringList({"--form", "Paradox", "--file", "x.db"}) << "";
}

void TestBackupCommand::paradox()
{
    QFETCH(QString, dir);
    QFETCH(QStringList, extra);
    QFETCH(QString, prefix);
    for (const char *name : {"Magic.DB", "Monster.DB", "StdItems.DB"}) {
        QFile file(m_db + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file repeats its own name, so the contents differ and a copy stored under the wrong
        // name fails the byte comparison. The QFile goes out of scope at the end of each pass,
        // which flushes it before the command reads it.
        file.write(QByteArray(name).repeated(500));
    }
    const CliRun run = backup(QStringList {"--dir", m_dir->filePath(dir)} + extra);
    QCOMPARE(run.exit, 0);
    QCOMPARE(run.err, QString());
    QVERIFY(run.out.endsWith(u'\n'));
    // The path is printed with native separators and a line end; both are normalised before it is
    // compared with Qt paths.
    const QString folder = QDir::fromNativeSeparators(run.out.trimmed());
    QVERIFY(QFileInfo(folder).isAbsolute());
    QCOMPARE(QFileInfo(folder).absolutePath(), QDir(m_db + QStringLiteral("/Back")).absolutePath());
    // Only the start of the name is fixed: with the prefix 导入_ it has to begin 导入_20.
    QVERIFY(QFileInfo(folder).fileName().startsWith(prefix + QStringLiteral("20")));
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
        QStringList({"Magic.DB", "Monster.DB", "StdItems.DB"}));
    for (const char *name : {"Magic.DB", "Monster.DB", "StdItems.DB"})
        QCOMPARE(bytesOf(folder + u'/' + QLatin1String(name)),
            bytesOf(m_db + u'/' + QLatin1String(name)));
}

void TestBackupCommand::fileForms()
{
    {
        // The enclosing block drops this handle before the command runs, so the backup reads a
        // file that the test no longer holds open.
        auto file = openSqliteFile(m_db + QStringLiteral("/Mine.db"), true);
        file->execute(QStringLiteral("create table StdItems(Idx integer, Name text)"));
        Row row {{qint64(1), QStringLiteral("屠龙")}, 0};
        file->openTable(QStringLiteral("StdItems"))->insertRow(0, row);
    }
    QFile access(m_db + QStringLiteral("/Herodb.MDB"));
    QVERIFY(access.open(QIODevice::WriteOnly));
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end. The 20 bytes are the 19 characters and the closing zero; repeated 300 times they make
    // 6000 bytes.
    access.write(QByteArray("\0\1\2 Standard Jet DB", 20).repeated(300));
    access.close();

    // The file on disk is Mine.db, so the name is matched without regard to case, and the copy is
    // called GEEM2.DB whatever the source's name.
    const CliRun sqlite = backup({"--dir", m_server, "--form", "sqlite", "--file", "MINE.DB"});
    QCOMPARE(sqlite.exit, 0);
    const QString sqliteFolder = QDir::fromNativeSeparators(sqlite.out.trimmed());
    QCOMPARE(QDir(sqliteFolder).entryList(QDir::Files), QStringList {"GEEM2.DB"});
    // The copy is opened as a database and its row read back, which shows that it is usable and
    // not merely present.
    auto copy = openSqliteFile(sqliteFolder + QStringLiteral("/GEEM2.DB"));
    QCOMPARE(
        Dataset(copy->openTable(QStringLiteral("StdItems"))).fieldText(1), QStringLiteral("屠龙"));

    // The default Access name, found whatever its case; a second folder in the same second.
    const CliRun first = backup({"--dir", m_server, "--form", "access"});
    const CliRun second = backup({"--dir", m_server, "--form", "access"});
    QCOMPARE(first.exit, 0);
    QCOMPARE(second.exit, 0);
    QVERIFY(first.out != second.out);
    for (const CliRun &run : {first, second}) {
        const QString folder = QDir::fromNativeSeparators(run.out.trimmed());
        // The source is spelled Herodb.MDB; the copy takes the default spelling.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {"HeroDB.MDB"});
        QCOMPARE(bytesOf(folder + QStringLiteral("/HeroDB.MDB")), bytesOf(access.fileName()));
    }
}

// In each row --dir has to come first, because nothingToBackUp() turns options[1] into a path
// below the temporary folder.
void TestBackupCommand::nothingToBackUp_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("word"); // the reason word that comes first
    QTest::newRow("no tables") << QStringList({"--dir", "server"}) << "没有数据表文件"
                               << "missing";
    QTest::newRow("no SQLite file")
        << QStringList({"--dir", "server", "--form", "sqlite"}) << "找不到数据库文件"
        << "missing";
    QTest::newRow("named file missing: no fallback")
        << QStringList({"--dir", "server", "--form", "sqlite", "--file", "typo.db"}) << "typo.db"
        << "missing";
    QTest::newRow("no such folder") << QStringList({"--dir", "elsewhere"}) << "找不到数据库目录"
                                    << "missing";
    QTest::newRow("prefix with a separator")
        << QStringList({"--dir", "server", "--prefix", "../"}) << "../"
        << "bad value";
}

void TestBackupCommand::nothingToBackUp()
{
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    QFETCH(QString, word);
    // With this file the database folder is not empty, so "no tables" shows that some .DB file is
    // not enough: the known table names are looked for.
    QFile other(m_db + QStringLiteral("/Other.DB"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    options[1] = m_dir->filePath(options[1]);
    const CliRun run = backup(options);
    QCOMPARE(run.exit, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(QStringLiteral("dbeditor-cli backup: %1: ").arg(word)),
        qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // A refusal must leave no trace: no Back folder here, and below no "elsewhere" folder or other
    // entry beside the server.
    QCOMPARE(
        QDir(m_db).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"Other.DB"});
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList {"server"});
}

void TestBackupCommand::usage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no directory") << QStringList() << "--dir is required";
    QTest::newRow("unknown form") << QStringList({"--dir", "x", "--form", "mysql"})
                                  << "--form must be";
    QTest::newRow("value missing") << QStringList({"--dir"}) << "--dir needs a value";
    QTest::newRow("unknown option")
        << QStringList({"--dir", "x", "--table", "Magic"}) << "unknown option --table";
}

void TestBackupCommand::usage()
{
    QFETCH(QStringList, options);
    QFETCH(QString, problem);
    const CliRun run = backup(options);
    // Misuse exits with 2 and prints the usage text, while a well-formed command that cannot be
    // carried out exits with 1.
    QCOMPARE(run.exit, 2);
    QVERIFY2(run.err.contains(problem), qPrintable(run.err));
    QVERIFY(run.err.contains(QStringLiteral("Usage: dbeditor-cli backup --dir DIR")));
    // The command is listed in the general usage text.
    const CliRun none = cli({});
    QCOMPARE(none.exit, 2);
    QVERIFY(none.err.contains(QStringLiteral("backup --dir DIR [--form paradox|access|sqlite]")));
}

QTEST_APPLESS_MAIN(TestBackupCommand)
#include "tst_backupcommand.moc"
