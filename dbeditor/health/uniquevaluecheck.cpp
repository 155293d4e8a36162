// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/uniquevaluecheck.h"

#include <QCoreApplication>

// Finds repeated values in one pass by remembering, for each key, the first row that held it and
// that row's label. The key is the value, joined with the scope text when there is one. An unused
// column is -1: fields leaves it out and textOf turns it into empty text, so check needs no
// special case for it.
UniqueValueCheck::UniqueValueCheck(
    const QString &kind, const QString &table, const QList<Field> &fields, Columns columns)
    : m_kind(kind)
    , m_table(table)
    , m_fields(fields)
    , m_columns(columns)
{
}

QList<int> UniqueValueCheck::fields() const
{
    QList<int> fields {m_columns.value};
    for (int field : {m_columns.label, m_columns.scope}) {
        if (field >= 0)
            fields << field;
    }
    return fields;
}

QString UniqueValueCheck::textOf(const QList<QVariant> &row, int field) const
{
    return field >= 0 ? valueText(row.at(field), m_fields[field].type) : QString();
}

void UniqueValueCheck::check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out)
{
    const QString text = textOf(row, m_columns.value);
    if (text.isEmpty())
        return;
    // Rows with an empty scope use the value alone as key, so they are compared only with one
    // another.
    const QString scope = textOf(row, m_columns.scope);
    // No text holds U+0000, so value and scope cannot run together into another pair's key.
    const QString key = scope.isEmpty() ? text : text + QChar(0) + scope;
    const auto found = m_first.constFind(key);
    if (found == m_first.cend()) {
        // Inserted once and not replaced: the same value in rows 2, 5 and 9 gives findings at 5
        // and 9, both naming row 2.
        m_first.insert(key, {position, textOf(row, m_columns.label)});
        return;
    }
    const QString &name = m_fields[m_columns.value].name;
    // The two-string form of arg fills both places in one pass, so a percent sign and digit inside
    // the field name are not taken for a placeholder.
    QString message = found->label.isEmpty()
        ? QCoreApplication::translate("UniqueValueCheck", "与第 %1 行的 %2 相同")
              .arg(found->position)
              .arg(name)
        : QCoreApplication::translate("UniqueValueCheck", "与第 %1 行（%3）的 %2 相同")
              .arg(found->position)
              .arg(name, found->label);
    if (!scope.isEmpty())
        message += QCoreApplication::translate("UniqueValueCheck", "，%1 同为“%2”")
                       .arg(m_fields[m_columns.scope].name, scope);
    message += QCoreApplication::translate("UniqueValueCheck", "，服务端只会用其中一行");
    out.append({m_kind, m_table, position, name, text, message});
}
