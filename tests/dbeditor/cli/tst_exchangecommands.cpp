// SPDX-License-Identifier: GPL-3.0-or-later
#include "clirun.h"
#include "common/gbkcodec.h"
#include "filebytes.h"
#include "fixturecopy.h"
#include "gbkbytes.h"
#include "writefailure.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// Runs the export, import and rows commands on a writable copy of the GEE sample database and
// judges them by what the tables hold afterwards. init() makes a new copy for each test and each
// data row, so an import or an emptied table cannot affect the next one. A typical test dumps a
// table, runs the command under test and dumps the table again, expecting either the same text or
// an exact difference. Values that an import rejects are checked through the error file, and
// injected write failures through a comparison of the whole database folder.
class TestExchangeCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void usageErrors_data();
    void usageErrors();
    void exportImportRoundTrip_data();
    void exportImportRoundTrip();
    void exportAllIgnoresTheFilter();
    void importRefusals_data();
    void importRefusals();
    void rejectedValuesGoToTheErrorFile();
    void failedWritesAreNeverReportedDone_data();
    void failedWritesAreNeverReportedDone();
    void strayQuotesJoinNoLines_data();
    void strayQuotesJoinNoLines();
    void undecodableAndNulValuesGoToTheErrorFile_data();
    void undecodableAndNulValuesGoToTheErrorFile();

private:
    // Returns a table as CSV text, for comparison before and after a command.
    QString dump(const QString &form, const QString &table);

    // Owns everything a test writes. Replacing it in init() deletes the previous copy of the
    // database together with its outputs.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_server;
};

void TestExchangeCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString source = FixtureCopy::geeDatabase();
    // A skip in init() also skips the test function that would follow, so without the sample
    // database even the usage tests do not run.
    if (!QDir(source).exists())
        QSKIP("the GEE fixture is not there");
    m_server = m_dir->filePath(QStringLiteral("server"));
    // The imports change the tables in place, so they work on a copy whose files can be written,
    // and the sample itself stays as it is.
    QVERIFY(FixtureCopy::copyWritable(source, m_server + QStringLiteral("/Mud2/DB")));
}

QString TestExchangeCommands::dump(const QString &form, const QString &table)
{
    const CliRun run
        = cli({"dump", "--dir", m_server, "--form", form, "--table", table, "--file", "GEEM2.db"});
    // On failure the error text is returned in place of the table, so a comparison that goes wrong
    // shows the reason in the test log.
    return run.exit == 0 ? run.out : run.err;
}

// Each row breaks one rule and is otherwise complete. The folder "x" and the file "f" need not
// exist, because these mistakes must be found before the database is opened.
void TestExchangeCommands::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("export without --out")
        << QStringList {"export", "--dir", "x", "--table", "Magic", "--format", "txt"};
    QTest::newRow("export bad format") << QStringList {
        "export", "--dir", "x", "--table", "Magic", "--format", "xls", "--out", "o"};
    QTest::newRow("export bad separator") << QStringList {
        "export", "--dir", "x", "--table", "Magic", "--format", "txt", "--sep", "|", "--out", "o"};
    // The categories format is refused for monsters, while failedWritesAreNeverReportedDone_data()
    // uses it with StdItems.
    QTest::newRow("categories of monsters") << QStringList {
        "export", "--dir", "x", "--table", "Monster", "--format", "categories", "--out", "o"};
    QTest::newRow("export unknown table") << QStringList {
        "export", "--dir", "x", "--table", "Other", "--format", "csv", "--out", "o"};
    QTest::newRow("import without --input")
        << QStringList {"import", "--dir", "x", "--table", "Magic"};
    // Overwriting by Idx is refused for the skills table, whose key column is not called Idx.
    QTest::newRow("overwrite for skills") << QStringList {
        "import", "--dir", "x", "--table", "Magic", "--input", "f", "--overwrite-idx"};
    // The two options contradict each other: once the table has been emptied there is no row left
    // to overwrite.
    QTest::newRow("overwrite with empty") << QStringList {"import", "--dir", "x", "--table",
        "StdItems", "--input", "f", "--overwrite-idx", "--empty"};
    QTest::newRow("unknown option")
        << QStringList {"import", "--dir", "x", "--table", "Magic", "--input", "f", "--fast"};
}

