// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/rowcopier.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// Converts rows from one field layout to another by field name. The constructor looks up the
// source position of each target field once, and `convert` applies that map to a row, turning each
// value into text by its source type and then into the target field's type. A value that does not
// convert raises an error with the table, row and field.
QString tr(const char *text)
{
    return QCoreApplication::translate("RowCopier", text);
}
} // namespace

RowCopier::RowCopier(QString table, const QList<Field> &source, const QList<Field> &target)
    : m_table(std::move(table))
    , m_source(source)
    , m_target(target)
{
    m_from.reserve(target.size());
    for (const Field &field : target) {
        const auto found = std::find_if(source.cbegin(), source.cend(), [&field](const Field &f) {
            return f.name.compare(field.name, Qt::CaseInsensitive) == 0;
        });
        // -1 marks a target field without a source; `convert` skips it and `sharedFields` does not
        // count it.
        m_from.append(found == source.cend() ? -1 : int(found - source.cbegin()));
    }
}

Row RowCopier::convert(const Row &row, qsizetype number) const
{
    Row out;
    out.values.resize(m_target.size());
    for (qsizetype i = 0; i < m_target.size(); ++i) {
        const int from = m_from.at(i);
        // The value stays as default-constructed, also when the row is shorter than its layout.
        if (from < 0 || from >= row.values.size())
            continue;
        const QString text = valueText(row.values.at(from), m_source.at(from).type);
        try {
            out.values[i] = valueFromText(m_target.at(i), text);
        } catch (const ToolkitError &error) {
            // Rethrown with the position added, since the inner error knows only the field and
            // text it was given.
            throw ToolkitError(tr("数据表 %1 第 %2 行的字段 %3 不能保存：%4")
                                   .arg(m_table)
                                   .arg(number)
                                   .arg(m_target.at(i).name, error.message()),
                ToolkitError::Kind::InvalidValue);
        }
    }
    return out;
}

ToolkitError RowCopier::rowError(qsizetype number, const QString &detail) const
{
    return ToolkitError(tr("数据表 %1 第 %2 行不能保存：%3").arg(m_table).arg(number).arg(detail),
        ToolkitError::Kind::InvalidValue);
}

int RowCopier::sharedFields() const
{
    return int(std::count_if(m_from.cbegin(), m_from.cend(), [](int from) { return from >= 0; }));
}
