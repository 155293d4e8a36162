// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessfiletext.h"

#include <QTest>

// Checks how AccessFileText turns stored bytes and day numbers into text. The jet4 and date tests
// are table driven: the _data method fills rows of input and expected text, and Qt Test runs the
// method of the same name once for each row. jet3 compares two fixed inputs directly. The
// conversions are static calls on plain values, so the tests share no state and need no order.
class TestAccessFileText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void jet4_data();
    void jet4();
    void jet3();
    void date_data();
    void date();
};

void TestAccessFileText::jet4_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // As in the HeroDB fixture: plain UTF-16LE.
    QTest::newRow("utf-16") << QByteArray::fromHex("29597570 8d882800 37752900")
                            << QStringLiteral("天灵袍(男)");
    // Three bytes hold one whole UTF-16 unit, 41 00; the single 42 after it cannot form a
    // character and is dropped.
    QTest::newRow("utf-16, odd byte left over")
        << QByteArray::fromHex("410042") << QStringLiteral("A");
    QTest::newRow("compressed ascii") << QByteArray::fromHex("fffe616263") << QStringLiteral("abc");
    // After the mark ff fe each character is one byte until a 00 switches to two-byte units: 41 is
    // A, 00 switches, 7f 9e is U+9E7F, the next 00 switches back and 42 is B.
    QTest::newRow("compressed, wide run inside")
        << QByteArray::fromHex("fffe41007f9e0042") << QStringLiteral("A鹿B");
    QTest::newRow("compressed, wide run first")
        << QByteArray::fromHex("fffe002d4e8765") << QStringLiteral("中文");
    // 00 has switched to wide characters, but 2d is only half of one, so the text ends after A.
    QTest::newRow("compressed, cut inside a wide character")
        << QByteArray::fromHex("fffe41002d") << QStringLiteral("A");
    QTest::newRow("compressed empty") << QByteArray::fromHex("fffe") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestAccessFileText::jet4()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(AccessFileText::jet4(bytes), text);
}

void TestAccessFileText::jet3()
{
    // Jet 3 text is read as GBK here: c4e3 and bac3 are the two characters, while ASCII bytes
    // stand for themselves.
    QCOMPARE(AccessFileText::jet3(QByteArray::fromHex("c4e3bac3")), QStringLiteral("你好"));
    QCOMPARE(AccessFileText::jet3(QByteArray("Idx")), QStringLiteral("Idx"));
}

void TestAccessFileText::date_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("day zero") << 0.0 << QStringLiteral("1899-12-30");
    QTest::newRow("2000-01-01") << 36526.0 << QStringLiteral("2000-01-01");
    // A whole number gives the date alone; a fraction adds the time, so 0.5 becomes 12:00:00.
    QTest::newRow("noon") << 45000.5 << QStringLiteral("2023-03-15 12:00:00");
    QTest::newRow("one second before midnight")
        << 36526.0 + 86399.0 / 86400.0 << QStringLiteral("2000-01-01 23:59:59");
    // Before 1899-12-30 the fraction still counts forward from the day's midnight.
    QTest::newRow("negative day with time") << -1.25 << QStringLiteral("1899-12-29 06:00:00");
    // NaN and a day count beyond the calendar give an empty text, not an error.
    QTest::newRow("not a date") << std::nan("") << QString();
    QTest::newRow("far beyond any date") << 1e12 << QString();
}

void TestAccessFileText::date()
{
    QFETCH(double, days);
    QFETCH(QString, text);
    QCOMPARE(AccessFileText::date(days), text);
}

QTEST_APPLESS_MAIN(TestAccessFileText)
#include "tst_accessfiletext.moc"
