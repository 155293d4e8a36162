// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"
#include "core/filetext.h"
#include "core/mbcstext.h"
#include "gbkbytes.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

namespace {

// A two-byte character whose second byte is the ASCII letter 'a' (0x61) or 'A' (0x41).
const QByteArray leadA("\xB0\x61", 2);
// The two differ just in the case of the second byte, so a search that folded bytes blindly would
// take one for the other.
const QByteArray leadCapitalA("\xB0\x41", 2);

// The search as the rule states it: walk the character starts, compare every byte, letters of
// the pattern's one-byte characters folded on both sides.
qsizetype referencePos(
    const QByteArray &text, const QByteArray &pattern, qsizetype start, bool noCase)
{
    const qsizetype n = text.size();
    const qsizetype m = pattern.size();
    // An empty pattern is not found anywhere, and neither is one longer than the text; 0 means no
    // match because positions count from 1.
    if (m == 0 || n < m)
        return 0;
    // One flag per pattern byte, so that the comparison below need not know where characters
    // begin. The pattern B0 61 62 gets false, false, true when case is ignored.
    QList<bool> folds(m, false);
    for (qsizetype j = 0; j < m; ++j) {
        const auto b = static_cast<unsigned char>(pattern[j]);
        if (b >= 0x80) {
            // If a lead byte ends the pattern, this steps past the end and the loop stops.
            ++j; // its second byte never folds
            continue;
        }
        folds[j] = noCase && ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'));
    }
    // Returns an int on both paths, as subtracting 32 from an unsigned char already gives one.
    auto upper = [](unsigned char b) { return (b >= 'a' && b <= 'z') ? b - 32 : int(b); };
    // start counts from 1 and anything lower is taken as 1. A start past the last possible place
    // fails the condition at once and gives 0. i is not moved to a character start first, so a
    // start on a second byte is used as it is.
    for (qsizetype i = qMax<qsizetype>(start, 1) - 1; i <= n - m;) {
        bool same = true;
        for (qsizetype j = 0; j < m && same; ++j) {
            const auto a = static_cast<unsigned char>(text[i + j]);
            const auto b = static_cast<unsigned char>(pattern[j]);
            // Where a fold is allowed, the text byte is a one-byte character too: the bytes before
            // it were equal, so text and pattern have the same character boundaries up to here.
            same = folds[j] ? upper(a) == upper(b) : a == b;
        }
        if (same)
            return i + 1;
        // Stepping over the whole character is what rules out matches on a second byte: in B0 61
        // 62 63 the walk visits offsets 0, 2 and 3, so abc at offset 1 is not tried. A lead byte
        // at the very end steps past the text and ends the loop.
        i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
    }
    return 0;
}

// Plain find-and-append on top of referencePos, against which the real replace is measured. For
// abab with ab replaced by x, the matches are at 1 and 3, from goes 1, 3, 5, and the result is xx.
// With no match, or with an empty find text, the text comes back unchanged.
QByteArray referenceReplace(const QByteArray &text, const QByteArray &find,
    const QByteArray &replacement, bool caseSensitive)
{
    QByteArray out;
    qsizetype from = 1;
    for (qsizetype at; (at = referencePos(text, find, from, !caseSensitive)) > 0;) {
        out += text.mid(from - 1, at - from) + replacement;
        // The search goes on after the found bytes in the original text, so matches do not overlap
        // and inserted text is not searched.
        from = at + find.size();
    }
    return out + text.mid(from - 1);
}

// Bytes chosen to meet every rule: letters of both cases (also as second bytes), lead bytes,
// line breaks and NUL.
QByteArray randomBytes(QRandomGenerator &random, qsizetype length)
{
    // The length is given because of the NUL, which would otherwise end the literal's text early.
    static const QByteArray alphabet("aAbB\x81\xB0\xE0\xFF\r\n\0-", 12);
    QByteArray out;
    for (qsizetype i = 0; i < length; ++i)
        out += alphabet.at(random.bounded(int(alphabet.size())));
    return out;
}

} // namespace

