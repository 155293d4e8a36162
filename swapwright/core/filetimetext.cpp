// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filetimetext.h"

#include "core/resultrow.h"

#include <QDateTime>
#include <QTime>

namespace {

constexpr qint64 secondsPerDay = 24 * 60 * 60;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

FileTimeText::FileTimeText()
    : m_dateFormat(dateFormat(m_locale))
    , m_timeFormat(clockFormat(m_locale))
    , m_secondsOnly(!m_timeFormat.contains(u'z'))
{
}

QString FileTimeText::dateFormat(const QLocale &locale)
{
    return locale.dateFormat(QLocale::ShortFormat);
}

QString FileTimeText::clockFormat(const QLocale &locale)
{
    // Qt's long time format may carry the time zone ("t"); the list shows the local clock.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1String(" t")).remove(QLatin1String("t ")).remove(u't');
    return format.trimmed();
}

QString FileTimeText::text(qint64 msecsSinceEpoch)
{
    const qint64 second = floorDiv(msecsSinceEpoch, 1000);
    const qint64 key = m_secondsOnly ? second : msecsSinceEpoch;
    if (m_haveLast && key == m_lastKey)
        return m_lastText;

    if (!m_haveDay || second < m_dayStart || second >= m_dayEnd) {
        m_haveDay = false;
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
        if (!local.isValid())
            return {};
        // A day whose midnights both exist, a whole day apart, with one offset from UTC at
        // either end, has no change of clock in between: its times are its start plus seconds.
        const QDate date = local.date();
        const QDateTime start(date, QTime(0, 0));
        const QDateTime next(date.addDays(1), QTime(0, 0));
        if (start.isValid() && next.isValid() && start.time() == QTime(0, 0)
            && next.time() == QTime(0, 0)
            && next.toSecsSinceEpoch() - start.toSecsSinceEpoch() == secondsPerDay
            && QDateTime::fromSecsSinceEpoch(next.toSecsSinceEpoch() - 1).offsetFromUtc()
                == start.offsetFromUtc()) {
            m_haveDay = true;
            m_dayStart = start.toSecsSinceEpoch();
            m_dayEnd = m_dayStart + secondsPerDay;
            m_dateText = m_locale.toString(date, m_dateFormat);
        } else {
            m_lastText = ResultRow::formatTime(local);
            m_lastKey = key;
            m_haveLast = true;
            return m_lastText;
        }
    }
    const qint64 msecOfDay = msecsSinceEpoch - m_dayStart * 1000;
    m_lastText = m_dateText + u' '
        + m_locale.toString(QTime::fromMSecsSinceStartOfDay(int(msecOfDay)), m_timeFormat);
    m_lastKey = key;
    m_haveLast = true;
    return m_lastText;
}
