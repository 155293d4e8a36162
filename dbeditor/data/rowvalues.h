// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/packedrow.h"

#include <QByteArrayView>
#include <QList>
#include <QVariant>

/// Read access to the values of one row by field index, over a list of values or a packed row
/// (PackedRow), so a filter runs on either without unpacking whole rows. It refers to the values
/// and must not outlive them.
class RowValues final
{
public:
    /// Over a list of values (an edit buffer, a row being read, a test's row).
    RowValues(const QList<QVariant> &values)
        : m_list(&values)
    {
    }
    /// Over a packed row.
    explicit RowValues(QByteArrayView packed)
        : m_packed(packed)
    {
    }

    /// The value of field `field`; null when the row has no such field.
    QVariant value(int field) const
    {
        if (m_list)
            return m_list->value(field);
        // A filter asks for a few fields, mostly in order: go on from the last one asked for.
        if (field < m_nextField) {
            m_nextField = 0;
            m_nextOffset = 0;
        }
        PackedRow::Reader reader(m_packed, m_nextOffset);
        for (; m_nextField < field && !reader.atEnd(); ++m_nextField)
            reader.skip();
        if (reader.atEnd())
            return {};
        m_nextOffset = reader.offset();
        return reader.next();
    }

    /// Calls `visit(field, value)` for the values in field order until it returns false;
    /// cheaper than value() field by field on a packed row.
    template<typename Visit>
    void forEach(Visit &&visit) const
    {
        if (m_list) {
            for (qsizetype i = 0; i < m_list->size(); ++i)
                if (!visit(int(i), m_list->at(i)))
                    return;
            return;
        }
        int field = 0;
        for (PackedRow::Reader reader(m_packed); !reader.atEnd(); ++field) {
            if (!visit(field, reader.next()))
                return;
        }
    }

    /// As forEach, but a value for which `wanted(field, isNumber)` is false is passed over
    /// without being made (a search that cannot match numbers skips them cheaply).
    template<typename Visit, typename Wanted>
    void forEach(Visit &&visit, Wanted &&wanted) const
    {
        if (m_list) {
            for (qsizetype i = 0; i < m_list->size(); ++i) {
                const QVariant &value = m_list->at(i);
                const int type = value.typeId();
                const bool isNumber = type == QMetaType::LongLong || type == QMetaType::Double
                    || type == QMetaType::Int || type == QMetaType::Bool
                    || type == QMetaType::QDate;
                if (wanted(int(i), isNumber) && !visit(int(i), value))
                    return;
            }
            return;
        }
        int field = 0;
        for (PackedRow::Reader reader(m_packed); !reader.atEnd(); ++field) {
            if (!wanted(field, reader.nextIsNumber()))
                reader.skip();
            else if (!visit(field, reader.next()))
                return;
        }
    }

private:
    const QList<QVariant> *m_list = nullptr;
    QByteArrayView m_packed;
    mutable int m_nextField = 0; ///< the field whose value starts at m_nextOffset
    mutable qsizetype m_nextOffset = 0;
};