// Three kinds of test work together here: tables with positions and results worked out by hand,
// random rounds that compare the real functions with the simple reference ones above, and long
// repetitive texts that watch the running time. When the matching rule changes, the reference
// functions and the tables have to change with it.
class TestMbcsText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void position_data();
    void position();
    void positionNeverStartsOnSecondByte();
    void replace_data();
    void replace();
    void replaceWithHugeBoundIsExact();
    void agreesWithTheRule();
    void agreesWithTheRuleOnLongTexts();
    void adversarialTextStaysLinear_data();
    void adversarialTextStaysLinear();
    void findAndReplaceAgree_data();
    void findAndReplaceAgree();
    void normalize_data();
    void normalize();
    void normalizeKeepsCrLfTextShared();
};

// The last two columns are the expected positions, counted in bytes from 1, for the exact and the
// case-ignoring search; 0 means not found.
void TestMbcsText::position_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("caseSensitive");
    QTest::addColumn<int>("noCase");

    QTest::newRow("plain") << QByteArray("hello world") << QByteArray("world") << 1 << 7 << 7;
    QTest::newRow("first byte") << QByteArray("abc") << QByteArray("a") << 1 << 1 << 1;
    QTest::newRow("at the very end") << QByteArray("xxab") << QByteArray("ab") << 1 << 3 << 3;
    // From position 2 the match at 1 is out of reach, so the second one at 4 is found; from 5, in
    // the next row, both have been passed.
    QTest::newRow("from start") << QByteArray("abcabc") << QByteArray("abc") << 2 << 4 << 4;
    QTest::newRow("start past a match") << QByteArray("abcabc") << QByteArray("abc") << 5 << 0 << 0;
    QTest::newRow("start below one") << QByteArray("abc") << QByteArray("b") << -3 << 2 << 2;
    QTest::newRow("start past the end") << QByteArray("abc") << QByteArray("c") << 9 << 0 << 0;
    QTest::newRow("absent") << QByteArray("hello") << QByteArray("xyz") << 1 << 0 << 0;
    QTest::newRow("text shorter") << QByteArray("ab") << QByteArray("abc") << 1 << 0 << 0;
    QTest::newRow("empty pattern") << QByteArray("abc") << QByteArray() << 1 << 0 << 0;
    QTest::newRow("last byte differs") << QByteArray("abd abc") << QByteArray("abc") << 1 << 5 << 5;
    QTest::newRow("case differs") << QByteArray("Hello WORLD") << QByteArray("world") << 1 << 0
                                  << 7;
    QTest::newRow("first letter case")
        << QByteArray("xWorld") << QByteArray("world") << 1 << 0 << 2;
    // These two bytes are 0x5B and 0x7B, 32 apart just like a letter's two cases, so a fold that
    // did not check for letters would match them.
    QTest::newRow("non-letters do not fold") << QByteArray("[") << QByteArray("{") << 1 << 0 << 0;
    // Positions count bytes, not characters: two characters of two bytes each come first, so the
    // third starts at 5.
    QTest::newRow("chinese") << gbk(u"你好世界"_qs) << gbk(u"世界"_qs) << 1 << 5 << 5;
    QTest::newRow("chinese after ascii") << gbk(u"ab中文cd"_qs) << gbk(u"文c"_qs) << 1 << 5 << 5;
    // The length is passed so that the NULs stay part of the data.
    QTest::newRow("nul bytes") << QByteArray("a\0b\0c", 5) << QByteArray("\0c", 2) << 1 << 4 << 4;
    QTest::newRow("match after nul") << QByteArray("\0\0xy", 4) << QByteArray("xy") << 1 << 3 << 3;
    // The one folding rule: never the second byte of a two-byte character, on either side.
    QTest::newRow("second byte not folded in text") << leadCapitalA << leadA << 1 << 0 << 0;
    QTest::newRow("second byte not folded in pattern") << leadA << leadCapitalA << 1 << 0 << 0;
    QTest::newRow("second byte equal") << (QByteArray("x") + leadA) << leadA << 1 << 2 << 2;
    QTest::newRow("letter after two-byte char folds")
        << (leadA + "b") << (leadA + "B") << 1 << 0 << 1;
}

void TestMbcsText::position()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, pattern);
    QFETCH(int, start);
    QFETCH(int, caseSensitive);
    QFETCH(int, noCase);
    // The expected ints are cast because QCOMPARE wants both sides to have the same type.
    QCOMPARE(MbcsPos(text, pattern, start), qsizetype(caseSensitive));
    QCOMPARE(MbcsPosNoCase(text, pattern, start), qsizetype(noCase));
}

