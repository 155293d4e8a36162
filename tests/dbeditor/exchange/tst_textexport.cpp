// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/textexport.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "exchange/exportcategories.h"
#include "exchange/safefilename.h"
#include "exchange/writablefolder.h"
#include "exchangefixtures.h"
#include "gbkbytes.h"
#include "writefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace ExchangeFixtures;

namespace {

// The tests refer to these fields by index: 1 is Name, 2 is StdMode and 3 is Shape. Each row of
// values follows the same order.
const QList<Field> itemFields = {{QStringLiteral("Idx"), FieldType::Long, 0, true},
    {QStringLiteral("Name"), FieldType::Alpha, 30, false},
    {QStringLiteral("StdMode"), FieldType::Short, 0, true},
    {QStringLiteral("Shape"), FieldType::Short, 0, true}};

} // namespace

/// "done", or the message of the failure.
QString endOf(const Outcome<ExportedFiles> &result)
{
    // Comparing this with "done" makes a failing test print the export's own message instead of a
    // bare false.
    return result.ok() ? QStringLiteral("done") : result.message();
}

/// The rows exported, or -1 when the export failed.
int rowsOf(const Outcome<ExportedFiles> &result)
{
    // No row count can be -1, so a failure is not mistaken for an empty export.
    return result.ok() ? result.value().rows : -1;
}

// Runs each export format against small Paradox or SQLite tables and compares the files byte by
// byte. The failure tests put an earlier file at the target first and require that it survives.
class TestTextExport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no run sees the
    // files of another.
    void init();
    void txtWritesShownFieldsWithSeparators();
    void csvQuotesAndHeader();
    void fieldExportWithDecoration();
    void categoriesShareTheFashionFile();
    void categoryOf_data();
    void categoryOf();
    void filterOrAllRowsAndTheCursorStays();
    void textWithoutGbkFormIsRefused();
    void lineBreaksAreRefused_data();
    void lineBreaksAreRefused();
    void unwritableFileIsNamed();
    void failedWriteKeepsTheEarlierFile_data();
    void failedWriteKeepsTheEarlierFile();
    void unsafeFileNames_data();
    void unsafeFileNames();
    void notices_data();
    void notices();
    void defaultFolderFallsBack();

private:
    // Assigning a new folder in init() deletes the previous one with its content.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The export folder, apart from the tables in the folder above, so listing it shows nothing
    // but exports.
    QString m_out;
};

void TestTextExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_out = m_dir->filePath(QStringLiteral("out"));
    QDir().mkpath(m_out);
}

void TestTextExport::txtWritesShownFieldsWithSeparators()
{
    // The second row has no name, which has to come out as an empty value between two separators.
    auto items = paradox(m_dir->path(), QStringLiteral("StdItems"), itemFields,
        {{qint64(1), QStringLiteral(" 木剑"), qint64(5), qint64(0)},
            {qint64(2), QVariant(), qint64(6), qint64(3)}});
    TextExportOptions options;
    options.folder = m_out;
    // One entry for each field, by position: true hides it, here Shape. An empty list, as used
    // further down, shows every field.
    options.hiddenFields = {false, false, false, true};
    int reports = 0;
    // The callback counts only the reports that give the total as 2, the number of rows, so a
    // wrong total leaves the counter at 0.
    const Outcome<ExportedFiles> result
        = TextExport::run(*items, options, [&](qint64, qint64 total) { reports += total == 2; });
    QCOMPARE(endOf(result), QStringLiteral("done"));
    const QString path = QDir(m_out).filePath(QStringLiteral("物品.txt"));
    QCOMPARE(result.value().files, QStringList {path});
    QCOMPARE(result.value().rows, 2);
    QVERIFY(reports > 0);
    // GBK, CR LF after every line, no byte-order mark, the leading blank trimmed.
    QCOMPARE(bytesOf(path), gbk(QStringLiteral("1;木剑;5;\r\n2;;6;\r\n")));

    // The same options and target are used again, so this run also shows that an existing export
    // is overwritten.
    options.separator = u',';
    options.hiddenFields.clear();
    QCOMPARE(endOf(TextExport::run(*items, options)), QStringLiteral("done"));
    // With Shape shown there are four values, and the last one is followed by a separator too, as
    // in "1,木剑,5,0,".
    QCOMPARE(bytesOf(path), gbk(QStringLiteral("1,木剑,5,0,\r\n2,,6,3,\r\n")));
}

