// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../data/memorystorage.h"
#include "data/dataset.h"

#include <memory>

/// A monster-like table in memory for widget tests: `rows` rows named 怪物1, 怪物2, ...
struct TestTable
{
    // Also held by the storage inside the dataset, so a test can read rows and the write log, or
    // make writes fail, while the dataset is in use.
    std::shared_ptr<MemoryStorage::Shared> shared = std::make_shared<MemoryStorage::Shared>();
    std::unique_ptr<Dataset> dataset;

    static QList<Field> fields(int extra)
    {
        // Columns 0 to 3 are fixed, and tests address them by these numbers; extra Short columns
        // start at 4.
        QList<Field> list = {{QStringLiteral("Idx"), FieldType::Long, 0, false},
            {QStringLiteral("Name"), FieldType::Alpha, 14, false},
            {QStringLiteral("HP"), FieldType::Long, 0, false},
            {QStringLiteral("Speed"), FieldType::Number, 0, false}};
        for (int i = 0; i < extra; ++i)
            list.append({QStringLiteral("Extra%1").arg(i + 1), FieldType::Short, 0, false});
        return list;
    }

    explicit TestTable(int rows, int extraFields = 0, bool readOnly = false)
    {
        const QList<Field> list = fields(extraFields);
        for (int i = 0; i < rows; ++i) {
            // Row index 1, for example, holds 2, 怪物2, 200 and 1.5.
            QList<QVariant> values
                = {qint64(i + 1), QStringLiteral("怪物%1").arg(i + 1), qint64(100 * (i + 1)), 1.5};
            // The value is the extra column's own index, the same in all rows: Extra1 holds 0,
            // Extra2 holds 1.
            for (int e = 0; e < extraFields; ++e)
                values << qint64(e);
            shared->rows.append(Row {values, 0});
        }
        shared->readOnly = readOnly;
        dataset = std::make_unique<Dataset>(std::make_unique<MemoryStorage>(list, shared));
    }
};