void TestExchangeCommands::usageErrors()
{
    QFETCH(QStringList, args);
    const CliRun run = cli(args);
    QCOMPARE(run.exit, 2);
    // The first argument is the command name, so the help shown must be that of the command that
    // was called, not just the general one.
    QVERIFY(run.err.contains(QStringLiteral("Usage: dbeditor-cli ") + args.front()));
}

// Two rows cover both database forms, both text formats and two different tables.
void TestExchangeCommands::exportImportRoundTrip_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("format");
    QTest::newRow("sqlite monsters csv") << "sqlite"
                                         << "Monster"
                                         << "csv";
    QTest::newRow("paradox skills txt") << "paradox"
                                        << "Magic"
                                        << "txt";
}

// Exports a table, then empties it and fills it again from the exported file. The dumps before and
// after must be equal, so a value lost or changed on either way is found.
void TestExchangeCommands::exportImportRoundTrip()
{
    QFETCH(QString, form);
    QFETCH(QString, table);
    QFETCH(QString, format);
    const QString before = dump(form, table);
    // The folder does not exist yet, so the export has to create it.
    const QString out = m_dir->filePath(QStringLiteral("out"));
    CliRun run = cli({"export", "--dir", m_server, "--form", form, "--file", "GEEM2.db", "--table",
        table, "--format", format, "--out", out});
    QCOMPARE(run.exit, 0);
    // The export chooses the file name itself. The test takes the first file in the folder and
    // expects the printed message to mention it.
    const QString file = QDir(out).entryList(QDir::Files).value(0);
    QVERIFY2(run.out.contains(file), qPrintable(run.out));

    // With --empty the old rows are removed first, so what the second dump shows comes from the
    // file alone.
    run = cli({"import", "--dir", m_server, "--form", form, "--file", "GEEM2.db", "--table", table,
        "--input", QDir(out).filePath(file), "--empty"});
    QVERIFY2(run.exit == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("成功")), qPrintable(run.out));
    QCOMPARE(dump(form, table), before);
}

void TestExchangeCommands::exportAllIgnoresTheFilter()
{
    const QString out = m_dir->filePath(QStringLiteral("out"));
    // The text before and after each value makes the lines easy to recognise: the name X is
    // written as <X> followed by CR LF.
    const QStringList common
        = {"export", "--dir", m_server, "--table", "StdItems", "--format", "field", "--field",
            "Name", "--before", "<", "--after", ">", "--filter", "StdMode=5", "--out", out};
    const QString path = QDir(out).filePath(QStringLiteral("物品Name字段.txt"));
    QCOMPARE(cli(common).exit, 0);
    // Has to be read before the second export, which writes to the same path.
    const QByteArray filtered = bytesOf(path);
    // The filter is still among the options; --all must win over it, and so the second file must
    // have more lines.
    QCOMPARE(cli(common + QStringList {"--all"}).exit, 0);
    const QByteArray all = bytesOf(path);
    QVERIFY(filtered.count("\r\n") > 0);
    QVERIFY(all.count("\r\n") > filtered.count("\r\n"));
    QVERIFY(all.startsWith('<'));
    // Every line end must directly follow the closing mark, which shows that each line holds a
    // complete value and that none is left without its mark.
    QCOMPARE(all.count("\r\n"), all.count(">\r\n"));
}

void TestExchangeCommands::importRefusals_data()
{
    QTest::addColumn<QString>("text"); // empty: the input file is missing
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QString() << QStringList() << "无法读取文件";
    // A heading line does not count as data, so a file with nothing else is refused instead of
    // importing no rows.
    QTest::newRow("header only") << "MagID;MagName\r\n"
                                 << QStringList() << "请导入或粘贴数据后再进行操作！";
    QTest::newRow("no separator") << "abc\r\n" << QStringList() << "内含非标准的分隔符";
    // A file where the backup folder must go: the backup fails, so nothing may be emptied.
    QTest::newRow("backup failed") << "900;新技能\r\n"
                                   << QStringList {"--backup", "--empty"} << "不是文件夹";
}