void TestTextExport::csvQuotesAndHeader()
{
    // SQLite gives a column of real numbers: 1.5 and 0.25 keep their digits, 3.0 is written as 3
    // and a missing value as nothing.
    auto items = sqlite(m_dir->filePath(QStringLiteral("GEEM2.DB")), QStringLiteral("StdItems"),
        QStringLiteral("Idx integer,Name string(30),Looks real"),
        {{qint64(0), QStringLiteral(" 木剑"), 1.5},
            {qint64(1), QStringLiteral("say \"hi\""), QVariant()},
            {qint64(2), QStringLiteral("a,b"), 3.0}, {qint64(3), QStringLiteral("a;b"), 0.25}});
    TextExportOptions options;
    options.format = ExportFormat::Csv;
    options.folder = m_out;
    options.separator = u';'; // the CSV export separates with "," whatever the choice
    QCOMPARE(endOf(TextExport::run(*items, options)), QStringLiteral("done"));
    // A header line comes first. Text with a leading blank, a quote, a comma or a semicolon is put
    // in quotes, and quotes inside are doubled: say "hi" becomes "say ""hi""". Unlike TXT, the
    // blank is kept and no separator ends the line.
    QCOMPARE(bytesOf(QDir(m_out).filePath(QStringLiteral("物品.CSV"))),
        gbk(QStringLiteral("Idx,Name,Looks\r\n"
                           "0,\" 木剑\",1.5\r\n"
                           "1,\"say \"\"hi\"\"\",\r\n"
                           "2,\"a,b\",3\r\n"
                           "3,\"a;b\",0.25\r\n")));
}

void TestTextExport::fieldExportWithDecoration()
{
    const QList<Field> skillFields = {{QStringLiteral("MagID"), FieldType::Long, 0, true},
        {QStringLiteral("MagName"), FieldType::Alpha, 30, false}};
    auto skills = paradox(m_dir->path(), QStringLiteral("Magic"), skillFields,
        {{qint64(1), QStringLiteral(" 火球术")}, {qint64(2), QStringLiteral("治愈术")}});
    TextExportOptions options;
    options.table = TableId::Skills;
    options.format = ExportFormat::Field;
    options.folder = m_out;
    options.field = QStringLiteral("MagName");
    // Both are put around each value: the text 治愈术 gives the line "/治愈术\".
    options.before = QStringLiteral("/");
    options.after = QStringLiteral("\\");
    QCOMPARE(endOf(TextExport::run(*skills, options)), QStringLiteral("done"));
    // The field's text goes unchanged, its blank included.
    QCOMPARE(bytesOf(QDir(m_out).filePath(QStringLiteral("技能MagName字段.txt"))),
        gbk(QStringLiteral("/ 火球术\\\r\n/治愈术\\\r\n")));
    QCOMPARE(TextExport::notice(options), QStringLiteral("导出的技能MagName字段名字成功"));

    // The table has no such field; the export has to fail instead of writing a file of empty
    // lines.
    options.field = QStringLiteral("Power");
    QVERIFY(!TextExport::run(*skills, options).ok());
}

void TestTextExport::categoriesShareTheFashionFile()
{
    // StdMode decides the category: 68 and 69 both belong to the fashion weapons, 5 to the
    // weapons, 7 to the gems, and 8 falls to the rest.
    auto items = paradox(m_dir->path(), QStringLiteral("StdItems"), itemFields,
        {{qint64(0), QStringLiteral("时装剑"), qint64(68), qint64(0)},
            {qint64(1), QStringLiteral("木剑"), qint64(5), qint64(0)},
            {qint64(2), QStringLiteral("时装刀"), qint64(69), qint64(0)},
            {qint64(3), QStringLiteral("时装斧"), qint64(68), qint64(0)},
            {qint64(4), QStringLiteral("宝石一"), qint64(7), qint64(0)},
            {qint64(5), QStringLiteral("杂物"), qint64(8), qint64(0)}});
    TextExportOptions options;
    options.format = ExportFormat::Categories;
    options.folder = m_out;
    options.before = QStringLiteral("[");
    options.after = QStringLiteral("]");
    const Outcome<ExportedFiles> result = TextExport::run(*items, options);
    QCOMPARE(endOf(result), QStringLiteral("done"));
    const QDir folder(QDir(m_out).filePath(QStringLiteral("分类导出")));
    // Only categories that have a row get a file: six rows give four names. They are listed by
    // character code, which is why 其他 comes first.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
        (QStringList {"其他.txt", "宝石.txt", "时装武器.txt", "武器.txt"}));
    QCOMPARE(result.value().files.size(), 4);
    // One file takes the rows of both modes in table order, so the 69 stands between the two 68s.
    // A second write for 69 must not replace what 68 wrote.
    QCOMPARE(bytesOf(folder.filePath(QStringLiteral("时装武器.txt"))),
        gbk(QStringLiteral("[时装剑]\r\n[时装刀]\r\n[时装斧]\r\n")));
    QCOMPARE(
        bytesOf(folder.filePath(QStringLiteral("其他.txt"))), gbk(QStringLiteral("[杂物]\r\n")));
}

