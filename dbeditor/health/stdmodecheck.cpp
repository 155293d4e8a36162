// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/stdmodecheck.h"

#include "health/healthkinds.h"

#include <QCoreApplication>

// Reports a row whose StdMode is not an integer found in the catalogue, with one kind for both
// empty and unknown values.
StdModeCheck::StdModeCheck(
    const QString &table, const Field &field, int index, const StdModeCatalogue &catalogue)
    : m_table(table)
    , m_field(field)
    , m_index(index)
    , m_catalogue(catalogue)
{
}

void StdModeCheck::check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out)
{
    const QString text = valueText(row.at(m_index), m_field.type);
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    // The parse result is tested first because toInt yields 0 on failure, and 0 could otherwise be
    // looked up as if the row held it.
    if (ok && m_catalogue.find(number))
        return;
    const QString message = text.isEmpty()
        ? QCoreApplication::translate("StdModeCheck", "StdMode 为空，物品没有分类")
        : QCoreApplication::translate("StdModeCheck", "物品分类表中没有 StdMode %1").arg(text);
    // The finding carries the text as read, not the trimmed form that was parsed.
    out.append({QString::fromUtf16(HealthKinds::unknownStdMode), m_table, position, m_field.name,
        text, message});
}
