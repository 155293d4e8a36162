// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "data/paradox/paradoxstructure.h"
#include "data/paradox/paradoxtable.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString FixtureFolder = QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server/Mud2/DB/");

/// What a damaged variant must give.
enum class Expect {
    Damaged, ///< refused as Damaged, naming the file
    Whole, ///< opened with every row, only the damaged record changed
    EitherWay ///< refused as Damaged or Unsupported, naming the file, or opened with every row
};

/// Where the variants of a corpus are damaged.
enum class Damage {
    Cut, ///< the file cut short at many sizes
    BlockHeader, ///< one byte of a data block's links or record count changed
    RecordBytes, ///< bytes changed inside the records of the table
    HeaderBytes, ///< one to three bytes of the table header set at random
};

struct Variant
{
    QByteArray bytes;
    qsizetype changedRow = -1; ///< the one row a record change may alter
};

/// Whether `read` holds the rows of `original` but for the row `except`.
bool sameRows(const QList<Row> &read, const QList<Row> &original, qsizetype except)
{
    if (read.size() != original.size())
        return false;
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (i != except && read.at(i).values != original.at(i).values)
            return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(Damage)

class TestParadoxStructure : public QObject
{
    Q_OBJECT

private slots:
    void refusesDamage_data();
    void refusesDamage();
    void damagedCorpus_data();
    void damagedCorpus();
};

void TestParadoxStructure::refusesDamage_data()
{
    QTest::addColumn<qint64>("keep"); // bytes kept of the file, -1 for all
    QTest::addColumn<int>("at"); // where `bytes` are written, -1 for nowhere
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");

    // Magic.DB: header 0x800 bytes, 46 fields, records of 216 bytes, 30 blocks of 2 KB.
    const int damaged = int(ToolkitError::Kind::Damaged);
    const int block2 = 0x800 + 2048;
    QTest::newRow("empty file") << qint64(0) << -1 << QByteArray() << damaged;
    QTest::newRow("text file") << qint64(40) << 0 << QByteArray(40, 'a') << damaged;
    QTest::newRow("header cut") << qint64(0x400) << -1 << QByteArray() << damaged;
    QTest::newRow("block cut") << qint64(0x800 + 2048 * 10 + 100) << -1 << QByteArray() << damaged;
    QTest::newRow("last block missing") << qint64(63488 - 2048) << -1 << QByteArray() << damaged;
    QTest::newRow("index file") << qint64(-1) << 4 << QByteArray("\x01", 1) << damaged;
    QTest::newRow("record size") << qint64(-1) << 0 << QByteArray("\xD9\x00", 2) << damaged;
    QTest::newRow("record count") << qint64(-1) << 6 << QByteArray("\x0B\x01", 2) << damaged;
    QTest::newRow("header size") << qint64(-1) << 2 << QByteArray("\xFF\xFF", 2) << damaged;
    QTest::newRow("block size") << qint64(-1) << 5 << QByteArray("\x00", 1) << damaged;
    QTest::newRow("version") << qint64(-1) << 0x39 << QByteArray("\x0D", 1) << damaged;
    QTest::newRow("field type") << qint64(-1) << 0x78 << QByteArray("\x07", 1) << damaged;
    QTest::newRow("alpha width") << qint64(-1) << 0x7B << QByteArray("\x00", 1) << damaged;
    QTest::newRow("many fields") << qint64(-1) << 0x21 << QByteArray("\xFF\x00", 2) << damaged;
    QTest::newRow("negative fields") << qint64(-1) << 0x21 << QByteArray("\x00\x80", 2) << damaged;
    QTest::newRow("first block") << qint64(-1) << 0x0E << QByteArray("\x40\x00", 2) << damaged;
    QTest::newRow("last block") << qint64(-1) << 0x10 << QByteArray("\x1D\x00", 2) << damaged;
    QTest::newRow("chain cycle") << qint64(-1) << block2 << QByteArray("\x01\x00", 2) << damaged;
    QTest::newRow("next out of range")
        << qint64(-1) << 0x800 << QByteArray("\xFF\x00", 2) << damaged;
    QTest::newRow("back link") << qint64(-1) << block2 + 2 << QByteArray("\x05\x00", 2) << damaged;
    QTest::newRow("block overfull")
        << qint64(-1) << 0x800 + 4 << QByteArray("\x98\x07", 2) << damaged;
    QTest::newRow("block misaligned")
        << qint64(-1) << 0x800 + 4 << QByteArray("\x01\x00", 2) << damaged;
    QTest::newRow("no name end") << qint64(-1) << 0x295 << QByteArray(0x800 - 0x295, 'n')
                                 << damaged;
    QTest::newRow("encrypted") << qint64(-1) << 0x25 << QByteArray("\x01\x02\x03\x04", 4)
                               << int(ToolkitError::Kind::Unsupported);
    QTest::newRow("encrypted v7") << qint64(-1) << 0x5C << QByteArray("\x01\x00\x00\x00", 4)
                                  << int(ToolkitError::Kind::Unsupported);
}

void TestParadoxStructure::refusesDamage()
{
    QFETCH(qint64, keep);
    QFETCH(int, at);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    if (!QFile::exists(FixtureFolder + QStringLiteral("Magic.DB")))
        QSKIP("the real server tables are not in " TARNEL_FIXTURES_DIR);
    QByteArray image = bytesOf(FixtureFolder + QStringLiteral("Magic.DB"));
    if (at >= 0)
        image.replace(at, bytes.size(), bytes);
    if (keep >= 0)
        image.truncate(keep);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Broken.DB"));
    QVERIFY(writeFile(path, image));

    try {
        Paradox::openTable(path)->readAll();
        QFAIL("a damaged file opened");
    } catch (const ToolkitError &e) {
        QCOMPARE(int(e.kind()), kind);
        QVERIFY2(e.message().contains(QStringLiteral("Broken.DB")), qPrintable(e.message()));
    }
}

void TestParadoxStructure::damagedCorpus_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<Expect>("expected");
    for (const QString &file : {QStringLiteral("Magic.DB"), QStringLiteral("StdItems.DB")}) {
        const QByteArray name = file.toLatin1();
        // A table cut short is missing blocks or header: never whole.
        QTest::addRow("%s cut", name.data()) << file << Damage::Cut << Expect::Damaged;
        // Every link and count of a chained block is checked against the chain and the header.
        QTest::addRow("%s block header", name.data())
            << file << Damage::BlockHeader << Expect::Damaged;
        // Record contents are data, not structure: any bytes there still read, one row changed.
        QTest::addRow("%s record bytes", name.data())
            << file << Damage::RecordBytes << Expect::Whole;
        // Header bytes may be checked, harmless or unreadable for pxlib; never a partial table.
        QTest::addRow("%s header bytes", name.data())
            << file << Damage::HeaderBytes << Expect::EitherWay;
    }
}

