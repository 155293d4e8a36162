// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/findthread.h"
#include "core/replacethread.h"
#include "core/restorethread.h"
#include "filebytes.h"
#include "workerrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// Find, replace and restore on a tree whose files are GBK, UTF-8 and UTF-8 with a byte order
// mark, with stray bytes in some. Every expectation is worked out here from the files' bytes
// with Qt's codecs, never with the code under test.

namespace {

const QByteArray bom("\xEF\xBB\xBF");

QByteArray encoded(const QString &text, const char *codec)
{
    QStringEncoder encoder(codec);
    const QByteArray out = encoder.encode(text);
    if (encoder.hasError())
        qFatal("a test text has no %s form", codec);
    return out;
}

QByteArray gbk(const QString &text)
{
    return encoded(text, "GBK");
}

QByteArray utf8(const QString &text)
{
    return encoded(text, "UTF-8");
}

struct Sample
{
    const char *name;
    QByteArray bytes;
    bool roundTrips = true; // decoding and encoding again gives the bytes back
};

// The tree. Line ends are mixed; "乬" and "丟" are GBK characters whose second byte is "g" and
// "G", so "乬old" and "丟OLD" hold the bytes of "gold" and "GOLD" that must not match there. In
// UTF-8 an ASCII letter after "中" is a character of its own.
QList<Sample> samples()
{
    return {
        {"gbk.txt",
            gbk(QStringLiteral("#SAY 金币不足,再去打金币\r\nGIVE Gold 100\n乬old 丟OLD\r没有\r\n"
                               "兑换金币 gold"))},
        {"utf8.txt", utf8(QStringLiteral("金币 in utf-8\nGold gold GOLD\n屠龙宝刀\n中gold\n"))},
        {"bom.txt", bom + utf8(QStringLiteral("金币在第一行\r\nno match\r\nGOLD 金币 金币\r\n"))},
        // UTF-8 text with stray bytes: not UTF-8, so GBK, where the UTF-8 bytes of 金币 are
        // other characters. The stray bytes sit on a line without a match: they do not survive
        // decoding, and the line texts compared are those that hold one.
        {"stray.txt",
            utf8(QStringLiteral("金币金币\r\n")) + "\xFF\xFF no match\r\n"
                + utf8(QStringLiteral("宝刀 gold\r\n")),
            false},
        // GBK characters whose bytes are the UTF-8 form of 金币, then the real GBK form.
        {"coincidence.txt",
            gbk(QStringDecoder("GBK").decode(utf8(QStringLiteral("金币")))
                + QStringLiteral(" 金币\r\n"))},
        {"ascii.txt", QByteArray("gold only ascii\n")},
        {"other.txt", utf8(QStringLiteral("别的内容\n"))},
    };
}

QString fold(QString text)
{
    // Only the ASCII letters fold, as the search does.
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 0x20);
    }
    return text;
}

struct Reference
{
    QString encoding; // as the row names it
    const char *codec = "GBK";
    QString text; // decoded, without the mark
    QList<MatchLine> lines; // number, text and the occurrences' spans
    qsizetype occurrences = 0;
};

Reference referenceOf(
    const QByteArray &bytes, EncodingRule rule, const QString &find, bool caseSensitive)
{
    Reference ref;
    QByteArray body = bytes;
    QStringDecoder strict(QStringDecoder::Utf8);
    const QString decoded = strict.decode(bytes); // decoding happens on conversion
    Q_UNUSED(decoded);
    const bool multiByte = std::any_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (rule == EncodingRule::Detect && bytes.startsWith(bom)) {
        ref.encoding = QStringLiteral("UTF-8 BOM");
        ref.codec = "UTF-8";
        body = bytes.mid(3);
    } else if (rule == EncodingRule::Detect && !strict.hasError() && multiByte) {
        ref.encoding = QStringLiteral("UTF-8");
        ref.codec = "UTF-8";
    } else {
        ref.encoding = QStringLiteral("GBK");
    }
    ref.text = QStringDecoder(ref.codec).decode(body);
    const QStringList lines = ref.text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const QString needle = caseSensitive ? find : fold(find);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString hay = caseSensitive ? lines[i] : fold(lines[i]);
        MatchLine line;
        line.number = i + 1;
        line.text = lines[i];
        for (qsizetype at = hay.indexOf(needle); at >= 0;
             at = hay.indexOf(needle, at + needle.size()))
            line.found.append({at, needle.size()});
        ref.occurrences += line.found.size();
        if (!line.found.isEmpty())
            ref.lines.append(line);
    }
    return ref;
}

