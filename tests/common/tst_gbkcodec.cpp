// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <QStringEncoder>
#endif

namespace {

/// The system's codec on its own, as the toolkit's encoder must agree with it.
std::optional<QByteArray> systemForm(QStringView text)
{
#ifdef Q_OS_WIN
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL usedDefault = FALSE;
    QByteArray bytes(2 * text.size(), Qt::Uninitialized); // no GBK form is longer
    // The flag forbids look-alike substitutes, and usedDefault reports a character replaced by the
    // default one; together they turn a missing GBK form into a failure instead of a wrong byte.
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, int(text.size()),
        bytes.data(), int(bytes.size()), nullptr, &usedDefault);
    // The call also returns 0 for an empty input, which is no failure here: the result is then
    // empty bytes.
    if (usedDefault || (n == 0 && !text.isEmpty()))
        return std::nullopt;
    bytes.truncate(n);
    return bytes;
#else
    // Stateless makes each call stand alone, with nothing carried over to a next one.
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    // The type must be spelled out: encode() returns a proxy that does its work on conversion, so
    // with auto hasError() would be asked before anything was encoded.
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
#endif
}

} // namespace

// Checks Gbk in both directions: fixed byte and text pairs, a round trip, the position of the
// first character without a form, and a comparison with the system's codec over the 16-bit range.
class TestGbkCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void roundTrip();
    void unencodable();
    void everyBmpCharacterAsTheSystemCodec();
    void appendTo_data();
    void appendTo();
};

void TestGbkCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Idx,Name") << QStringLiteral("Idx,Name");
    QTest::newRow("two-byte") << QByteArray("\xc4\xe3\xba\xc3") << QStringLiteral("你好");
    QTest::newRow("euro") << QByteArray("\x80") << QStringLiteral("€");
    // The literal is split because "B" is a hex digit and would otherwise be read as part of the
    // escape.
    QTest::newRow("lone 0xFF") << QByteArray("A\xff"
                                             "B")
                               << QStringLiteral("A\uFFFDB");
    // The complete pair decodes; the lead byte left without a partner becomes one replacement
    // character.
    QTest::newRow("lead byte cut off") << QByteArray("\xc4\xe3\xba") << QStringLiteral("你\uFFFD");
    // A space cannot be a trail byte, so only the lead byte is replaced and the space survives.
    QTest::newRow("bad trail keeps next") << QByteArray("\x81 x") << QStringLiteral("\uFFFD x");
    // 0xFF is no trail byte either, and being invalid by itself it gets a replacement character of
    // its own.
    QTest::newRow("lead before 0xFF") << QByteArray("\xc4\xff") << QStringLiteral("\uFFFD\uFFFD");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestGbkCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Gbk::decode(bytes), text);
}

void TestGbkCodec::roundTrip()
{
    const QString text = QStringLiteral("盟重省,330,330,安全区,$00FF00,0\r\n屠龙刀·€");
    const auto bytes = Gbk::encode(text);
    QVERIFY(bytes.has_value());
    // Three characters of two bytes each, compared with fixed bytes so that an encoder and decoder
    // sharing one mistake would not pass.
    QCOMPARE(bytes->left(6), QByteArray("\xc3\xcb\xd6\xd8\xca\xa1"));
    QCOMPARE(Gbk::decode(*bytes), text);
}

void TestGbkCodec::unencodable()
{
    const QString text = QStringLiteral("ab한c");
    QVERIFY(!Gbk::encode(text).has_value());
    // The index counts from 0 in UTF-16 units: "a" and "b" are 0 and 1, so the Korean syllable is
    // at 2.
    QCOMPARE(Gbk::firstUnencodable(text), 2);
    QCOMPARE(Gbk::firstUnencodable(QStringLiteral("刀剑")), -1);
    // The four bytes are one character beyond U+FFFF, a surrogate pair in the string; the index is
    // that of its first half.
    QCOMPARE(Gbk::firstUnencodable(QString::fromUtf8("x\xF0\x9F\x98\x80")), 1);
}

void TestGbkCodec::everyBmpCharacterAsTheSystemCodec()
{
    // Twice: the first use of a character asks the codec, the second finds it kept.
    int withForm = 0;
    for (int round = 0; round < 2; ++round) {
        // Starts again each round, so the final check sees the count of one pass, not of two.
        withForm = 0;
        // The counter is wider than 16 bits on purpose: a char16_t would wrap to 0 after 0xFFFF
        // and the loop would not end.
        for (char32_t code = 0; code <= 0xFFFF; ++code) {
            const char16_t unit = char16_t(code);
            // A view of a single unit, so the surrogates from 0xD800 to 0xDFFF are tried too, each
            // one alone.
            const QStringView text(&unit, 1);
            const auto expected = systemForm(text);
            const auto actual = Gbk::encode(text);
            // Compared by hand so that the message can name the character and both byte forms in
            // hex.
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("U+%1: %2 instead of %3")
                                     .arg(quint32(code), 4, 16, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(actual.value_or("none").toHex()),
                                         QString::fromLatin1(expected.value_or("none").toHex()))));
            withForm += expected.has_value();
        }
    }
    // About 22,000 characters have a GBK form; a codec that refused everything would agree too.
    QVERIFY2(withForm > 20000, qPrintable(QString::number(withForm)));
}

void TestGbkCodec::appendTo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // empty: no GBK form, nothing appended
    QTest::newRow("ascii") << QStringLiteral("Idx,\"a b\"\r\n") << QByteArray("Idx,\"a b\"\r\n");
    QTest::newRow("two-byte") << QStringLiteral("木剑") << QByteArray("\xc4\xbe\xbd\xa3");
    QTest::newRow("euro, one byte") << QStringLiteral("€5")
                                    << QByteArray("\x80"
                                                  "5");
    QTest::newRow("private use") << QStringLiteral("\uE000") << QByteArray("\xaa\xa1");
    QTest::newRow("no form in the middle") << QStringLiteral("ab한c") << QByteArray();
    // The first character has a form, yet nothing may be appended: a text goes in whole or not at
    // all.
    QTest::newRow("beyond U+FFFF") << QStringLiteral("刀\U0001F600") << QByteArray();
    QTest::newRow("lone high surrogate")
        << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b")) << QByteArray();
    QTest::newRow("lone high surrogate at the end")
        << (QStringLiteral("a") + QChar(0xD83D)) << QByteArray();
    QTest::newRow("lone low surrogate") << QString(QChar(0xDE00)) << QByteArray();
}

void TestGbkCodec::appendTo()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Appended after what the buffer holds, which stays whole either way.
    QByteArray out("head;");
    const bool encoded = Gbk::appendTo(out, text);
    QCOMPARE(encoded, !bytes.isEmpty());
    // One comparison covers both results: in the failing rows bytes is empty, so the buffer must
    // be just "head;" again.
    QCOMPARE(out, QByteArray("head;") + bytes);
    QCOMPARE(Gbk::encode(text), encoded ? std::optional<QByteArray>(bytes) : std::nullopt);
    // Ties the rows to the system's codec as well, including pairs and longer texts that the
    // single-unit test does not reach.
    QCOMPARE(systemForm(text), Gbk::encode(text));
}

// Runs without an application object, as these tests need no event loop.
QTEST_APPLESS_MAIN(TestGbkCodec)
#include "tst_gbkcodec.moc"
