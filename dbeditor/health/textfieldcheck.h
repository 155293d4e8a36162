// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "health/rowcheck.h"

#include <QString>

/// The text fields of a table: text longer than its field holds (GBK bytes for a Paradox Alpha
/// field, characters for a sized SQL text column; a column without a size is not measured) and
/// text with a character that GBK cannot show, which the server, reading GBK, would get wrong.
class TextFieldCheck final : public RowCheck
{
public:
    TextFieldCheck(const QString &table, const QList<Field> &fields, bool tooLong, bool notGbk);

    QList<int> fields() const override { return m_textFields; }
    void check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out) override;

private:
    QString m_table;
    QList<Field> m_fields;
    QList<int> m_textFields;
    bool m_tooLong;
    bool m_notGbk;
};
