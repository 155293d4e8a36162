// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "health/rowcheck.h"

#include <QHash>
#include <QString>

/// A field whose value must not repeat (a name, a skill's MagID): every row after the first
/// that holds a value is reported, naming that first row. Values compare exactly, as the server
/// compares them; empty values are not compared.
class UniqueValueCheck final : public RowCheck
{
public:
    /// The columns besides the value: `label`, when not -1, is a field whose text of the first
    /// row the message names; `scope`, when not -1, a field whose text the value need only be
    /// unique within.
    struct Columns
    {
        int value = -1;
        int label = -1;
        int scope = -1;
    };

    UniqueValueCheck(
        const QString &kind, const QString &table, const QList<Field> &fields, Columns columns);

    QList<int> fields() const override;
    void check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out) override;

private:
    struct First
    {
        qint64 position = 0;
        QString label;
    };

    QString textOf(const QList<QVariant> &row, int field) const;

    QString m_kind;
    QString m_table;
    QList<Field> m_fields;
    Columns m_columns;
    QHash<QString, First> m_first;
};
