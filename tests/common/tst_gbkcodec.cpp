// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/gbkcodec.h"

#include <QTest>

class TestGbkCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void roundTrip();
    void unencodable();
};

void TestGbkCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Idx,Name") << QStringLiteral("Idx,Name");
    QTest::newRow("two-byte") << QByteArray("\xc4\xe3\xba\xc3") << QStringLiteral("你好");
    QTest::newRow("euro") << QByteArray("\x80") << QStringLiteral("€");
    QTest::newRow("lone 0xFF") << QByteArray("A\xff" "B") << QStringLiteral("A\uFFFDB");
    QTest::newRow("lead byte cut off") << QByteArray("\xc4\xe3\xba") << QStringLiteral("你\uFFFD");
    QTest::newRow("bad trail keeps next")
        << QByteArray("\x81 x") << QStringLiteral("\uFFFD x");
    QTest::newRow("lead before 0xFF")
        << QByteArray("\xc4\xff") << QStringLiteral("\uFFFD\uFFFD");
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
    QCOMPARE(bytes->left(6), QByteArray("\xc3\xcb\xd6\xd8\xca\xa1"));
    QCOMPARE(Gbk::decode(*bytes), text);
}

void TestGbkCodec::unencodable()
{
    const QString text = QStringLiteral("ab한c");
    QVERIFY(!Gbk::encode(text).has_value());
    QCOMPARE(Gbk::firstUnencodable(text), 2);
    QCOMPARE(Gbk::firstUnencodable(QStringLiteral("刀剑")), -1);
    QCOMPARE(Gbk::firstUnencodable(QString::fromUtf8("x\xF0\x9F\x98\x80")), 1);
}

QTEST_APPLESS_MAIN(TestGbkCodec)
#include "tst_gbkcodec.moc"
