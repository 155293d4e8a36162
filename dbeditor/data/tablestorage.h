// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"

#include <QList>
#include <QString>

/// One table in one storage form: what a dataset reads at open and writes on every change.
///
/// Positions are 0-based indices in the table's file order, the order `readAll` returned. Every
/// call either completes on disk before it returns or throws ToolkitError and leaves the stored
/// table as it was. All calls come from one thread.
class TableStorage
{
public:
    virtual ~TableStorage() = default;

    /// The table's name ("StdItems").
    virtual QString tableName() const = 0;
    /// The fields, in stored order.
    virtual QList<Field> fields() const = 0;
    /// Every row, in file order.
    virtual QList<Row> readAll() = 0;

    /// Replaces the row at `pos`; `before` is the row as read. Must write `after` exactly.
    virtual void updateRow(qsizetype pos, const Row &before, const Row &after) = 0;
    /// Inserts `row` so that it stands at `pos` (`pos` == row count appends). May set the row's key.
    virtual void insertRow(qsizetype pos, Row &row) = 0;
    /// Deletes the row at `pos`; `row` is the row as read.
    virtual void deleteRow(qsizetype pos, const Row &row) = 0;

    /// Starts a group of changes that the storage may write together (one transaction, one file
    /// rewrite); the group is on disk when `endBulk` returns. Nested calls count.
    virtual void beginBulk() { }
    virtual void endBulk() { }
    /// Leaves a group, dropping every change it made, so the table is as it was at the outermost
    /// `beginBulk` (or at a `flush` inside the group); an inner call also cancels the outer
    /// group. Does nothing outside a group.
    /// Storages that write nothing (read only) keep the default, which only leaves the group.
    virtual void cancelBulk() { endBulk(); }
    /// Writes buffered changes to disk (nothing to do where every change is written at once).
    virtual void flush() { }
    /// True when the storage refuses every write.
    virtual bool isReadOnly() const { return false; }
};
