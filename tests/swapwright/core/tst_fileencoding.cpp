// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/fileencoding.h"

#include <QStringDecoder>
#include <QTest>

#include <algorithm>

namespace {

// What the rule says, worked out with Qt's own decoder: a mark, or UTF-8 that decodes without
// an error and has a byte of a multi-byte sequence.
FileEncoding reference(const QByteArray &bytes)
{
    // The mark is tested first, so whatever follows it has no say: EF BB BF BD F0 is Utf8Bom
    // although BD cannot start a UTF-8 character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return FileEncoding::Utf8Bom;
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would keep the
    // partial bytes for a next call and report nothing.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes); // decoding happens on conversion
    Q_UNUSED(decoded);
    // The cast matters where char is signed: 0xBD would be negative there and never reach 0x80.
    const bool multiByte = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // Plain ASCII and empty input decode without an error but have no byte from 0x80 up, so they
    // end as Gbk.
    return !utf8.hasError() && multiByte ? FileEncoding::Utf8 : FileEncoding::Gbk;
}

FileEncoding sniffInPieces(const QByteArray &bytes, qsizetype piece)
{
    EncodingSniffer sniffer;
    // The piece must be above zero or the loop never ends. The last piece is cut to what is left:
    // 10 bytes by 3 go in as 3, 3, 3 and 1.
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        sniffer.feed(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
    return sniffer.result();
}

} // namespace

class TestFileEncoding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs this with sniff() by the _data suffix and runs sniff() once per row.
    void sniff_data();
    void sniff();
    void decidedEarly();
    void rules();
};

void TestFileEncoding::sniff_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FileEncoding>("expected");

    const QByteArray chinese = QStringLiteral("金币 Gold 屠龙").toUtf8();
    QTest::newRow("empty") << QByteArray() << FileEncoding::Gbk;
    QTest::newRow("ascii only") << QByteArray("#IF\r\nGIVE Gold 1\r\n") << FileEncoding::Gbk;
    QTest::newRow("utf-8") << chinese << FileEncoding::Utf8;
    QTest::newRow("utf-8, four bytes")
        << QStringLiteral("a\U0001F600b").toUtf8() << FileEncoding::Utf8;
    QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << FileEncoding::Utf8Bom;
    QTest::newRow("mark, ascii") << (QByteArray("\xEF\xBB\xBF") + "abc") << FileEncoding::Utf8Bom;
    QTest::newRow("mark, then bytes no UTF-8 has")
        << QByteArray("\xEF\xBB\xBF\xBD\xF0\xB1\xD2") << FileEncoding::Utf8Bom;
    QTest::newRow("gbk") << QByteArray("\xBD\xF0\xB1\xD2 Gold") << FileEncoding::Gbk;
    // C4 A7 is a valid two-byte sequence, but B7 after it cannot start one, so a look at the first
    // pair alone would answer wrongly.
    QTest::newRow("gbk whose first pair looks like UTF-8")
        << QByteArray("\xC4\xA7\xB7\xA8") << FileEncoding::Gbk; // 魔法
    // C0 80 would spell U+0000 in two bytes, and E0 80 80 below in three; UTF-8 allows only the
    // shortest form.
    QTest::newRow("overlong two bytes") << QByteArray("a\xC0\x80") << FileEncoding::Gbk;
    QTest::newRow("overlong three bytes") << QByteArray("a\xE0\x80\x80") << FileEncoding::Gbk;
    // ED A0 80 would be U+D800, half of a surrogate pair.
    QTest::newRow("surrogate") << QByteArray("a\xED\xA0\x80") << FileEncoding::Gbk;
    // F4 90 80 80 works out to U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("a\xF4\x90\x80\x80") << FileEncoding::Gbk;
    // Leaves two of the last character's three bytes, an error that shows only when the input
    // ends.
    QTest::newRow("cut at the end") << chinese.chopped(1) << FileEncoding::Gbk;
    QTest::newRow("stray continuation byte") << (chinese + "\x80") << FileEncoding::Gbk;
    QTest::newRow("stray byte in the middle") << (chinese + "\xFF" + chinese) << FileEncoding::Gbk;
    QTest::newRow("a mark cut short") << QByteArray("\xEF\xBB") << FileEncoding::Gbk;
    QTest::newRow("a mark's first bytes, then text")
        << (QByteArray("\xEF\xBB") + "a") << FileEncoding::Gbk;
    // Shares EF BB with the mark and differs in the third byte. The escape takes exactly four
    // digits, so the x is a character of its own.
    QTest::newRow("utf-8 starting like a mark")
        << QStringLiteral("\uFEF0x").toUtf8() << FileEncoding::Utf8; // EF BB B0
}

void TestFileEncoding::sniff()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FileEncoding, expected);
    // Checks the table itself against Qt first, so a wrong expectation is not taken for a fault of
    // the sniffer.
    QCOMPARE(reference(bytes), expected);
    QCOMPARE(encodingOf(bytes, EncodingRule::Detect), expected);
    // This rule ignores the content, even a mark.
    QCOMPARE(encodingOf(bytes, EncodingRule::AllGbk), FileEncoding::Gbk);
    // Pieces as a file read in blocks gives them: sequences and the mark split anywhere.
    for (const qsizetype piece : {1, 2, 3, 5})
        QCOMPARE(sniffInPieces(bytes, piece), expected);
}

void TestFileEncoding::decidedEarly()
{
    EncodingSniffer valid;
    valid.feed(QStringLiteral("金币").toUtf8());
    QVERIFY(!valid.decided()); // a later byte may still break it
    EncodingSniffer broken;
    // BD is a continuation byte with nothing before it, so no later byte can make this UTF-8.
    broken.feed("\xBD\xF0");
    QVERIFY(broken.decided());
    // Valid UTF-8 fed after the decision must not change the answer.
    broken.feed(QStringLiteral("金币").toUtf8());
    QCOMPARE(broken.result(), FileEncoding::Gbk);
    EncodingSniffer marked;
    marked.feed("\xEF\xBB\xBF");
    QVERIFY(marked.decided());
}

void TestFileEncoding::rules()
{
    QCOMPARE(Encoding::ruleOfWord(QStringLiteral("gbk")), EncodingRule::AllGbk);
    QCOMPARE(Encoding::ruleOfWord(QStringLiteral("AUTO")), EncodingRule::Detect);
    // An unknown word gives no rule at all, not a default one.
    QCOMPARE(Encoding::ruleOfWord(QStringLiteral("utf8")), std::nullopt);
    for (const EncodingRule rule : {EncodingRule::AllGbk, EncodingRule::Detect})
        QCOMPARE(Encoding::ruleOfWord(Encoding::ruleWord(rule)), rule);
}

QTEST_APPLESS_MAIN(TestFileEncoding)
#include "tst_fileencoding.moc"