void TestTextExport::categoryOf_data()
{
    QTest::addColumn<QString>("stdMode");
    QTest::addColumn<QString>("category");
    QTest::newRow("weapon") << "6"
                            << "武器";
    QTest::newRow("gem 7") << "7"
                           << "宝石";
    QTest::newRow("other 8") << "8"
                             << "其他";
    QTest::newRow("fashion 69") << "69"
                                << "时装武器";
    // The range 100 to 111 includes both ends; 112 already falls to the rest.
    QTest::newRow("zodiac first") << "100"
                                  << "生肖";
    QTest::newRow("zodiac last") << "111"
                                 << "生肖";
    QTest::newRow("past zodiac") << "112"
                                 << "其他";
    // An item without a StdMode still gets a category, so it is not lost from the export.
    QTest::newRow("empty") << ""
                           << "其他";
}

void TestTextExport::categoryOf()
{
    QFETCH(QString, stdMode);
    QFETCH(QString, category);
    // categoryOf() returns an index into all(), not a name, so the order of that list and the
    // indexes belong together.
    QCOMPARE(ExportCategories::all().at(ExportCategories::categoryOf(stdMode)).name, category);
}

// The export reads a table that the user is working on, so it may neither post an open edit nor
// move the position, yet it has to show what is on screen.
void TestTextExport::filterOrAllRowsAndTheCursorStays()
{
    auto items = paradox(m_dir->path(), QStringLiteral("StdItems"), itemFields,
        {{qint64(0), QStringLiteral("甲"), qint64(5), qint64(0)},
            {qint64(1), QStringLiteral("乙"), qint64(6), qint64(0)},
            {qint64(2), QStringLiteral("丙"), qint64(5), qint64(0)}});
    items->setFilter(QStringLiteral("StdMode=5"));
    items->setFiltered(true);
    // Positions count from 1 within the filtered rows. With 甲 and 丙 left by the filter, 2 is 丙,
    // the third row of the table.
    items->setRecNo(2);
    // Starts an edit that is not posted. The export has to write 改, while the table still holds 丙.
    items->setFieldText(1, QStringLiteral("改"));
    TextExportOptions options;
    options.format = ExportFormat::Field;
    options.field = QStringLiteral("Name");
    options.folder = m_out;
    const QString path = QDir(m_out).filePath(QStringLiteral("物品Name字段.txt"));

    QCOMPARE(endOf(TextExport::run(*items, options)), QStringLiteral("done"));
    QCOMPARE(bytesOf(path), gbk(QStringLiteral("甲\r\n改\r\n")));
    // The filter is passed over and 乙 appears; the open edit still counts.
    options.allRows = true;
    QCOMPARE(endOf(TextExport::run(*items, options)), QStringLiteral("done"));
    QCOMPARE(bytesOf(path), gbk(QStringLiteral("甲\r\n乙\r\n改\r\n")));

    // The open edit and the position are as they were; nothing was posted.
    QCOMPARE(items->state(), Dataset::State::Edit);
    QCOMPARE(items->recNo(), 2);
    // Gives up the edit, so the stored text can be read. If an export had posted it, 改 would stand
    // there. Rows count from 0 in storedTextAt(), so 2 is the third one.
    items->cancel();
    QCOMPARE(items->storedTextAt(2, 1), QStringLiteral("丙"));

    // A row being inserted is not in the table yet.
    items->append();
    options.allRows = false;
    // The filter is on again and gives its two rows; the one being appended is left out and stays
    // open.
    QCOMPARE(rowsOf(TextExport::run(*items, options)), 2);
    QCOMPARE(items->state(), Dataset::State::Insert);
}