void TestExchangeCommands::importRefusals()
{
    QFETCH(QString, text);
    QFETCH(QStringList, extra);
    QFETCH(QString, reason);
    const QString input = m_dir->filePath(QStringLiteral("in.txt"));
    if (!text.isEmpty())
        writeFile(input, gbk(text));
    // A plain file takes the name that the backup folder needs, so the folder cannot be made.
    if (extra.contains(QStringLiteral("--backup")))
        writeFile(m_server + QStringLiteral("/Mud2/DB/Back"), gbk(QStringLiteral("not a folder")));
    // Taken after the setup and just before the import. The import names no form, and the
    // comparison relies on Paradox being the one it picks for this server.
    const QString before = dump(QStringLiteral("paradox"), QStringLiteral("Magic"));
    const CliRun run = cli(
        QStringList {"import", "--dir", m_server, "--table", "Magic", "--input", input} + extra);
    QCOMPARE(run.exit, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // The word for success may not appear beside the reason for the refusal.
    QVERIFY(!run.err.contains(QStringLiteral("成功")));
    // This matters most for the row with --empty: the backup has to succeed before the first row
    // is deleted.
    QCOMPARE(dump(QStringLiteral("paradox"), QStringLiteral("Magic")), before);
}

void TestExchangeCommands::rejectedValuesGoToTheErrorFile()
{
    const QString input = m_dir->filePath(QStringLiteral("in.csv"));
    // The second field of the first line is text where the field Race needs a number; the second
    // line is valid.
    writeFile(input, gbk(QStringLiteral("新怪,abc,1\r\n另一怪,1,1\r\n")));
    const QString errors = m_dir->filePath(QStringLiteral("errors.txt"));
    const CliRun run = cli({"import", "--dir", m_server, "--form", "sqlite", "--file", "GEEM2.db",
        "--table", "Monster", "--input", input, "--errors", errors});
    // A rejected value does not make the import fail. It ends with 0, and the counts and the error
    // file tell what was left out.
    QCOMPARE(run.exit, 0);
    // Two lines went in and one was added: a new monster with a bad value is not added with that
    // value blank.
    QVERIFY2(run.out.contains(QStringLiteral("1 appended")), qPrintable(run.out));
    QVERIFY(run.out.contains(QDir::toNativeSeparators(errors)));
    // The error file is GBK like the input, with one line that names the monster, the field and
    // the refused text.
    QCOMPARE(bytesOf(errors), *Gbk::encode(u"怪物名称：新怪  字段名称:Race  失败内容：abc\r\n"));
}

void TestExchangeCommands::failedWritesAreNeverReportedDone_data()
{
    QTest::addColumn<InjectedWriteFailure::Kind>("failure");
    QTest::addColumn<QStringList>("args"); // "SERVER", "OUT" and "INPUT" stand for the paths
    // Placeholders are used because Qt Test calls this function before init() has made the paths
    // for a row.
    const QStringList exportTxt {
        "export", "--dir", "SERVER", "--table", "StdItems", "--format", "txt", "--out", "OUT"};
    const QStringList exportCategories {"export", "--dir", "SERVER", "--table", "StdItems",
        "--format", "categories", "--out", "OUT"};
    const QStringList import {"import", "--dir", "SERVER", "--table", "Magic", "--input", "INPUT"};
    const QStringList paste {
        "rows", "--dir", "SERVER", "--table", "StdItems", "--copy", "3", "--paste-before", "5"};
    // Four commands for each kind of failure, so every kind meets a plain export, an export to
    // several files, an import and a paste.
    for (const auto &[name, kind] : InjectedWriteFailure::all()) {
        QTest::newRow((name + ", export").constData()) << kind << exportTxt;
        QTest::newRow((name + ", category export").constData()) << kind << exportCategories;
        QTest::newRow((name + ", import into Paradox").constData()) << kind << import;
        QTest::newRow((name + ", rows pasted").constData()) << kind << paste;
    }
}

void TestExchangeCommands::failedWritesAreNeverReportedDone()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    QFETCH(QStringList, args);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    const QString input = m_dir->filePath(QStringLiteral("skills.txt"));
    // The folder is made while writing still works, so that the exports get as far as writing
    // their files.
    QVERIFY(QDir().mkpath(out));
    // Rows of the skills table to import again, exported before the disk fails.
    QCOMPARE(cli({"export", "--dir", m_server, "--table", "Magic", "--format", "txt", "--out",
                     m_dir->path()})
                 .exit,
        0);
    // The export names the file after the table. The new name makes the input easy to tell from an
    // output.
    QVERIFY(QFile::rename(m_dir->filePath(QStringLiteral("技能.txt")), input));
    // The replacement is case-sensitive, so the options --out and --input keep their names while
    // OUT and INPUT become paths.
    args.replaceInStrings(QStringLiteral("SERVER"), m_server)
        .replaceInStrings(QStringLiteral("OUT"), out)
        .replaceInStrings(QStringLiteral("INPUT"), input);
    const QDir db(m_server + QStringLiteral("/Mud2/DB"));
    // Describes the database folder as a list of name=hash entries. A changed table, a deleted
    // file and a leftover temporary or lock file, hidden ones included, all alter the list.
    const auto tables = [&db] {
        QStringList files;
        for (const QString &name :
            db.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            files << name + u'=' + QString::number(qHash(bytesOf(db.filePath(name))));
        return files;
    };
    const QStringList before = tables();

    CliRun run;
    {
        // The failure ends with this block, so the checks below can read the files normally.
        const InjectedWriteFailure injected(failure);
        run = cli(args);
        // Shows that the command did meet the failure, and not that it stopped earlier for some
        // other reason.
        QVERIFY(injected.failures() > 0);
    }
    QCOMPARE(run.exit, 1);
    QVERIFY2(run.err.contains(InjectedWriteFailure::systemText(failure)), qPrintable(run.err));
    // Neither the success word nor a count of rows may be printed, since both would tell the user
    // that the work was done.
    QVERIFY2(!run.out.contains(QStringLiteral("成功")) && !run.out.contains(QStringLiteral("rows")),
        qPrintable(run.out));
    QCOMPARE(tables(), before);
    // Searches subfolders and hidden files as well, so a half-written export is found wherever it
    // was left.
    QDirIterator written(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!written.hasNext(), qPrintable(written.next()));
}

void TestExchangeCommands::strayQuotesJoinNoLines_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("paradox") << "paradox";
    QTest::newRow("sqlite") << "sqlite";
}

