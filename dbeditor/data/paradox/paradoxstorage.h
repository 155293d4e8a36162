// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "data/paradox/paradoxdocument.h"
#include "data/paradox/paradoxfilelock.h"
#include "data/paradox/paradoxrecordlist.h"
#include "data/paradox/paradoxstructure.h"
#include "data/tablestorage.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// A Paradox table file as TableStorage: rows read through pxlib after a structure check,
/// updates written in place, inserts and deletes by rewriting the whole file.
///
/// The raw bytes of every record stay in memory, so a rewrite keeps every byte of an untouched
/// record (and of untouched fields of an edited one). A rewrite goes to a new file in the same
/// folder that then replaces the table, so the table is never half written; it keeps the header
/// as it was (code page, sort order, table name, fields) but for counts and block links.
///
/// Every write holds an operating-system lock on the file (ParadoxFileLock) from its check to
/// its end, and every read a shared one. Under the lock the file must still be the very file that
/// was read (not one renamed over it) with the size, header and records as read, so a change made
/// by another program is refused (Conflict) instead of overwritten, and a program that holds the
/// lock makes a write wait briefly and then refuses it (Locked). An update or delete also
/// checks that the caller's row is the stored row at its position, so a caller whose rows no
/// longer match ours is refused (Conflict) instead of writing over another row.
///
/// Fields kept as Blob (memo, BCD, time, bytes, ...) read as null and keep their bytes on every
/// write; a new row has them blank. Autoincrement fields are never written from a value: an
/// insert takes the header's last value plus one (as the BDE does) and puts it in the row; an
/// update that changes one is refused.
/// Keyed and write-protected tables are read only, since their .PX index is not maintained; so
/// is a file without write permission, which says so instead of failing as if it were locked.
class ParadoxStorage final : public TableStorage
{
public:
    /// Checks and reads the table at `path`; throws ToolkitError (Missing, Locked, Damaged,
    /// Unsupported).
    explicit ParadoxStorage(const QString &path);
    ~ParadoxStorage() override;
    Q_DISABLE_COPY_MOVE(ParadoxStorage)

    QString tableName() const override;
    QList<Field> fields() const override;
    /// Reads the file again (after writing buffered changes), but for the first read after
    /// opening, which the opening read serves.
    void readRows(const RowReceiver &receive, const FilterExpression *narrowing = nullptr) override;

    void updateRow(qsizetype pos, const Row &before, const Row &after) override;
    using TableStorage::insertRow;
    /// The row takes its place in the file's order by position; no key moves.
    qint64 insertRow(qsizetype pos, Row &row, const Neighbours &neighbours) override;
    void deleteRow(qsizetype pos, const Row &row) override;
    /// Checks every row against the stored one, then empties the table in memory: one rewrite
    /// at the end of the group (or at once outside one).
    void deleteAllRows(qsizetype count, const RowAt &rowAt) override;

    /// Inside a group, inserts, deletes and updates change memory only; the outermost endBulk
    /// rewrites the file once. When that rewrite fails, the group's changes are dropped.
    void beginBulk() override;
    void endBulk() override;
    /// Drops the group's changes from memory; the file was not touched.
    void cancelBulk() override;
    GroupOutcome lastGroupOutcome() const override { return m_groupOutcome; }
    void flush() override;
    bool isReadOnly() const override;
    QString readOnlyReason() const override;

private:
    struct Snapshot
    {
        ParadoxRecordList records;
        qint64 autoIncrement = 0;
    };

    void load();
    void checkWritable() const;
    void checkPosition(qsizetype pos, qsizetype end) const;
    void checkWidth(const Row &row) const;
    QByteArray merged(const QByteArray &stored, const QList<QVariant> &values) const;
    void checkIsStored(qsizetype pos, const Row &row) const;
    /// The outcome of a dropped group: its start, unless a flush inside it wrote part of it.
    GroupOutcome dropped() const;
    ToolkitError changedElsewhere() const;
    void checkUnchanged(const ParadoxFileLock &lock, const ParadoxRecordList *onDisk) const;
    void writeInPlace(qsizetype pos, const QByteArray &bytes);
    void rewrite();

    QString m_path;
    ParadoxStructure m_structure;
    ParadoxDocument m_codec;
    ParadoxRecordList m_records;
    qint64 m_autoIncrement = 0;
    qint64 m_fileSize = 0;
    ParadoxFileLock::Identity m_identity; ///< the file as read or last rewritten by us
    bool m_fresh = false;
    /// The file itself is write-protected (no write permission, the read-only attribute).
    bool m_fileWriteProtected = false;
    int m_bulkDepth = 0;
    bool m_pending = false;
    std::optional<Snapshot> m_snapshot;
    /// A flush inside the running group wrote part of it: a drop then goes back to the flush.
    bool m_flushedInGroup = false;
    GroupOutcome m_groupOutcome = GroupOutcome::Kept;
};