void TestTextExport::textWithoutGbkFormIsRefused()
{
    // The emoji in the second row has no GBK form, and a substitute character would change the
    // name unnoticed.
    auto items = sqlite(m_dir->filePath(QStringLiteral("GEEM2.DB")), QStringLiteral("StdItems"),
        QStringLiteral("Idx integer,Name string(30),StdMode integer"),
        {{qint64(0), QStringLiteral("木剑"), qint64(5)},
            {qint64(1), QStringLiteral("笑脸😀"), qint64(5)}});
    // The target already holds an older export, to show that a refusal keeps it.
    const QString path = QDir(m_out).filePath(QStringLiteral("物品.txt"));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    TextExportOptions options;
    options.folder = m_out;
    {
        const Outcome<ExportedFiles> failed = TextExport::run(*items, options);
        QVERIFY2(!failed.ok(), "the export went through");
        QVERIFY2(
            failed.message().contains(QStringLiteral("第 2 行")), qPrintable(failed.message()));
        // The message gives row, field and file, so the user can find the value. Rows count from
        // 1: index 1 is 第 2 行.
        QVERIFY2(failed.message().contains(QStringLiteral("Name")), qPrintable(failed.message()));
        QVERIFY2(failed.message().contains(QDir::toNativeSeparators(path)),
            qPrintable(failed.message()));
    }
    // The earlier file stays whole and nothing else is left behind.
    QCOMPARE(bytesOf(path), QByteArray("earlier"));
    QCOMPARE(QDir(m_out).entryList(QDir::Files), QStringList {"物品.txt"});
}

// These formats write one row to a line, so a break inside a value would split the row in two. A
// NUL is refused as well.
void TestTextExport::lineBreaksAreRefused_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    const QList<std::pair<ExportFormat, const char *>> formats
        = {{ExportFormat::Txt, "txt"}, {ExportFormat::Csv, "csv"}, {ExportFormat::Field, "field"},
            {ExportFormat::Categories, "categories"}};
    // Four values for each of the four formats, 16 rows in all, named after format and character.
    for (const auto &[format, tag] : formats) {
        QTest::addRow("%s: CR LF", tag) << int(format) << QStringLiteral("x\r\ny") << true;
        QTest::addRow("%s: LF", tag) << int(format) << QStringLiteral("x\ny") << true;
        QTest::addRow("%s: CR", tag) << int(format) << QStringLiteral("cr\ronly") << true;
        QTest::addRow("%s: NUL", tag)
            << int(format) << QStringLiteral("AB%1CD").arg(QChar(0)) << true;
    }
    // The TXT export trims blanks and control characters off both ends of a value first.
    QTest::newRow("txt: trailing line break")
        << int(ExportFormat::Txt) << QStringLiteral("x\r\n") << false;
    // CSV keeps both ends of a value, so the same text that TXT trims to "x" still holds a break
    // here and is refused.
    QTest::newRow("csv: trailing line break")
        << int(ExportFormat::Csv) << QStringLiteral("x\r\n") << true;
}

