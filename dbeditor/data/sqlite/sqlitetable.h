// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/sqlite/sqlitefile.h"
#include "data/tablestorage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>

/// One table of an SQLite file, read whole and written row by row.
///
/// Rows are read in rowid order and keep their rowid as `Row::key`. The read is the table's
/// damage check: it refuses a table whose rowids do not strictly increase, the one sign of a
/// damaged page chain that SQLite itself reads on without an error, and SQLite reports the rest
/// as it loads each page and record; a read narrowed by a filter still walks every rowid and
/// every record header.
///
/// Updates and deletes address one row (`WHERE rowid=?`), so identical duplicates stay apart,
/// and only while it still holds every value that was read (`AND "c" IS ?...`): a row that
/// another program changed or deleted meanwhile is refused (ToolkitError, Conflict), never
/// overwritten. Inside a bulk group, where nobody else can commit, that guard is needed only
/// once another connection has committed since the table was read (SQLite's data version
/// tells), this connection wrote the table other than through this object, or the file has a
/// trigger; until then the rowid alone addresses the row, and emptying the table is one
/// statement. In a table with an INTEGER PRIMARY KEY, which is the rowid itself, the row's
/// current key value addresses it, so an edited key still finds its row.
///
/// Values keep the storage class they are stored in (text in an INTEGER column stays text) and
/// are written as bound parameters, only the changed cells of a row, through statements
/// prepared once per shape; text is UTF-8 on disk, and stored text that is not UTF-8 is read as
/// GBK.
///
/// SQLite keeps rows in rowid order, so a row inserted between two others takes a rowid between
/// theirs: a free one, or else one made free by adding the same amount to the rowid of every row
/// after it (inside one transaction), with room for the rows inserted there next. An INTEGER
/// PRIMARY KEY is never renumbered: a new row without a number takes a free one between its
/// neighbours if there is one, and otherwise stands where its number puts it. A table WITHOUT
/// ROWID has no such address, so it is read (after SQLite's check of its pages) but every write
/// to it is refused (ToolkitError, Unsupported).
class SqliteTable final : public TableStorage
{
public:
    /// Opens table `name` (its name as stored) of `file` and reads its field list.
    SqliteTable(std::shared_ptr<SqliteFile> file, QString name);
    ~SqliteTable() override;
    Q_DISABLE_COPY_MOVE(SqliteTable)

    QString tableName() const override;
    QList<Field> fields() const override;
    /// Reads in rowid order; a narrowing filter becomes the statement's WHERE condition.
    void readRows(const RowReceiver &receive, const FilterExpression *narrowing = nullptr) override;

    void updateRow(qsizetype pos, const Row &before, const Row &after) override;
    using TableStorage::insertRow;
    qint64 insertRow(qsizetype pos, Row &row, const Neighbours &neighbours) override;
    void deleteRow(qsizetype pos, const Row &row) override;
    /// One DELETE of the whole table, after one check that it holds the rows given.
    void deleteAllRows(qsizetype count, const RowAt &rowAt) override;

    void beginBulk() override;
    void endBulk() override;
    void cancelBulk() override;
    GroupOutcome lastGroupOutcome() const override;
    bool isReadOnly() const override;
    QString readOnlyReason() const override;

private:
    QString selectAll() const;
    void readFields();
    void readUnaddressed(const RowReceiver &receive);
    void checkWritable(const Row &row) const;
    qint64 addressOf(const Row &row) const;
    /// True when the table holds the rows of the last whole read and this object's writes since,
    /// and nothing else: known inside a bulk group only.
    bool holdsOnlyKnownRows();
    /// Notes a write of this object; `known` what holdsOnlyKnownRows said before it.
    void wrote(bool known);
    /// Runs `work` in the bulk transaction: the running group's, or one of its own.
    template<typename Work>
    void inTransaction(Work &&work);
    /// The guard of a row: which columns compare both as UTF-8 and as GBK text.
    bool twoFormGuard(int column, const QVariant &value) const;
    QString guardedRow(const Row &row, int firstParameter) const;
    void bindGuards(sqlite3_stmt *statement, int firstParameter, const Row &row);
    void checkAllStored(qsizetype count, const RowAt &rowAt);
    bool isTaken(qint64 rowid);
    /// Adds `by` to the rowid of every row from `from` on.
    void moveRowidsUp(qint64 from, qint64 by);
    void insertValues(Row &row, std::optional<qint64> rowid);
    /// The statement of shape `shape`, made by `sql` the first time.
    template<typename MakeSql>
    sqlite3_stmt *statement(const QByteArray &shape, MakeSql &&sql);
    void bind(sqlite3_stmt *statement, int index, const QVariant &value);
    /// Runs a write; `action` words it for the error message.
    void run(sqlite3_stmt *statement, const QString &action);
    void expectOneChange();

    std::shared_ptr<SqliteFile> m_file;
    QString m_name;
    QString m_quotedName;
    QString m_lowerName; ///< the name as the file's change marks know it
    QList<Field> m_fields;
    QStringList m_quotedFields;
    QList<bool> m_textColumns; ///< columns declared as text, whose stored text may be GBK
    QString m_rowid; ///< the name that reaches the rowid; empty for a table WITHOUT ROWID
    int m_rowidAlias = -1; ///< the INTEGER PRIMARY KEY column, which holds the rowid itself
    /// A trigger in the file may change the table when this object writes it (or another).
    bool m_triggers = false;
    /// The change mark of the last whole read, kept up with this object's writes while nothing
    /// else changed the table.
    std::optional<SqliteFile::ChangeMark> m_known;
    /// The rowid of the row this object inserted last, to tell a run of inserts.
    std::optional<qint64> m_lastInserted;
    std::map<QByteArray, SqliteFile::Statement> m_statements;
    QByteArray m_shape; ///< the shape of the statement being looked up, reused
};
