// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filetext.h"
#include "core/lineendnormalizer.h"
#include "core/mbcstext.h"
#include "core/streamreplace.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The file text streamed in pieces of `piece` bytes through both stages, as the replace worker
// does with a big file.
QByteArray streamed(const QByteArray &raw, const QByteArray &find, const QByteArray &with,
    bool caseSensitive, qsizetype piece, qsizetype *occurrences = nullptr)
{
    LineEndNormalizer lines;
    StreamReplace replace(find, with, caseSensitive);
    QByteArray out;
    for (qsizetype at = 0; at < raw.size(); at += piece)
        replace.feed(
            lines.feed(QByteArrayView(raw).sliced(at, qMin(piece, raw.size() - at))), &out);
    replace.feed(lines.finish(), &out);
    replace.finish(&out);
    if (occurrences)
        *occurrences = replace.occurrences();
    return out;
}

QByteArray normalizedInPieces(const QByteArray &raw, qsizetype piece)
{
    LineEndNormalizer lines;
    QByteArray out;
    for (qsizetype at = 0; at < raw.size(); at += piece)
        out += lines.feed(QByteArrayView(raw).sliced(at, qMin(piece, raw.size() - at)))
                   .toByteArray();
    out += lines.finish().toByteArray();
    return out;
}

} // namespace

// The whole-text functions serve as the reference: cutting a text into pieces must never change
// the result, wherever the cuts fall.
class TestStreamReplace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsWholeText_data();
    void sameAsWholeText();
    void randomTexts();
    void searchOnlyCounts();
};

void TestStreamReplace::sameAsWholeText_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("with");
    QTest::addColumn<bool>("caseSensitive");

    // 癮 is F0 61: its second byte is "a". 攻击 is B9 A5 BB F7.
    const QByteArray trap("\xF0\x61\x62\x63 abc \xF0\x61\x61\x62\x63");
    QTest::newRow("no overlap") << QByteArray("aaaa") << QByteArray("aa") << QByteArray("a")
                                << true;
    QTest::newRow("abab") << QByteArray("abab\n") << QByteArray("ab") << QByteArray("x") << true;
    QTest::newRow("second byte trap") << trap << QByteArray("abc") << QByteArray("X") << true;
    QTest::newRow("second byte trap, no case")
        << trap << QByteArray("ABC") << QByteArray("X") << false;
    QTest::newRow("chinese") << QByteArray("\xB9\xA5\xBB\xF7,\xB9\xA5\xBB\xF7\r\n\xB9\xA5")
                             << QByteArray("\xB9\xA5\xBB\xF7") << QByteArray("\xC4\xA7") << true;
    QTest::newRow("half a character pattern") << QByteArray("\xB9\xA5\xBB\xF7\xB9\xA5")
                                              << QByteArray("\xA5\xBB") << QByteArray("!") << true;
    QTest::newRow("across a CR LF split")
        << QByteArray("end\r\nstart\rx\ny\r") << QByteArray("d\r\ns") << QByteArray("-") << true;
    QTest::newRow("lone CR at piece end")
        << QByteArray("a\r\rb\r") << QByteArray("\r\n\r\n") << QByteArray("|") << true;
    QTest::newRow("longer replacement")
        << QByteArray("x.x.x") << QByteArray(".") << QByteArray("<dot>") << true;
    QTest::newRow("delete") << QByteArray("OLDaOLDOLD") << QByteArray("OLD") << QByteArray()
                            << true;
    QTest::newRow("NUL bytes") << QByteArray("a\0OLD\0", 6) << QByteArray("OLD") << QByteArray("N")
                               << true;
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << QByteArray("b") << true;
    QTest::newRow("pattern longer than text")
        << QByteArray("ab") << QByteArray("abc") << QByteArray("x") << true;
}

void TestStreamReplace::sameAsWholeText()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, with);
    QFETCH(bool, caseSensitive);
    const QByteArray expected = MbcsReplace(FileText::normalize(raw), find, with, caseSensitive);
    // A size of 1 cuts at every byte; 64 is longer than any row, so the text goes through in one
    // piece.
    for (qsizetype piece : {1, 2, 3, 4, 5, 7, 64}) {
        QCOMPARE(normalizedInPieces(raw, piece), FileText::normalize(raw));
        QCOMPARE(streamed(raw, find, with, caseSensitive, piece), expected);
    }
}

void TestStreamReplace::randomTexts()
{
    // Texts made of the bytes that matter: ASCII letters in both cases, lead bytes, the trap
    // second byte, CR, LF. Every piece size must give the whole-text result.
    QRandomGenerator rng(20050706);
    const QByteArray alphabet("aAbB\xB9\xA5\xF0\r\n ", 10);
    for (int round = 0; round < 400; ++round) {
        QByteArray raw;
        const int length = int(rng.bounded(60));
        for (int i = 0; i < length; ++i)
            raw += alphabet[rng.bounded(alphabet.size())];
        QByteArray find;
        // One to four bytes, never empty. The pattern may begin or end with half a character, or
        // hold a CR without its LF.
        const int findLength = 1 + int(rng.bounded(4));
        for (int i = 0; i < findLength; ++i)
            find += alphabet[rng.bounded(alphabet.size())];
        const bool caseSensitive = rng.bounded(2);
        // "#" is not in the alphabet, so each one in the output marks a replacement.
        const QByteArray expected = MbcsReplace(FileText::normalize(raw), find, "#", caseSensitive);
        const qsizetype piece = 1 + rng.bounded(9);
        QCOMPARE(streamed(raw, find, "#", caseSensitive, piece), expected);
    }
}

void TestStreamReplace::searchOnlyCounts()
{
    StreamReplace search("OLD", {}, true);
    // A null output means that only the count is wanted. The match is split as O and LD, and is
    // counted as soon as its last byte arrives.
    search.feed("xO", nullptr);
    search.feed("LDy", nullptr);
    QCOMPARE(search.occurrences(), 1);
    // The unfinished "OL" must not be counted, not even by finish().
    search.feed("OL", nullptr);
    search.finish(nullptr);
    QCOMPARE(search.occurrences(), 1);
    qsizetype occurrences = 0;
    // Seven bytes in pieces of 2 are OL, D\n, OL, D, so both matches cross a cut.
    streamed("OLD\nOLD", "OLD", "NEW", true, 2, &occurrences);
    QCOMPARE(occurrences, 2);
}

QTEST_APPLESS_MAIN(TestStreamReplace)
#include "tst_streamreplace.moc"
