// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/importparser.h"

#include "common/gbkcodec.h"
#include "common/splitlist.h"

#include <QTest>

// Checks the steps that turn pasted text or the bytes of a GBK file into lines ready for import:
// breaking the text at line ends, recognising a header, finding the separator, splitting a line
// into values, and judging whether a value can be stored. prepare() runs text through the line
// steps and reports a status, and prepareFile() does so for bytes. For lines without quoted
// values, SplitList is the yardstick that split() has to match. The tests work in memory and share
// no state, so they can run in any order.
class TestImportParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unquotedSplitsAsSplitList_data();
    void unquotedSplitsAsSplitList();
    void quotedValues_data();
    void quotedValues();
    void storableValues_data();
    void storableValues();
    void header_data();
    void header();
    void separator_data();
    void separator();
    void prepare_data();
    void prepare();
    void linesBreakAtEveryLineEnd_data();
    void linesBreakAtEveryLineEnd();
    void fileTextDropsBlankLines();
};

// The rules for plain lines: a separator at the very end adds no empty value, blanks after a
// separator are dropped, and blanks before one, or at the start of the line, belong to the value.
void TestImportParser::unquotedSplitsAsSplitList_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("values");
    // Four values, not five: the empty one between the two middle separators counts, while nothing
    // is added after the last.
    QTest::newRow("trailing separator, empty third") << "1;abc;;4;"
                                                     << ";" << QStringList {"1", "abc", "", "4"};
    QTest::newRow("blanks before stay, after go") << "a ; b ;c"
                                                  << ";" << QStringList {"a ", "b ", "c"};
    QTest::newRow("leading blanks of the line stay") << "  a,b"
                                                     << "," << QStringList {"  a", "b"};
    QTest::newRow("commas stay under ;") << "1,2;x,y"
                                         << ";" << QStringList {"1,2", "x,y"};
    QTest::newRow("no separator") << "abc"
                                  << "," << QStringList {"abc"};
    QTest::newRow("two in a row") << "a,,b"
                                  << "," << QStringList {"a", "", "b"};
    // A quote has a meaning only as the first character of a value; here it is ordinary text.
    QTest::newRow("quote inside a value") << "a\"b,c"
                                          << "," << QStringList {"a\"b", "c"};
    QTest::newRow("tab after separator") << "a,\tb"
                                         << "," << QStringList {"a", "b"};
}

// Both functions run on the same table, so a change to either that breaks their agreement fails
// here.
void TestImportParser::unquotedSplitsAsSplitList()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    QFETCH(QStringList, values);
    QCOMPARE(SplitList(line, separator), values);
    // split() takes a single character, so the separator in a row must not be empty.
    QCOMPARE(ImportParser::split(line, separator.front()), values);
}

void TestImportParser::quotedValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("quoted"); // false: the line was read without quoting
    QTest::newRow("separator inside") << "1,\"a,b\",3" << QStringList {"1", "a,b", "3"} << true;
    // Within quotes a doubled quote stands for one. Of the three at the end, the first two give
    // the quote after hi and the third closes the value.
    QTest::newRow("doubled quotes")
        << "\"say \"\"hi\"\"\",2" << QStringList {"say \"hi\"", "2"} << true;
    QTest::newRow("blanks kept inside")
        << "0,\" 木剑 \",5" << QStringList {"0", " 木剑 ", "5"} << true;
    // Quoting makes an empty last value explicit: this gives two values, whereas "1," would give
    // one.
    QTest::newRow("empty quoted last") << "1,\"\"" << QStringList {"1", ""} << true;
    // Blanks between the closing quote and the separator are allowed and dropped; any other text
    // there cancels the quoting, as the row "text after closing quote" shows.
    QTest::newRow("blank after closing quote") << "\"a\" ,b" << QStringList {"a", "b"} << true;
    QTest::newRow("quote inside a value") << "a\"b,\"c\"" << QStringList {"a\"b", "c"} << true;
    // A quote that does not close before the separator leaves the line without quoting: every
    // separator splits, the quoted value of the same line included.
    QTest::newRow("text after closing quote") << "\"a\"b,c" << QStringList {"\"a\"b", "c"} << false;
    QTest::newRow("never closed") << "\"abc,d" << QStringList {"\"abc", "d"} << false;
    // The quote before x is followed by text, so it does not close the first value. The whole line
    // then falls back to plain splitting, and its three commas give four values.
    QTest::newRow("never closed, then a quoted value")
        << "\"abc,\"x,y\",1" << QStringList {"\"abc", "\"x", "y\"", "1"} << false;
    // There is a closing quote further on, but a quoted value may not run across a line break, so
    // the line is split as plain text.
    QTest::newRow("closing quote only past a line break")
        << "1,\"a\r\nb\",2" << QStringList {"1", "\"a\r\nb\"", "2"} << false;
}

