// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filetimetext.h"
#include "core/resultrow.h"

#include <QDateTime>
#include <QList>
#include <QTest>

#include <ctime>
#include <optional>

namespace {

#ifndef Q_OS_WIN
// Makes `zone` the process's local time zone for one test.
class ZoneScope final
{
public:
    explicit ZoneScope(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};
#endif

qint64 msecs(const char *utc)
{
    return QDateTime::fromString(QLatin1String(utc), Qt::ISODate).toMSecsSinceEpoch();
}

} // namespace

class TestFileTimeText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameTextAsTheDirectConversion_data();
    void sameTextAsTheDirectConversion();
};

void TestFileTimeText::sameTextAsTheDirectConversion_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("around"); // a change of clock, or any time
    QTest::newRow("local zone") << QByteArray() << msecs("2024-06-01T12:00:00Z");
    QTest::newRow("before 1970") << QByteArray() << msecs("1969-12-31T23:30:00Z");
#ifndef Q_OS_WIN
    QTest::newRow("no daylight saving")
        << QByteArray("Asia/Shanghai") << msecs("2024-03-10T00:00:00Z");
    QTest::newRow("clock forward") << QByteArray("Europe/Berlin") << msecs("2021-03-28T01:00:00Z");
    QTest::newRow("clock back") << QByteArray("Europe/Berlin") << msecs("2020-10-25T01:00:00Z");
    // Brazil moved its clocks at midnight: that day had no 00:00.
    QTest::newRow("midnight skipped")
        << QByteArray("America/Sao_Paulo") << msecs("2018-11-04T03:00:00Z");
    QTest::newRow("midnight twice")
        << QByteArray("America/Sao_Paulo") << msecs("2019-02-17T02:00:00Z");
    QTest::newRow("half-hour change")
        << QByteArray("Australia/Lord_Howe") << msecs("2021-04-04T15:00:00Z");
    QTest::newRow("offset change without DST")
        << QByteArray("Asia/Pyongyang") << msecs("2018-05-04T14:30:00Z");
#endif
}

void TestFileTimeText::sameTextAsTheDirectConversion()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, around);
#ifndef Q_OS_WIN
    std::optional<ZoneScope> scope;
    if (!zone.isEmpty())
        scope.emplace(zone);
#else
    Q_UNUSED(zone)
#endif
    // Times in an order that uses and leaves the kept day: ascending over two days around the
    // change in 7-minute steps (with odd milliseconds), then back and forth across it, and the
    // same second twice.
    QList<qint64> times;
    constexpr qint64 minute = 60 * 1000;
    constexpr qint64 day = 24 * 60 * minute;
    for (qint64 t = around - day; t <= around + day; t += 7 * minute + 123)
        times << t;
    for (qint64 step = 1; step < 40; ++step)
        times << around + (step % 2 ? 1 : -1) * step * 13 * minute << around + 999 << around;

    FileTimeText text;
    for (const qint64 t : std::as_const(times)) {
        const QString expected = ResultRow::formatTime(QDateTime::fromMSecsSinceEpoch(t));
        QCOMPARE(text.text(t), expected);
    }
}

QTEST_APPLESS_MAIN(TestFileTimeText)
#include "tst_filetimetext.moc"