void TestMbcsText::positionNeverStartsOnSecondByte()
{
    // 0xB0 0x61 is one character; "abc" right after its lead byte is not a match, the real one
    // further on is.
    const QByteArray text = leadA + "bc" + "abc";
    // The bytes are B0 61 62 63 61 62 63. abc also stands at position 2, but there it begins on a
    // second byte; the one at 5 begins on a character.
    QCOMPARE(MbcsPos(text, "abc"), 5);
    QCOMPARE(MbcsPosNoCase(text, "ABC"), 5);
    QCOMPARE(MbcsPos(leadA + "bc", "abc"), 0);
    // The same trap inside real GBK text: 啊 is B0 A1, 癮 is F0 61 ('a' as second byte).
    const QByteArray chinese = gbk(u"癮bc"_qs);
    // Checks what the next lines rest on: if the second byte were not the letter a, not finding
    // abc would prove nothing.
    QCOMPARE(chinese.at(1), 'a');
    QCOMPARE(MbcsPos(chinese, "abc"), 0);
    QCOMPARE(MbcsPosNoCase(chinese, "ABC"), 0);
    // A start on a second byte is taken as given.
    QCOMPARE(MbcsPos(chinese, "abc", 2), 2);
}

void TestMbcsText::replace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("abab") << QByteArray("abab") << QByteArray("ab") << QByteArray("x") << true
                          << QByteArray("xx");
    // The result aa contains the find text again, yet stays: the output is not searched a second
    // time.
    QTest::newRow("no overlap, no rescan")
        << QByteArray("aaaa") << QByteArray("aa") << QByteArray("a") << true << QByteArray("aa");
    QTest::newRow("inserted text not searched")
        << QByteArray("ab") << QByteArray("a") << QByteArray("aa") << true << QByteArray("aab");
    QTest::newRow("empty replacement deletes")
        << QByteArray("a-b--c-") << QByteArray("-") << QByteArray() << true << QByteArray("abc");
    QTest::newRow("longer replacement")
        << QByteArray("abcb") << QByteArray("b") << QByteArray("xyz123") << true
        << QByteArray("axyz123cxyz123");
    QTest::newRow("whole text") << QByteArray("abc") << QByteArray("abc") << QByteArray("Z") << true
                                << QByteArray("Z");
    QTest::newRow("text shorter") << QByteArray("ab") << QByteArray("abc") << QByteArray("x")
                                  << true << QByteArray("ab");
    QTest::newRow("absent") << QByteArray("hello") << QByteArray("xy") << QByteArray("z") << true
                            << QByteArray("hello");
    QTest::newRow("case-insensitive") << QByteArray("ABC abc aBc abd") << QByteArray("ABC")
                                      << QByteArray("x") << false << QByteArray("x x x abd");
    QTest::newRow("case-sensitive") << QByteArray("ABC abc aBc") << QByteArray("ABC")
                                    << QByteArray("x") << true << QByteArray("x abc aBc");
    QTest::newRow("chinese") << gbk(u"中文和中文"_qs) << gbk(u"中文"_qs) << gbk(u"汉字词"_qs)
                             << false << gbk(u"汉字词和汉字词"_qs);
    QTest::newRow("chinese byte for byte")
        << gbk(u"中文"_qs) << gbk(u"文"_qs) << gbk(u"国"_qs) << false << gbk(u"中国"_qs);
    // The text is B0 61 62 61 62. The ab at byte 2 begins inside a character and stays, while the
    // one at byte 4 is replaced.
    QTest::newRow("second byte is the find text") << (leadA + "b" + "ab") << QByteArray("ab")
                                                  << QByteArray("X") << true << (leadA + "b" + "X");
    // Case is ignored here, yet B0 41 stays and just B0 61 is replaced, since a second byte has to
    // match exactly.
    QTest::newRow("second byte never folded")
        << (leadCapitalA + leadA) << leadA << QByteArray("!") << false << (leadCapitalA + "!");
    // Of the three NULs, the second is followed by a and not by b, so it stays between the two
    // replacements.
    QTest::newRow("nul bytes") << QByteArray("a\0b\0a\0b", 7) << QByteArray("\0b", 2)
                               << QByteArray("!") << true << QByteArray("a!\0a!", 5);
}

