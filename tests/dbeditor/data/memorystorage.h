// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "data/tablestorage.h"

/// A table kept in memory that records what was written to it, for dataset tests.
class MemoryStorage final : public TableStorage
{
public:
    // Held through a shared pointer, so a test that keeps its own copy of the pointer can set the
    // flags and read the log while the dataset under test owns the storage.
    struct Shared
    {
        QList<Row> rows;
        QStringList log;
        bool failWrites = false;
        bool failReads = false; ///< reads refused as by another program's lock
        bool readOnly = false;
        // Nesting depth of the open groups; check() counts a write as grouped while it is above 0.
        int bulkDepth = 0;
        int bulkGroups = 0; ///< outermost groups begun
        int writesInGroups = 0; ///< writes made inside a group
    };

    MemoryStorage(QList<Field> fields, std::shared_ptr<Shared> shared)
        : m_fields(std::move(fields))
        , m_shared(std::move(shared))
    {
    }

    QString tableName() const override { return QStringLiteral("Memory"); }
    QList<Field> fields() const override { return m_fields; }
    void readRows(const RowReceiver &receive, const FilterExpression * = nullptr) override
    {
        if (m_shared->failReads)
            throw ToolkitError(QStringLiteral("table locked"), ToolkitError::Kind::Locked);
        // The filter is ignored: the stored rows are handed over in order, whatever the caller
        // asked for.
        for (const Row &row : std::as_const(m_shared->rows))
            receive(row.values, row.key);
    }
    void updateRow(qsizetype pos, const Row &before, const Row &after) override
    {
        // The flags are tested before the row, so a stale row on a read-only table is refused as
        // ReadOnly and not as Conflict.
        check();
        checkIsStored(pos, before);
        m_shared->rows[pos] = after;
        m_shared->log << QStringLiteral("update %1").arg(pos);
    }
    using TableStorage::insertRow;
    qint64 insertRow(qsizetype pos, Row &row, const Neighbours &) override
    {
        // No stored row is compared for an insert; `pos` must lie from 0 to the number of rows.
        check();
        m_shared->rows.insert(pos, row);
        m_shared->log << QStringLiteral("insert %1").arg(pos);
        return 0;
    }
    void deleteRow(qsizetype pos, const Row &row) override
    {
        check();
        checkIsStored(pos, row);
        m_shared->rows.removeAt(pos);
        m_shared->log << QStringLiteral("delete %1").arg(pos);
    }
    void beginBulk() override
    {
        // The old depth is tested, so begin, begin, end, end counts as one group.
        if (m_shared->bulkDepth++ == 0)
            ++m_shared->bulkGroups;
    }
    // Writes change the rows at once, so ending a group has nothing left to store.
    void endBulk() override { --m_shared->bulkDepth; }
    bool isReadOnly() const override { return m_shared->readOnly; }

private:
    /// As every storage does: the caller's row must be the stored one.
    void checkIsStored(qsizetype pos, const Row &row) const
    {
        // The range is tested first, which keeps the index valid. Keys are not compared, just the
        // values.
        if (pos < 0 || pos >= m_shared->rows.size() || m_shared->rows[pos].values != row.values)
            throw ToolkitError(QStringLiteral("not the stored row"), ToolkitError::Kind::Conflict);
    }
    void check()
    {
        if (m_shared->readOnly)
            throw ToolkitError(QStringLiteral("read only"), ToolkitError::Kind::ReadOnly);
        if (m_shared->failWrites)
            throw ToolkitError(QStringLiteral("disk full"));
        if (m_shared->bulkDepth > 0)
            ++m_shared->writesInGroups;
    }

    QList<Field> m_fields;
    std::shared_ptr<Shared> m_shared;
};
