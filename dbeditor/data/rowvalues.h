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
        return m_list ? m_list->value(field) : PackedRow::value(m_packed, field);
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

private:
    const QList<QVariant> *m_list = nullptr;
    QByteArrayView m_packed;
};
