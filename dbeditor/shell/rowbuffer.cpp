// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/rowbuffer.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"

namespace {

// Copies a dataset row with its field types and later converts it for another table or for plain
// text. Conversion goes through text: valueText uses the source field's type, valueFromText the
// target's. Fields are matched by position, not by name. Null is an invalid QVariant throughout.
bool holdsText(FieldType type)
{
    return type == FieldType::Alpha || type == FieldType::Text;
}

} // namespace

RowBuffer RowBuffer::ofCurrentRow(const Dataset &dataset)
{
    RowBuffer buffer;
    // With no row the buffer keeps no fields either, which is what isEmpty tests.
    if (dataset.recordCount() == 0)
        return buffer;
    buffer.m_fields = dataset.fields();
    buffer.m_values.reserve(buffer.m_fields.size());
    for (int field = 0; field < dataset.fieldCount(); ++field)
        buffer.m_values.append(dataset.value(field));
    return buffer;
}

QList<QVariant> RowBuffer::valuesFor(const QList<Field> &target, const QString &tableName) const
{
    // Surplus values matter only when not null: five values fit three fields if the last two are
    // null.
    for (qsizetype i = target.size(); i < m_values.size(); ++i) {
        if (m_values[i].isValid())
            throw ToolkitError(tr("粘贴的行有 %1 个值，表 %2 只有 %3 个字段")
                                   .arg(m_values.size())
                                   .arg(tableName)
                                   .arg(target.size()),
                ToolkitError::Kind::InvalidValue);
    }
    // Starts as all null, so skipped nulls and target fields beyond the copied ones need no
    // further step.
    QList<QVariant> values(target.size());
    for (qsizetype i = 0; i < target.size() && i < m_values.size(); ++i) {
        const QVariant &value = m_values[i];
        if (!value.isValid())
            continue;
        const QString text = valueText(value, m_fields[i].type);
        // valueFromText reads empty text as null; a copied empty text stays empty text.
        if (text.isEmpty() && holdsText(target[i].type))
            values[i] = QString();
        else
            values[i] = valueFromText(target[i], text);
    }
    return values;
}

QString RowBuffer::text(const QList<int> &fieldOrder) const
{
    QString line;
    for (int field : fieldOrder) {
        if (field >= 0 && field < m_values.size())
            line += valueText(m_values[field], m_fields[field].type);
        // Added even for an index out of range, so later columns keep their place: order {1, -1,
        // 0} over values A, B gives "B,,A,".
        line += u',';
    }
    return line;
}