void TestMbcsText::replace()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replacement);
    QFETCH(bool, caseSensitive);
    QFETCH(QByteArray, expected);
    QCOMPARE(MbcsReplace(text, find, replacement, caseSensitive), expected);
}

void TestMbcsText::replaceWithHugeBoundIsExact()
{
    // A one-byte find with a 4 MiB replacement: the bound would ask for 4 MiB per text byte.
    const QByteArray replacement(4 << 20, 'x');
    const QByteArray out = MbcsReplace("a.b.c", ".", replacement, true);
    // The three letters stay and each of the two dots becomes 4,194,304 bytes, 8,388,611 in all.
    QCOMPARE(out.size(), 3 + 2 * replacement.size());
    QVERIFY(out.startsWith("ax"));
    QVERIFY(out.endsWith("xc"));
    // The b follows one letter and one whole replacement, which shows that the first replacement
    // has its exact length.
    QCOMPARE(out.indexOf('b'), 1 + replacement.size());
}

void TestMbcsText::agreesWithTheRule()
{
    // The fast search against the literal walk, on many random texts and patterns.
    QRandomGenerator random(20050706);
    for (int round = 0; round < 20000; ++round) {
        const QByteArray text = randomBytes(random, random.bounded(0, 48));
        QByteArray pattern;
        // About two rounds in three cut the pattern out of the text, so that matches are common; a
        // purely random pattern would often be absent. The cut may begin on a second byte, which
        // is wanted, since the search must then not match at that place.
        if (random.bounded(3) > 0 && !text.isEmpty()) {
            const qsizetype at = random.bounded(int(text.size()));
            pattern = text.mid(at, random.bounded(1, 5));
        } else {
            pattern = randomBytes(random, random.bounded(1, 4));
        }
        // Starts at 0 and at one past the last byte are tried as well, to cover both ends of the
        // range.
        for (qsizetype start = 0; start <= text.size() + 1; ++start) {
            QCOMPARE(MbcsPos(text, pattern, start), referencePos(text, pattern, start, false));
            QCOMPARE(MbcsPosNoCase(text, pattern, start), referencePos(text, pattern, start, true));
        }
        const QByteArray replacement = randomBytes(random, random.bounded(0, 4));
        for (bool caseSensitive : {true, false}) {
            QCOMPARE(MbcsReplace(text, pattern, replacement, caseSensitive),
                referenceReplace(text, pattern, replacement, caseSensitive));
        }
    }
}

void TestMbcsText::agreesWithTheRuleOnLongTexts()
{
    // Long enough for the search to go many bytes at a time: matches at every offset within
    // such a stretch, across its end and in the bytes after the last whole stretch, with
    // patterns longer than a stretch too.
    QRandomGenerator random(19991231);
    for (int round = 0; round < 3000; ++round) {
        const QByteArray text = randomBytes(random, random.bounded(0, 400));
        QByteArray pattern;
        // Here three rounds in four take the pattern from the text. Its drawn length goes up to 47
        // bytes, less when the cut reaches the end of the text.
        if (random.bounded(4) > 0 && !text.isEmpty()) {
            const qsizetype at = random.bounded(int(text.size()));
            pattern = text.mid(at, random.bounded(2, 48));
        } else {
            pattern = randomBytes(random, random.bounded(2, 6));
        }
        // A random stride of 1 to 39 keeps the longer texts affordable and still lands on many
        // different offsets; it is at least 1, so the loop ends.
        for (qsizetype start = 0; start <= text.size() + 1; start += random.bounded(1, 40)) {
            QCOMPARE(MbcsPos(text, pattern, start), referencePos(text, pattern, start, false));
            QCOMPARE(MbcsPosNoCase(text, pattern, start), referencePos(text, pattern, start, true));
        }
        QCOMPARE(MbcsReplace(text, pattern, "#", true), referenceReplace(text, pattern, "#", true));
    }
}

void TestMbcsText::adversarialTextStaysLinear_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<bool>("caseSensitive");
    // Every 'A' is a second byte, never a match, and there is no 'a' at all.
    QTest::newRow("misaligned capitals") << QByteArray("\xB0\x41") << QByteArray("a") << false;
    QTest::newRow("misaligned, exact") << QByteArray("\xB0\x41") << QByteArray("A") << true;
    // Raw matches everywhere, only every second one on a character start, no ASCII pairs.
    QTest::newRow("long lead runs") << QByteArray("\xB0") << QByteArray("\xB0\xB0") << true;
    QTest::newRow("many matches") << QByteArray("a") << QByteArray("A") << false;
}