void TestTextExport::lineBreaksAreRefused()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    auto items = sqlite(m_dir->filePath(QStringLiteral("GEEM2.DB")), QStringLiteral("StdItems"),
        QStringLiteral("Idx integer,Name text,StdMode integer"),
        {{qint64(0), QStringLiteral("木剑"), qint64(5)}, {qint64(1), name, qint64(5)}});
    // Makes sure the table really gives back the control characters; had they been lost on the way
    // in, nothing would be left to refuse.
    QCOMPARE(items->storedTextAt(1, 1), name);
    TextExportOptions options;
    options.format = ExportFormat(format);
    options.field = QStringLiteral("Name");
    options.folder = m_out;
    // Categories go to a subfolder under the category's name, 武器 here because both rows have
    // StdMode 5. The other formats take their name from the options.
    const QString path = options.format == ExportFormat::Categories
        ? QDir(m_out).filePath(QStringLiteral("分类导出/武器.txt"))
        : QDir(m_out).filePath(TextExport::fileName(options));
    // For the categories the subfolder has to exist before the earlier file can be put there.
    QDir().mkpath(QFileInfo(path).path());
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    // Only the trailing break of the TXT export gets here: "x\r\n" is trimmed to "x" and both rows
    // are written over the earlier file.
    if (!refused) {
        QCOMPARE(rowsOf(TextExport::run(*items, options)), 2);
        QCOMPARE(bytesOf(path), gbk(QStringLiteral("0;木剑;5;\r\n1;x;5;\r\n")));
        return;
    }
    {
        const Outcome<ExportedFiles> failed = TextExport::run(*items, options);
        QVERIFY2(!failed.ok(), "the export went through");
        QVERIFY2(failed.message().contains(QStringLiteral("第 2 行的字段 Name")),
            qPrintable(failed.message()));
        QVERIFY2(failed.message().contains(QDir::toNativeSeparators(path)),
            qPrintable(failed.message()));
        // Shown on one line, whatever the value holds.
        QVERIFY2(!failed.message().contains(u'\n') && !failed.message().contains(u'\r')
                && !failed.message().contains(QChar(0)),
            qPrintable(failed.message()));
    }
    QCOMPARE(bytesOf(path), QByteArray("earlier"));
    // Nothing else is left behind.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files),
        QStringList {QFileInfo(path).fileName()});
}

void TestTextExport::unwritableFileIsNamed()
{
    auto items = paradox(m_dir->path(), QStringLiteral("StdItems"), itemFields,
        {{qint64(0), QStringLiteral("甲"), qint64(5), qint64(0)}});
    TextExportOptions options;
    options.format = ExportFormat::Csv;
    // This folder does not exist. The export does not make it but fails, with the name of the file
    // it could not write.
    options.folder = m_dir->filePath(QStringLiteral("missing"));
    {
        const Outcome<ExportedFiles> failed = TextExport::run(*items, options);
        QVERIFY2(!failed.ok(), "the export went through");
        QVERIFY2(
            failed.message().contains(QStringLiteral("物品.CSV")), qPrintable(failed.message()));
    }
}

void TestTextExport::failedWriteKeepsTheEarlierFile_data()
{
    QTest::addColumn<InjectedWriteFailure::Kind>("failure");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file"); // the earlier file, below the export folder
    // Each kind of failure is tried with a single file and with the categories, which write below
    // a subfolder.
    for (const auto &[name, kind] : InjectedWriteFailure::all()) {
        QTest::newRow((name + ", TXT").constData())
            << kind << int(ExportFormat::Txt) << QStringLiteral("物品.txt");
        QTest::newRow((name + ", categories").constData())
            << kind << int(ExportFormat::Categories) << QStringLiteral("分类导出/武器.txt");
    }
}

void TestTextExport::failedWriteKeepsTheEarlierFile()
{
    QFETCH(InjectedWriteFailure::Kind, failure);
    QFETCH(int, format);
    QFETCH(QString, file);
    QList<Values> rows;
    // Fifty rows make several hundred bytes of text. All have StdMode 5, so the categories export
    // has just one file to write.
    for (int i = 0; i < 50; ++i)
        rows.append({qint64(i), QStringLiteral("木剑%1").arg(i), qint64(5), qint64(0)});
    auto items = paradox(m_dir->path(), QStringLiteral("StdItems"), itemFields, rows);
    const QString earlier = QDir(m_out).filePath(file);
    QVERIFY(QDir().mkpath(QFileInfo(earlier).absolutePath()));
    QFile old(earlier);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(gbk(QStringLiteral("[旧的]\r\n")));
    old.close();

    TextExportOptions options;
    options.format = ExportFormat(format);
    options.folder = m_out;
    QString message;
    {
        // Ends with this block, so the files can be read normally afterwards.
        const InjectedWriteFailure injected(failure, 64);
        const Outcome<ExportedFiles> failed = TextExport::run(*items, options);
        if (!failed.ok())
            message = failed.message();
        // Shows that the failure was really met and the export did not end for another reason.
        QVERIFY(injected.failures() > 0);
    }
    QVERIFY2(message.contains(InjectedWriteFailure::systemText(failure)), qPrintable(message));
    // The message names the file the user asked for, not some temporary one.
    QVERIFY2(message.contains(QDir::toNativeSeparators(earlier)), qPrintable(message));
    QCOMPARE(bytesOf(earlier), gbk(QStringLiteral("[旧的]\r\n")));
    // Looks for hidden entries too: the earlier file must be the only thing left, with no partly
    // written one beside it.
    QCOMPARE(QDir(QFileInfo(earlier).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {QFileInfo(earlier).fileName()});
}

// With a field export the field's name becomes part of the file name, and a table may have nearly
// any field name. These rows try characters and dots that must not get there.
void TestTextExport::unsafeFileNames_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "MagName" << false;
    QTest::newRow("chinese") << "名称" << false;
    QTest::newRow("slash") << "a/b" << true;
    QTest::newRow("backslash") << "a\\b" << true;
    QTest::newRow("parent") << ".." << true;
    // Two dots are refused inside a name as well, not only as the whole name.
    QTest::newRow("parent inside") << "a..b" << true;
    QTest::newRow("control") << "a\tb" << true;
    QTest::newRow("colon") << "c:x" << true;
    QTest::newRow("star") << "a*" << true;
    QTest::newRow("question") << "a?" << true;
}