void TestExchangeCommands::strayQuotesJoinNoLines()
{
    QFETCH(QString, form);
    const QStringList before = dump(form, QStringLiteral("StdItems")).split(u'\n');
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QCOMPARE(cli({"export", "--dir", m_server, "--form", form, "--file", "GEEM2.db", "--table",
                     "StdItems", "--format", "txt", "--out", out})
                 .exit,
        0);
    // The first 508 items; the name of line 2 opens a quote, the name of line 400 ends with one.
    QStringList lines = Gbk::decode(bytesOf(QDir(out).filePath(QStringLiteral("物品.txt"))))
                            .split(QStringLiteral("\r\n"));
    // The text must have at least 508 lines and the empty piece after the last line end.
    QVERIFY(lines.size() > 508);
    lines = lines.mid(0, 508);
    QStringList expected = before.mid(0, 1 + 508);
    for (const auto &[line, quoted] : {std::pair {2, "\"%1"}, {400, "%1\""}}) {
        QStringList values = lines[line - 1].split(u';');
        const QString name = values[1];
        // The replacement below looks for the bare name between commas, which works only if the
        // dump did not have to quote it.
        QVERIFY2(!name.contains(u',') && !name.contains(u'"'), qPrintable(name));
        values[1] = QString::fromLatin1(quoted).arg(name);
        // Has to come before the replacement below, which doubles the quotes in values[1] itself.
        lines[line - 1] = values.join(u';');
        // The dump writes the quote doubled, inside quotes.
        QString &row = expected[line];
        row.replace(u',' + name + u',',
            QStringLiteral(",\"%1\",").arg(values[1].replace(u'"', QStringLiteral("\"\""))));
    }
    const QString input = m_dir->filePath(QStringLiteral("in.txt"));
    // Joining leaves the last line without an end, so one is added.
    writeFile(input, gbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    const QString errors = m_dir->filePath(QStringLiteral("errors.txt"));
    const CliRun run = cli({"import", "--dir", m_server, "--form", form, "--file", "GEEM2.db",
        "--table", "StdItems", "--input", input, "--empty", "--errors", errors});
    QVERIFY2(run.exit == 0, qPrintable(run.err));
    // If the quotes joined lines, fewer than 508 items would be counted.
    QVERIFY2(run.out.contains(QStringLiteral("508 appended, 0 updated, 0 values rejected")),
        qPrintable(run.out));
    // With nothing rejected, the error file must not be created at all, not even empty.
    QVERIFY(!QFile::exists(errors));
    const QStringList after = dump(form, QStringLiteral("StdItems")).split(u'\n');
    // 509 lines, each ending with a line end, split into 510 pieces with an empty one at the end.
    QCOMPARE(after.size(), expected.size() + 1); // the final line end
    QCOMPARE(after.mid(0, expected.size()), expected);
}

void TestExchangeCommands::undecodableAndNulValuesGoToTheErrorFile_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    for (const char *form : {"paradox", "sqlite"}) {
        // The lone lead byte is followed in the file by the comma, which cannot be a trail byte in
        // GBK. The comma must still separate the fields, and the broken byte is shown as [U+FFFD].
        QTest::addRow("%s: lead byte without its trail byte", form)
            << form << *Gbk::encode(u"新怪") + "\x81" << QStringLiteral("新怪[U+FFFD]");
        // The length 5 is given because a plain C string would end at the NUL and lose the last
        // two letters.
        QTest::addRow("%s: NUL", form)
            << form << QByteArray("AB\0CD", 5) << QStringLiteral("AB[U+0000]CD");
    }
}

