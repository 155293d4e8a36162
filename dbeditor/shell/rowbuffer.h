// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"

#include <QCoreApplication>
#include <QList>
#include <QVariant>

class Dataset;

/// One copied row: its values with their types, in field order, and the fields they came from.
/// Unlike a comma-joined text, it keeps commas, leading blanks and null against empty text, and
/// it does not depend on the order the grid shows the columns in.
class RowBuffer final
{
    Q_DECLARE_TR_FUNCTIONS(RowBuffer)
public:
    RowBuffer() = default;
    /// The current row of `dataset` (its edit buffer while it is being edited).
    static RowBuffer ofCurrentRow(const Dataset &dataset);

    bool isEmpty() const { return m_fields.isEmpty(); }
    const QList<Field> &fields() const { return m_fields; }
    const QList<QVariant> &values() const { return m_values; }

    /// The values converted for a table with `target` fields, by position: each value through
    /// its text into the target's type, empty text staying empty text and null null, fields
    /// beyond the copied ones blank. Throws ToolkitError (InvalidValue) naming the first field
    /// whose value does not fit, or when there are more values than fields.
    QList<QVariant> valuesFor(const QList<Field> &target, const QString &tableName) const;

    /// The row as the text buffer other programs get: each value's text in `fieldOrder` (the
    /// grid's column order), each followed by ",".
    QString text(const QList<int> &fieldOrder) const;

private:
    QList<Field> m_fields;
    QList<QVariant> m_values;
};
