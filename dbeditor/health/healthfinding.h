// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// One thing the health check found: what kind of problem (a stable word, see HealthKinds),
/// where it is, the value concerned and a sentence for the user.
struct HealthFinding
{
    QString kind;
    /// The table ("StdItems") or the drop-list file ("鸡.txt").
    QString place;
    /// The 1-based row in file order, or line of the file; 0 for the whole file.
    qint64 position = 0;
    /// The table's field; for a drop-list line "chance", "item" or "amount", empty for the line.
    QString field;
    QString value;
    QString message;

    /// True for a finding in a drop-list file rather than in a table.
    bool inDropList() const { return place.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive); }

    /// The finding as one tab-separated line without its end: kind, place, position (empty for
    /// 0), field, value, message. Backslash, tab, CR and LF inside a part are written as "\\",
    /// "\t", "\r" and "\n", so every line has six parts.
    QString line() const;

    bool operator==(const HealthFinding &) const = default;
};