// A name that cannot be stored faithfully must be rejected, not cut short or saved with a
// replacement character. The valid line after it must still be imported.
void TestExchangeCommands::undecodableAndNulValuesGoToTheErrorFile()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const QString before = dump(form, QStringLiteral("Monster"));
    const QString input = m_dir->filePath(QStringLiteral("in.csv"));
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written as raw bytes, since text encoded from a QString could not contain the broken
    // character.
    file.write(name + ",1,1\r\n" + *Gbk::encode(u"另一怪,1,1\r\n"));
    file.close();
    const QString errors = m_dir->filePath(QStringLiteral("errors.txt"));
    const CliRun run = cli({"import", "--dir", m_server, "--form", form, "--file", "GEEM2.db",
        "--table", "Monster", "--input", input, "--errors", errors});
    QCOMPARE(run.exit, 0);
    QVERIFY2(run.out.contains(QStringLiteral("1 appended, 0 updated, 1 values rejected")),
        qPrintable(run.out));
    QVERIFY(run.out.contains(QDir::toNativeSeparators(errors)));
    // Both markers take the same text, because here the rejected value is the monster's name
    // itself. The bracketed form keeps the error file readable and encodable in GBK.
    QCOMPARE(bytesOf(errors),
        *Gbk::encode(QStringLiteral("怪物名称：%1  字段名称:Name  失败内容：%1\r\n").arg(shown)));
    // Only the other monster was added.
    const QString after = dump(form, QStringLiteral("Monster"));
    // One line more means one monster more, and the next check shows that it is the valid one.
    QCOMPARE(after.count(u'\n'), before.count(u'\n') + 1);
    QVERIFY(after.contains(QStringLiteral("另一怪")));
}

QTEST_APPLESS_MAIN(TestExchangeCommands)
#include "tst_exchangecommands.moc"
