// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxtable.h"
#include "common/toolkiterror.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString FixtureFolder = QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server/Mud2/DB/");

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

enum class Outcome { Opened, Refused };

/// Opens a variant and reads it; with `rewrite`, also rewrites it and reads the rewrite again:
/// a file that passes the check must survive being written. Anything but ToolkitError escapes.
Outcome tryVariant(const QString &path, bool rewrite)
{
    try {
        auto table = Paradox::openTable(path);
        const auto rows = table->readAll();
        if (!rewrite || table->isReadOnly() || rows.isEmpty())
            return Outcome::Opened;
        Row copy = rows.first();
        try {
            table->insertRow(rows.size(), copy);
        } catch (const ToolkitError &e) {
            // A damaged value may not be writable again; the file must stay readable anyway.
            if (e.kind() != ToolkitError::Kind::InvalidValue)
                throw;
        }
        Paradox::openTable(path)->readAll();
        return Outcome::Opened;
    } catch (const ToolkitError &) {
        return Outcome::Refused;
    }
}

} // namespace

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
    QByteArray image = readBytes(FixtureFolder + QStringLiteral("Magic.DB"));
    if (image.isEmpty())
        QSKIP("the real server tables are not in " TARNEL_FIXTURES_DIR);
    if (at >= 0)
        image.replace(at, bytes.size(), bytes);
    if (keep >= 0)
        image.truncate(keep);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Broken.DB"));
    QVERIFY(writeBytes(path, image));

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
    QTest::addColumn<int>("headerSize");
    QTest::newRow("Magic") << "Magic.DB" << 0x800;
    QTest::newRow("StdItems") << "StdItems.DB" << 0x1000;
}

void TestParadoxStructure::damagedCorpus()
{
    QFETCH(QString, file);
    QFETCH(int, headerSize);
    const QByteArray original = readBytes(FixtureFolder + file);
    if (original.isEmpty())
        QSKIP("the real server tables are not in " TARNEL_FIXTURES_DIR);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QRandomGenerator random(20240611);
    QList<QByteArray> variants;

    // Cut at many sizes: densely through the header, then every 1531 bytes, and around block
    // boundaries.
    for (qsizetype size = 0; size < headerSize + 64; size += 11)
        variants.append(original.left(size));
    for (qsizetype size = headerSize; size < original.size(); size += 1531)
        variants.append(original.left(size));
    for (qsizetype size = headerSize; size < original.size(); size += 2048 * 13) {
        variants.append(original.left(size - 1));
        variants.append(original.left(size + 1));
    }
    // Random bytes in the header, in the block headers and anywhere in the data.
    const int blocks = int((original.size() - headerSize) / 2048);
    const auto changed = [&](int count, const std::function<qsizetype()> &where) {
        QByteArray bytes = original;
        for (int i = 0; i < count; ++i)
            bytes[where()] = char(random.bounded(256));
        return bytes;
    };
    for (int i = 0; i < 300; ++i)
        variants.append(changed(1 + random.bounded(3), [&] { return random.bounded(headerSize); }));
    for (int i = 0; i < 200; ++i)
        variants.append(changed(1 + random.bounded(2), [&] {
            return headerSize + qsizetype(random.bounded(blocks)) * 2048 + random.bounded(6);
        }));
    for (int i = 0; i < 100; ++i)
        variants.append(changed(
            4, [&] { return headerSize + random.bounded(int(original.size()) - headerSize); }));

    int opened = 0;
    int refused = 0;
    for (qsizetype i = 0; i < variants.size(); ++i) {
        QVERIFY(writeBytes(path, variants.at(i)));
        // Rewriting every variant takes long; every fifth covers each kind of damage.
        (tryVariant(path, i % 5 == 0) == Outcome::Opened ? opened : refused)++;
    }
    qInfo("%lld variants: %d opened, %d refused", qlonglong(variants.size()), opened, refused);
    QCOMPARE(opened + refused, int(variants.size()));
    // Both outcomes occur: the corpus really holds damage, and harmless changes still open.
    QVERIFY(opened > 0);
    QVERIFY(refused > variants.size() / 2);
}

QTEST_APPLESS_MAIN(TestParadoxStructure)
#include "tst_paradoxstructure.moc"