void TestTextExport::unsafeFileNames()
{
    QFETCH(QString, field);
    QFETCH(bool, refused);
    // The name is quoted in the SQL, so SQLite accepts fields such as a/b or c:x and the refusal
    // has to come from the export.
    auto table = sqlite(m_dir->filePath(QStringLiteral("GEEM2.DB")), QStringLiteral("Magic"),
        QStringLiteral("MagID integer,\"%1\" text").arg(field), {{qint64(1), QStringLiteral("x")}});
    TextExportOptions options;
    options.table = TableId::Skills;
    options.format = ExportFormat::Field;
    options.field = field;
    options.folder = m_out;
    if (refused) {
        QVERIFY(!TextExport::run(*table, options).ok());
        // The export folder must stay empty, and the folder above is checked next, as a name with
        // ".." or a slash could lead there.
        QVERIFY(QDir(m_out).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).size() == 1); // only GEEM2.DB
    } else {
        QCOMPARE(rowsOf(TextExport::run(*table, options)), 1);
    }
}

void TestTextExport::notices_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("notice");
    QTest::newRow("txt items") << int(TableId::Items) << int(ExportFormat::Txt)
                               << "导出所有的物品数据成功";
    QTest::newRow("csv monsters") << int(TableId::Monsters) << int(ExportFormat::Csv)
                                  << "导出怪物【CSV格式】成功";
    QTest::newRow("csv skills") << int(TableId::Skills) << int(ExportFormat::Csv)
                                << "导出技能【CSV格式】成功";
    QTest::newRow("categories") << int(TableId::Items) << int(ExportFormat::Categories)
                                << "导出物品分类成功";
}

// The notice depends on the options alone, so no export has to run before it.
void TestTextExport::notices()
{
    QFETCH(int, table);
    QFETCH(int, format);
    QFETCH(QString, notice);
    TextExportOptions options;
    options.table = TableId(table);
    options.format = ExportFormat(format);
    QCOMPARE(TextExport::notice(options), notice);
}

void TestTextExport::defaultFolderFallsBack()
{
    const QString fallback = m_dir->filePath(QStringLiteral("documents"));
    // The first choice can take a file, so it is used and the fallback is not reported.
    WritableFolder::Choice choice = WritableFolder::choose(m_out, fallback);
    QCOMPARE(choice.folder, m_out);
    QVERIFY(!choice.fellBack);
    // A folder that cannot take a file (here: one that is not there) gives the fallback, made
    // when missing; the probe leaves nothing behind.
    choice = WritableFolder::choose(m_dir->filePath(QStringLiteral("missing")), fallback);
    QCOMPARE(choice.folder, fallback);
    QVERIFY(choice.fellBack);
    // The test did not make this folder, so being able to write there shows that choose() did.
    QVERIFY(WritableFolder::isWritable(fallback));
    // This folder was probed by the first call, and the file used for that has to be gone again.
    QVERIFY(QDir(m_out).isEmpty());
}

QTEST_APPLESS_MAIN(TestTextExport)
#include "tst_textexport.moc"
