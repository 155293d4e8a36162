// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

/// A file's last-write time as the result list shows it, the same text as
/// `ResultRow::formatTime`, made for one file after another: converting to local time asks the
/// system for the time zone each time, which costs more than searching a small file. The local
/// day of the last time is kept (its date text and where it begins), so a time on that day
/// costs only its clock text, and a time in the same second as the one before costs nothing.
///
/// One object per thread; it keeps the zone it first met for a day, so it lives for one run.
class FileTimeText final
{
public:
    FileTimeText();

    /// The text for a time in milliseconds since 1970-01-01 UTC.
    QString text(qint64 msecsSinceEpoch);

    /// The list's date format: the locale's short one.
    static QString dateFormat(const QLocale &locale);
    /// The list's clock format: the locale's long one without the time zone.
    static QString clockFormat(const QLocale &locale);

private:
    QLocale m_locale;
    QString m_dateFormat;
    QString m_timeFormat;
    bool m_secondsOnly; // the clock shows no milliseconds: one text per second
    // The local day last met, when its offset from UTC holds all day long.
    bool m_haveDay = false;
    qint64 m_dayStart = 0; // seconds since 1970 UTC
    qint64 m_dayEnd = 0; // exclusive
    QString m_dateText;
    // The last text made.
    bool m_haveLast = false;
    qint64 m_lastKey = 0;
    QString m_lastText;
};
