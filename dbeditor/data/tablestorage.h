// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "data/filterexpression.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// One table in one storage form: what a dataset reads at open and writes on every change.
///
/// Positions are 0-based indices in the table's file order, the order a read delivers. Every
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
    /// Receives the rows of a read one by one: the values in field order, valid during the call
    /// only, and the storage's key of the row.
    using RowReceiver = std::function<void(const QList<QVariant> &values, qint64 key)>;

    /// Reads every row in file order into `receive`, without keeping them. With `narrowing` the
    /// storage may leave out rows that the filter rejects, never one it accepts: the caller still
    /// applies the filter to what arrives. An exception from `receive` ends the read.
    virtual void readRows(const RowReceiver &receive, const FilterExpression *narrowing = nullptr)
        = 0;

    /// Every row, in file order.
    QList<Row> readAll()
    {
        QList<Row> rows;
        readRows([&rows](const QList<QVariant> &values, qint64 key) {
            rows.append(Row {values, key});
        });
        return rows;
    }

    /// Replaces the row at `pos`; `before` is the row as read. Must write `after` exactly, and
    /// only over the stored row that `before` is: never over another row that took its place.
    virtual void updateRow(qsizetype pos, const Row &before, const Row &after) = 0;

    /// The keys of the rows on either side of a new row, as the caller holds them; a side is
    /// absent at an end of the table.
    struct Neighbours
    {
        std::optional<qint64> previous; ///< the row at pos - 1
        std::optional<qint64> next; ///< the row at pos
    };
    /// Inserts `row` so that it stands at `pos` (`pos` == row count appends). May set the row's
    /// key. A storage whose file order is the order of its keys (SQLite's rowid) puts the row
    /// between `neighbours`, making room where there is none by moving the keys of the rows from
    /// `next` on: it returns how much they grew, which the caller adds to the keys it holds of
    /// the rows after the new one (0: no key moved).
    virtual qint64 insertRow(qsizetype pos, Row &row, const Neighbours &neighbours) = 0;
    /// As above for a caller that holds no keys: an SQLite table then appends the row.
    qint64 insertRow(qsizetype pos, Row &row) { return insertRow(pos, row, Neighbours {}); }
    /// Deletes the row at `pos`; `row` is the row as read, and the stored row must be it.
    virtual void deleteRow(qsizetype pos, const Row &row) = 0;

    /// The row at a position, as the caller holds it.
    using RowAt = std::function<Row(qsizetype pos)>;
    /// Deletes every row: `count` rows that `rowAt` gives in file order, and the stored table
    /// must hold exactly them. Storages that can check them all at once and write once override
    /// it; the default deletes them one by one from the last, so that no row moves.
    virtual void deleteAllRows(qsizetype count, const RowAt &rowAt)
    {
        for (qsizetype pos = count - 1; pos >= 0; --pos)
            deleteRow(pos, rowAt(pos));
    }

    /// Starts a group of changes that the storage may write together (one transaction, one file
    /// rewrite); the group is on disk when `endBulk` returns. Nested calls count.
    virtual void beginBulk() { }
    virtual void endBulk() { }
    /// Leaves a group, dropping every change it made, so the table is as it was at the outermost
    /// `beginBulk` (or at a `flush` inside the group); an inner call also cancels the outer
    /// group. Does nothing outside a group.
    /// Storages that write nothing (read only) keep the default, which only leaves the group.
    virtual void cancelBulk() { endBulk(); }
    /// What the table holds after a group in which a write or the end failed, or that was
    /// cancelled: asked right after the endBulk or cancelBulk that ended or dropped it.
    enum class GroupOutcome {
        Kept, ///< every change of the group that did not throw
        Dropped, ///< what it held at the outermost beginBulk: nothing of the group
        Unknown, ///< the storage cannot tell; only reading the table again shows it
    };
    virtual GroupOutcome lastGroupOutcome() const { return GroupOutcome::Unknown; }
    /// Writes buffered changes to disk (nothing to do where every change is written at once).
    virtual void flush() { }
    /// True when the storage refuses every write.
    virtual bool isReadOnly() const { return false; }
    /// Why the storage refuses every write, in words for the user; empty while it writes.
    virtual QString readOnlyReason() const { return {}; }
};