void TestParadoxStructure::damagedCorpus()
{
    QFETCH(QString, file);
    QFETCH(Damage, damage);
    QFETCH(Expect, expected);
    if (!QFile::exists(FixtureFolder + file))
        QSKIP("the real server tables are not in " TARNEL_FIXTURES_DIR);
    const QByteArray original = bytesOf(FixtureFolder + file);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(writeFile(path, original));
    const QList<Row> rows = Paradox::openTable(path)->readAll();
    const ParadoxStructure structure = ParadoxStructure::check(original, path);
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.size(), structure.recordOffsets.size());
    const int headerSize = structure.headerSize;

    QRandomGenerator random(20240611);
    // A byte that differs from the original's.
    const auto flipped
        = [&](qsizetype at) { return char(original.at(at) ^ char(1 + random.bounded(255))); };
    QList<Variant> variants;
    switch (damage) {
    case Damage::Cut:
        // Densely through the header, then every 1531 bytes, and around block boundaries.
        for (qsizetype size = 0; size < headerSize + 64; size += 11)
            variants.append({original.left(size)});
        for (qsizetype size = headerSize; size < original.size(); size += 1531)
            variants.append({original.left(size)});
        for (qsizetype size = headerSize; size + 1 < original.size(); size += 2048 * 13) {
            variants.append({original.left(size - 1)});
            variants.append({original.left(size + 1)});
        }
        variants.append({original.left(original.size() - 1)});
        break;
    case Damage::BlockHeader:
        for (int i = 0; i < 200; ++i) {
            const int block = structure.blocks.at(random.bounded(int(structure.blocks.size())));
            const qint64 at = structure.blockOffset(block) + random.bounded(6);
            Variant variant {original};
            variant.bytes[at] = flipped(at);
            variants.append(variant);
        }
        break;
    case Damage::RecordBytes:
        for (int i = 0; i < 100; ++i) {
            Variant variant {original, random.bounded(int(rows.size()))};
            const qint64 record = structure.recordOffsets.at(variant.changedRow);
            for (int k = 0; k < 4; ++k) {
                const qint64 at = record + random.bounded(structure.recordSize);
                variant.bytes[at] = flipped(at);
            }
            variants.append(variant);
        }
        break;
    case Damage::HeaderBytes:
        for (int i = 0; i < 300; ++i) {
            Variant variant {original};
            for (int k = 1 + random.bounded(3); k > 0; --k)
                variant.bytes[random.bounded(headerSize)] = char(random.bounded(256));
            variants.append(variant);
        }
        break;
    }

    int opened = 0;
    for (qsizetype i = 0; i < variants.size(); ++i) {
        const Variant &variant = variants.at(i);
        QVERIFY(writeFile(path, variant.bytes));
        const QString where
            = QStringLiteral("variant %1 of %2 bytes").arg(i).arg(variant.bytes.size());
        try {
            auto table = Paradox::openTable(path);
            const QList<Row> read = table->readAll();
            QVERIFY2(expected != Expect::Damaged, qPrintable(where + QStringLiteral(" opened")));
            // A changed header may well read its fields otherwise (a Long as a Date); it must
            // never lose or invent a row.
            QVERIFY2(expected == Expect::Whole ? sameRows(read, rows, variant.changedRow)
                                               : read.size() == rows.size(),
                qPrintable(where + QStringLiteral(": rows lost, added or changed")));
            ++opened;
            // A file that passes the check must survive being written; every fifth is
            // rewritten, which covers each kind of damage without taking long.
            if (i % 5 != 0 || table->isReadOnly())
                continue;
            Row copy = read.first();
            try {
                table->insertRow(read.size(), copy);
            } catch (const ToolkitError &e) {
                // A damaged value may not be writable again; the file must stay readable anyway.
                QVERIFY2(e.kind() == ToolkitError::Kind::InvalidValue, qPrintable(e.message()));
                QCOMPARE(Paradox::openTable(path)->readAll().size(), read.size());
                continue;
            }
            QCOMPARE(Paradox::openTable(path)->readAll().size(), read.size() + 1);
        } catch (const ToolkitError &e) {
            QVERIFY2(expected != Expect::Whole,
                qPrintable(where + QStringLiteral(" refused: ") + e.message()));
            const bool allowed = e.kind() == ToolkitError::Kind::Damaged
                || (expected == Expect::EitherWay && e.kind() == ToolkitError::Kind::Unsupported);
            QVERIFY2(allowed, qPrintable(where + QStringLiteral(": ") + e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
    }
    qInfo("%lld variants: %d opened", qlonglong(variants.size()), opened);
}

QTEST_APPLESS_MAIN(TestParadoxStructure)
#include "tst_paradoxstructure.moc"