// The file text after a replace, as the rule says: lines ended by CR LF, every occurrence
// replaced, in the file's own encoding, the mark kept.
QByteArray replacedBytes(const QByteArray &bytes, const QString &find, const QString &with)
{
    const Reference ref = referenceOf(bytes, EncodingRule::Detect, find, true);
    QString text;
    for (const QString &line : ref.text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    if (ref.text.endsWith(u'\n') || ref.text.endsWith(u'\r'))
        text.chop(2); // a final line break makes no empty last line
    text.replace(find, with);
    return (ref.encoding == QLatin1String("UTF-8 BOM") ? bom : QByteArray())
        + encoded(text, ref.codec);
}

} // namespace

class TestMixedEncodings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void find_data();
    void find();
    void replaceAndRestore_data();
    void replaceAndRestore();
    void replacementWithoutGbkForm();
    void tickedFilesOnly();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMixedEncodings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const Sample &sample : samples()) {
        QFile file(path(QLatin1String(sample.name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(sample.bytes), sample.bytes.size());
    }
}

void TestMixedEncodings::find_data()
{
    QTest::addColumn<EncodingRule>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<qsizetype>("blockSize");

    const qsizetype whole = BlockReader::defaultBlockSize;
    QTest::newRow("chinese, each file's encoding")
        << EncodingRule::Detect << "金币" << true << whole;
    QTest::newRow("chinese, every file GBK") << EncodingRule::AllGbk << "金币" << true << whole;
    QTest::newRow("ascii without case") << EncodingRule::Detect << "gold" << false << whole;
    QTest::newRow("ascii with case") << EncodingRule::Detect << "Gold" << true << whole;
    QTest::newRow("ascii, every file GBK") << EncodingRule::AllGbk << "GOLD" << false << whole;
    // Files read in blocks of a few bytes: marks, characters and the text split anywhere.
    QTest::newRow("chinese, in blocks") << EncodingRule::Detect << "金币" << true << qsizetype(5);
    QTest::newRow("ascii, in blocks") << EncodingRule::Detect << "gold" << false << qsizetype(3);
}

void TestMixedEncodings::find()
{
    QFETCH(EncodingRule, rule);
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(qsizetype, blockSize);

    for (const MatchDetail detail : {MatchDetail::Count, MatchDetail::Lines}) {
        FindThread::Parameters parameters {
            m_dir->path(), gbk(text), QStringLiteral("*.txt"), caseSensitive, false, blockSize};
        parameters.encoding = rule;
        parameters.findTextUtf8 = text.toUtf8();
        parameters.detail = detail;
        const Outcome outcome = runWorker(new FindThread(parameters));
        QCOMPARE(outcome.ending, RunReport::Ending::Completed);

        QStringList expectedFiles;
        for (const Sample &sample : samples()) {
            const QString name = QLatin1String(sample.name);
            const Reference ref = referenceOf(sample.bytes, rule, text, caseSensitive);
            const ResultRow *row = outcome.rowFor(name);
            QCOMPARE(row != nullptr, ref.occurrences > 0);
            if (!row)
                continue;
            expectedFiles << name;
            QCOMPARE(row->findings.matches, ref.occurrences);
            QCOMPARE(row->findings.encoding, ref.encoding);
            QCOMPARE(row->columns().size(), 7);
            QCOMPARE(row->column(ResultRow::Matches), QString::number(ref.occurrences));
            if (detail == MatchDetail::Count) {
                QVERIFY(row->findings.lines.isEmpty());
                continue;
            }
            QCOMPARE(row->findings.lines.size(), ref.lines.size());
            for (qsizetype i = 0; i < ref.lines.size(); ++i) {
                const MatchLine &got = row->findings.lines[i];
                QCOMPARE(got.number, ref.lines[i].number);
                if (sample.roundTrips)
                    QCOMPARE(got.text, ref.lines[i].text);
                QCOMPARE(got.found.size(), ref.lines[i].found.size());
                // The marked stretches read as the text found (any case).
                for (qsizetype j = 0; j < got.found.size(); ++j) {
                    const QString marked = got.text.mid(got.found[j].start, got.found[j].length);
                    QCOMPARE(
                        caseSensitive ? marked : fold(marked), caseSensitive ? text : fold(text));
                    if (sample.roundTrips)
                        QCOMPARE(got.found[j], ref.lines[i].found[j]);
                }
            }
        }
        expectedFiles.sort();
        QCOMPARE(outcome.fileNames(), expectedFiles);
    }
}

void TestMixedEncodings::replaceAndRestore_data()
{
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("with");
    QTest::addColumn<qsizetype>("blockSize");
    const qsizetype whole = BlockReader::defaultBlockSize;
    QTest::newRow("chinese by chinese") << "金币"
                                        << "元宝" << whole;
    QTest::newRow("ascii by chinese") << "gold"
                                      << "黄金" << whole;
    QTest::newRow("chinese, in blocks") << "金币"
                                        << "元宝" << qsizetype(4);
}

void TestMixedEncodings::replaceAndRestore()
{
    QFETCH(QString, find);
    QFETCH(QString, with);
    QFETCH(qsizetype, blockSize);

    ReplaceThread::Parameters parameters {
        m_dir->path(), gbk(find), gbk(with), QStringLiteral("*.txt"), true, true, false, blockSize};
    parameters.encoding = EncodingRule::Detect;
    parameters.findTextUtf8 = find.toUtf8();
    parameters.replacementUtf8 = with.toUtf8();
    const Outcome outcome = runWorker(new ReplaceThread(parameters));
    QCOMPARE(outcome.ending, RunReport::Ending::Completed);

    for (const Sample &sample : samples()) {
        const QString name = QLatin1String(sample.name);
        const Reference ref = referenceOf(sample.bytes, EncodingRule::Detect, find, true);
        const ResultRow *row = outcome.rowFor(name);
        QCOMPARE(row != nullptr, ref.occurrences > 0);
        if (!row) {
            QCOMPARE(bytesOf(path(name)), sample.bytes); // untouched
            QVERIFY(!QFile::exists(path(name) + QStringLiteral(".rpk")));
            continue;
        }
        QCOMPARE(row->status, ResultRow::done());
        QCOMPARE(row->findings.encoding, ref.encoding);
        QCOMPARE(row->findings.matches, ref.occurrences);
        // The backup holds the bytes as they were.
        QCOMPARE(bytesOf(path(name) + QStringLiteral(".rpk")), sample.bytes);
        if (sample.roundTrips) {
            QCOMPARE(bytesOf(path(name)), replacedBytes(sample.bytes, find, with));
        } else {
            // Bytes that no codec gives back: a GBK file whose occurrences are ASCII text, so
            // replacing the bytes of its normalised lines is the reference.
            QByteArray expected = sample.bytes;
            expected.replace(gbk(find), gbk(with));
            QCOMPARE(bytesOf(path(name)), expected);
        }
    }

    RestoreThread::Parameters restore {m_dir->path(), true, true, false};
    const Outcome restored = runWorker(new RestoreThread(restore));
    QCOMPARE(restored.ending, RunReport::Ending::Completed);
    for (const Sample &sample : samples())
        QCOMPARE(bytesOf(path(QLatin1String(sample.name))), sample.bytes);
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.rpk")}, QDir::Files), QStringList());
}

void TestMixedEncodings::replacementWithoutGbkForm()
{
    // "😀" has no GBK form: UTF-8 files get it, GBK files holding the text stay as they were.
    const QString with = QStringLiteral("\U0001F600");
    ReplaceThread::Parameters parameters {m_dir->path(), gbk(QStringLiteral("金币")), {},
        QStringLiteral("*.txt"), true, false, false};
    parameters.encoding = EncodingRule::Detect;
    parameters.findTextUtf8 = QStringLiteral("金币").toUtf8();
    parameters.replacementUtf8 = with.toUtf8();
    parameters.replacementInGbk = false;
    const Outcome outcome = runWorker(new ReplaceThread(parameters));

    for (const Sample &sample : samples()) {
        const QString name = QLatin1String(sample.name);
        const Reference ref
            = referenceOf(sample.bytes, EncodingRule::Detect, QStringLiteral("金币"), true);
        const ResultRow *row = outcome.rowFor(name);
        QCOMPARE(row != nullptr, ref.occurrences > 0);
        if (!row)
            continue;
        if (ref.encoding == QLatin1String("GBK")) {
            QCOMPARE(row->status, ResultRow::failed());
            QCOMPARE(row->remark, ResultRow::replacementNotGbk());
            QCOMPARE(bytesOf(path(name)), sample.bytes);
        } else {
            QCOMPARE(row->status, ResultRow::done());
            QCOMPARE(
                bytesOf(path(name)), replacedBytes(sample.bytes, QStringLiteral("金币"), with));
        }
    }
}

void TestMixedEncodings::tickedFilesOnly()
{
    // Only the files named, in their order; a backup among them is never rewritten.
    QFile::copy(path(QStringLiteral("gbk.txt")), path(QStringLiteral("gbk.txt.rpk")));
    const QByteArray backup = bytesOf(path(QStringLiteral("gbk.txt.rpk")));
    ReplaceThread::Parameters parameters {m_dir->path(), gbk(QStringLiteral("金币")),
        gbk(QStringLiteral("元宝")), QStringLiteral("*.txt"), true, false, false};
    parameters.encoding = EncodingRule::Detect;
    parameters.findTextUtf8 = QStringLiteral("金币").toUtf8();
    parameters.replacementUtf8 = QStringLiteral("元宝").toUtf8();
    parameters.files = QList<NativePath> {NativePath::fromText(path(QStringLiteral("bom.txt"))),
        NativePath::fromText(path(QStringLiteral("gbk.txt.rpk"))),
        NativePath::fromText(path(QStringLiteral("gbk.txt")))};
    const Outcome outcome = runWorker(new ReplaceThread(parameters));
    QCOMPARE(outcome.counted, 2);
    QCOMPARE(outcome.rows.size(), 2);
    QCOMPARE(outcome.rows[0].fileName, QStringLiteral("bom.txt"));
    QCOMPARE(outcome.rows[1].fileName, QStringLiteral("gbk.txt"));
    QCOMPARE(bytesOf(path(QStringLiteral("gbk.txt.rpk"))), backup);
    for (const Sample &sample : samples()) {
        const QString name = QLatin1String(sample.name);
        const bool named = name == QLatin1String("bom.txt") || name == QLatin1String("gbk.txt");
        QCOMPARE(bytesOf(path(name)),
            named ? replacedBytes(sample.bytes, QStringLiteral("金币"), QStringLiteral("元宝"))
                  : sample.bytes);
    }
}

QTEST_GUILESS_MAIN(TestMixedEncodings)
#include "tst_mixedencodings.moc"
