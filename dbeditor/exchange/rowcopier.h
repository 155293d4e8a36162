// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "data/field.h"

#include <QList>
#include <QString>

/// Turns rows of one table layout into rows of another: each target field takes the value of the
/// source field of the same name (without regard to case) through its text, as the editor shows
/// it; target fields the source lacks stay empty and source fields the target lacks are dropped.
/// Text longer than a target Alpha field is cut to its width.
class RowCopier final
{
public:
    RowCopier(QString table, const QList<Field> &source, const QList<Field> &target);

    /// The target row for `row`, the `number`th row of the source (from 1). Throws ToolkitError
    /// (InvalidValue) naming the table, the row and the field when a value does not fit.
    Row convert(const Row &row, qsizetype number) const;

    /// An error about row `number` that names the table, for failures while storing it.
    ToolkitError rowError(qsizetype number, const QString &detail) const;

    /// The number of target fields that a source field fills.
    int sharedFields() const;

private:
    QString m_table;
    QList<Field> m_source;
    QList<Field> m_target;
    QList<int> m_from; ///< per target field, the source field it comes from, or -1
};