void TestImportParser::quotedValues()
{
    QFETCH(QString, line);
    QFETCH(QStringList, values);
    QFETCH(bool, quoted);
    QCOMPARE(ImportParser::split(line, u','), values);
    // Views own no characters, so what they point into, such as `line`, has to stay alive and
    // unchanged for as long as they are used.
    QList<QStringView> views;
    QStringList unescaped;
    // This overload returns whether quoting was applied, which the plain one can't tell its
    // caller. Both must find the same number of values.
    QCOMPARE(ImportParser::split(line, u',', views, unescaped), quoted);
    QCOMPARE(views.size(), values.size());
}

void TestImportParser::storableValues_data()
{
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<bool>("storable");
    QTest::newRow("ascii") << QByteArray("abc") << true;
    QTest::newRow("chinese") << *Gbk::encode(u"木剑") << true;
    // Control characters are accepted, with NUL as the exception in the last row.
    QTest::newRow("control character") << QByteArray("a\tb\x01") << true;
    QTest::newRow("lead byte without trail") << QByteArray("a\x81;") << false;
    QTest::newRow("lone 0xFF") << QByteArray("\xFF") << false;
    // One whole character followed by a lead byte whose second byte is missing, as happens when
    // text is cut by bytes.
    QTest::newRow("cut at the end") << QByteArray("\xC4\xBE\xBD") << false;
    // The length is given because the constructor would otherwise stop at the NUL and keep just
    // "AB".
    QTest::newRow("NUL inside") << QByteArray("AB\0CD", 5) << false;
}

void TestImportParser::storableValues()
{
    QFETCH(QByteArray, gbk);
    QFETCH(bool, storable);
    // The check sees decoded text, not bytes, so decoding must leave a trace of broken bytes that
    // isStorable() can recognise.
    QCOMPARE(ImportParser::isStorable(Gbk::decode(gbk)), storable);
}

// A line is a header if its first value, without quotes and in any case, is exactly one of the
// known column names. Values further on don't count.
void TestImportParser::header_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("header");
    QTest::newRow("Idx") << "Idx;Name;StdMode" << true;
    QTest::newRow("NAME upper") << "NAME,Race" << true;
    QTest::newRow("magid") << "magid,MagName" << true;
    QTest::newRow("quoted name") << "\"Name\",Race" << true;
    QTest::newRow("name alone") << "Name" << true;
    // A comparison by prefix would take this data row for a header and drop it.
    QTest::newRow("monster called name...") << "name...,1,2" << false;
    QTest::newRow("Names") << "Names;1" << false;
    QTest::newRow("idx inside") << "0,idx" << false;
    QTest::newRow("blank") << "" << false;
}

void TestImportParser::header()
{
    QFETCH(QString, line);
    QFETCH(bool, header);
    QCOMPARE(ImportParser::isHeader(line), header);
}

void TestImportParser::separator_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("separator"); // empty for none
    QTest::newRow("comma") << "1,a"
                           << ",";
    QTest::newRow("semicolon") << "1;a"
                               << ";";
    // A semicolon outside quotes wins even if a comma comes first, so commas can then be part of
    // the values.
    QTest::newRow("semicolon wins") << "1,2;a"
                                    << ";";
    QTest::newRow("none") << "abc"
                          << "";
    QTest::newRow("blank line") << ""
                                << "";
    // The semicolon is inside a quoted value and does not count, which leaves the comma.
    QTest::newRow("semicolon only quoted") << "0,\"a;b\",5"
                                           << ",";
    QTest::newRow("comma only quoted") << "\"a,b\""
                                       << "";
    // The quote never closes, so it is plain text and hides nothing: the semicolon after it counts
    // again.
    QTest::newRow("semicolon after a quote never closed") << "0,\"a;b,5"
                                                          << ";";
}

