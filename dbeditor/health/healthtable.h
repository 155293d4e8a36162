// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "data/tablestorage.h"

#include <QList>
#include <QString>

#include <functional>

class Dataset;

/// A table as the health check reads it: its fields and its rows in file order, from a
/// storage read row by row (the command line) or from an open dataset (the editor).
struct HealthTable
{
    QString name;
    QList<Field> fields;
    /// The number of rows when known beforehand (for progress), else -1.
    qint64 rowCount = -1;
    /// Reads every row in file order into `receive`. Only the fields in `wanted` need values;
    /// the others may come as null.
    std::function<void(const QList<int> &wanted, const TableStorage::RowReceiver &receive)> read;

    /// Reads `storage`, which must outlive the table, as it streams its rows: nothing is kept.
    static HealthTable fromStorage(TableStorage &storage);
    /// Reads the stored rows of `dataset` (an open edit shows in its row), which must outlive
    /// the table.
    static HealthTable fromDataset(const Dataset &dataset);
};

/// The index of the field named `name` without regard to case, or -1.
int healthFieldIndex(const QList<Field> &fields, const QString &name);