void TestMbcsText::adversarialTextStaysLinear()
{
    QFETCH(QByteArray, unit);
    QFETCH(QByteArray, find);
    QFETCH(bool, caseSensitive);
    // Four million bytes: a search that went back over the text per candidate would take hours;
    // a linear one takes well under a second, so the bound leaves room for slow machines.
    const QByteArray text = unit.repeated((4 << 20) / unit.size());
    QElapsedTimer timer;
    timer.start();
    const QByteArray out = MbcsReplace(text, find, "#", caseSensitive);
    const qsizetype first = caseSensitive ? MbcsPos(text, find) : MbcsPosNoCase(text, find);
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
    // The first 64 bytes are enough for the slow reference: the text repeats one unit, so a match
    // is either at position 1 or nowhere.
    QCOMPARE(first, referencePos(text.left(64), find, 1, !caseSensitive));
    // Even where each pair of bytes shrinks to one sign, 64 bytes of input leave 32 of output, so
    // 16 can be compared without meeting the cut end.
    QCOMPARE(out.left(16), referenceReplace(text.left(64), find, "#", caseSensitive).left(16));
}

void TestMbcsText::findAndReplaceAgree_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("find");

    QTest::newRow("letter second byte, other case") << leadCapitalA << leadA;
    QTest::newRow("letter second byte, same case") << leadA << leadA;
    QTest::newRow("pattern upper second byte") << leadA << leadCapitalA;
    QTest::newRow("mixed") << (QByteArray("xY") + leadA + "z") << (QByteArray("Xy") + leadA + "Z");
    // Same as the row above except for the second byte, 61 in the text and 41 in the pattern, so
    // one byte decides between found and not found.
    QTest::newRow("mixed, second byte differs")
        << (QByteArray("xY") + leadA + "z") << (QByteArray("Xy") + leadCapitalA + "Z");
}

void TestMbcsText::findAndReplaceAgree()
{
    // One rule for both: whatever the no-case search finds, the no-case replace replaces.
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, find);
    const bool found = MbcsPosNoCase(text, find) > 0;
    // No row contains the replacement sign, so a replacement that took place must change the text,
    // and comparing with the input is a valid test.
    const bool replaced = MbcsReplace(text, find, "#", false) != text;
    QCOMPARE(replaced, found);
}

void TestMbcsText::normalize_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("expected");

    // An empty text stays empty, whereas a text without a final break gets one, as the next row
    // shows.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no final break") << QByteArray("a") << QByteArray("a\r\n");
    QTest::newRow("lf") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("cr") << QByteArray("a\rb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("crlf kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty lines") << QByteArray("a\n\nb") << QByteArray("a\r\n\r\nb\r\n");
    // Just CR followed by LF counts as one break. In the reverse order each byte is a break of its
    // own, which leaves an empty line.
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    // The first CR stands alone and the second belongs to the LF: two breaks, not three.
    QTest::newRow("cr cr lf") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n");
    QTest::newRow("only a break") << QByteArray("\n") << QByteArray("\r\n");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    // The five bytes grow to eight: one for the CR added before the LF and two for the missing
    // final break.
    QTest::newRow("nul kept") << QByteArray("a\0b\nc", 5) << QByteArray("a\0b\r\nc\r\n", 8);
    QTest::newRow("nul at end") << QByteArray("ab\0", 3) << QByteArray("ab\0\r\n", 5);
}

void TestMbcsText::normalize()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, expected);
    QCOMPARE(FileText::normalize(raw), expected);
}

void TestMbcsText::normalizeKeepsCrLfTextShared()
{
    const QByteArray raw("one\r\ntwo\r\n");
    // Equal pointers mean that the result shares the input's buffer. Comparing contents would not
    // notice a needless copy of a text that already has CR LF throughout and a final break.
    QCOMPARE(FileText::normalize(raw).constData(), raw.constData());
}

// Runs without an application object; the tests work on byte arrays in memory.
QTEST_APPLESS_MAIN(TestMbcsText)
#include "tst_mbcstext.moc"