void TestImportParser::separator()
{
    QFETCH(QString, line);
    QFETCH(QString, separator);
    const auto found = ImportParser::separatorOf(line);
    // No separator becomes a null string, which compares equal to the empty one in the table.
    QCOMPARE(found ? QString(*found) : QString(), separator);
}

void TestImportParser::prepare_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("headerRemoved");
    QTest::addColumn<int>("rows");
    // The states go through the table as int, a column type Qt Test can store and print without
    // further declarations.
    const int ready = int(ImportText::Status::Ready);
    const int empty = int(ImportText::Status::Empty);
    const int none = int(ImportText::Status::NoSeparator);
    QTest::newRow("blanks only") << " \t\r\n " << empty << false << 0;
    // Empty means that no data is left. The flag still reports that a header was taken away, which
    // tells this case from blank text.
    QTest::newRow("header only") << "Idx;Name;StdMode" << empty << true << 0;
    QTest::newRow("header and blank lines") << "Idx;Name\r\n\r\n  \r\n" << empty << true << 0;
    QTest::newRow("header then data") << "idx;Name\n1,木剑;5" << ready << true << 1;
    // The separator is sought in the first line as it stands. A blank one has none, so prepare()
    // gives up and returns no lines, although the later lines have one.
    QTest::newRow("leading blank line") << "\n1;a\n2;b" << none << false << 0;
    QTest::newRow("no separator") << "abc\n1;2" << none << false << 0;
    QTest::newRow("blank lines skipped") << "1;a\n\n   \n2;b\n" << ready << false << 2;
}

void TestImportParser::prepare()
{
    QFETCH(QString, text);
    QFETCH(int, status);
    QFETCH(bool, headerRemoved);
    QFETCH(int, rows);
    const ImportText prepared = ImportParser::prepare(text);
    QCOMPARE(int(prepared.status), status);
    QCOMPARE(prepared.headerRemoved, headerRemoved);
    QCOMPARE(prepared.lines.size(), rows);
}

void TestImportParser::linesBreakAtEveryLineEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // CR LF counts as one line end, and LF or CR alone as one each. The two LF after "c;d"
    // therefore enclose one empty line.
    QTest::newRow("every line end")
        << "a;b\r\nc;d\n\ne\rf" << QStringList {"a;b", "c;d", "", "e", "f"};
    // Line ends are applied before quotes are looked at, so a quoted value can't hold a line
    // break.
    QTest::newRow("quoted break") << "a,\"x\r\ny\",b" << QStringList {"a,\"x", "y\",b"};
    // One name opens a quote, a later one ends with one: the lines between stay lines.
    QTest::newRow("stray quotes") << "1;\"甲;5\n2;乙;6\n3;丙\";7"
                                  << QStringList {"1;\"甲;5", "2;乙;6", "3;丙\";7"};
}

// lines() keeps empty lines and the prepare functions drop them. Rows need a separator in their
// first line and no header, or prepare() would return fewer lines than expected here.
void TestImportParser::linesBreakAtEveryLineEnd()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(ImportParser::lines(text), lines);
    QStringList nonBlank = lines;
    nonBlank.removeAll(QString());
    QCOMPARE(ImportParser::prepare(text).lines, nonBlank);
    // The text must be encodable in GBK, since the result of encode() is used without a check.
    QCOMPARE(ImportParser::prepareFile(*Gbk::encode(text)).lines, nonBlank);
}

// Blank lines go before the separator is sought, so a file may start with one, whereas prepare()
// answers NoSeparator for pasted text that does.
void TestImportParser::fileTextDropsBlankLines()
{
    const QByteArray file = *Gbk::encode(u"Name,Race\r\n\r\n鸡,1\r\n \t\r\n鹿,2\r\n");
    // The line of a blank and a tab counts as blank too. The lines left are joined by LF, with
    // none after the last.
    QCOMPARE(ImportParser::fileText(file), QStringLiteral("Name,Race\n鸡,1\n鹿,2"));
    const ImportText fromFile = ImportParser::prepareFile(file);
    QVERIFY(fromFile.headerRemoved);
    QCOMPARE(fromFile.lines, (QStringList {"鸡,1", "鹿,2"}));
    // A file's blank lines are dropped as it is loaded, a leading one too.
    QCOMPARE(ImportParser::prepareFile("\r\n \r\n1;a").status, ImportText::Status::Ready);
}

QTEST_APPLESS_MAIN(TestImportParser)
#include "tst_importparser.moc"
