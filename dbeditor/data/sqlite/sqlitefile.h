// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "data/databasefile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

/// An SQLite file opened through the C API with normal locking and a short busy timeout, after a
/// check of its schema. The pages of a table are checked as the table is read (SqliteTable), so
/// opening costs in proportion to the tables read, not to the whole file.
///
/// The tables opened from it share its connection and keep it alive. A bulk group is one
/// transaction on that connection, whichever table starts it; a failed write inside the group
/// rolls the whole group back, and the group's later writes are refused until it ends, so the
/// file never holds half a group. The group's changed pages stay in memory until the commit
/// (no cache spill), so other programs can read the file until the commit itself. All calls
/// come from one thread.
class SqliteFile final : public DatabaseFile, public std::enable_shared_from_this<SqliteFile>
{
public:
    /// Opens and checks `path` (see openSqliteFile). Throws ToolkitError (Missing, Damaged,
    /// Locked).
    static std::shared_ptr<SqliteFile> open(const QString &path, bool create);
    ~SqliteFile() override;
    Q_DISABLE_COPY_MOVE(SqliteFile)

    QStringList tableNames() const override;
    std::unique_ptr<TableStorage> openTable(const QString &name) override;
    void execute(const QString &statement) override;

    /// The file's path as given at open.
    const QString &path() const { return m_path; }
    /// The connection, for the tables of this file.
    sqlite3 *handle() const { return m_db; }
    /// True when SQLite could only open the file for reading (write-protected file).
    bool isReadOnly() const;

    /// Starts the bulk transaction (BEGIN IMMEDIATE), or joins the one already running.
    void beginBulk();
    /// Leaves the bulk transaction; the outermost call commits it.
    void endBulk();
    /// Rolls the bulk transaction back; the outer groups' later writes are refused.
    void cancelBulk();
    /// Throws when an earlier failure has cancelled the running bulk group.
    void checkWritable() const;
    /// True inside a bulk group: a write transaction that no other program can commit beside.
    bool inBulk() const { return m_bulkDepth > 0; }

    /// What tells whether a table may hold other rows than a table object read: the commits of
    /// other connections (SQLite's data version) and this connection's writes.
    struct ChangeMark
    {
        qint64 dataVersion = -1;
        quint64 writes = 0; ///< this connection's writes to the table, and those of unknown reach
        bool operator==(const ChangeMark &) const = default;
    };
    /// The mark of a table (its name in lower case) now: inside a bulk group as of its start,
    /// since no other connection can commit while it runs; outside one, as of the read
    /// transaction that is open (or of a new one). Throws ToolkitError.
    ChangeMark changeMark(const QString &lowerName);
    /// Notes a write to a table (its name in lower case) through this connection.
    void noteWrite(const QString &lowerName);
    /// Refuses `table` as damaged (ToolkitError, Damaged) unless SQLite's quick check of the
    /// table's own pages finds them sound: for tables whose read cannot check itself.
    void checkPages(const QString &table) const;
    /// Throws the error of a damaged file (ToolkitError, Damaged) for what a read found:
    /// `context` says what was being done, `detail` what was wrong.
    [[noreturn]] void damaged(const QString &context, const QString &detail) const;
    /// What the file holds after the last bulk group that failed or was cancelled (see
    /// TableStorage::GroupOutcome).
    TableStorage::GroupOutcome lastGroupOutcome() const { return m_groupOutcome; }

    /// An error for result code `rc` of the last call on this connection, `context` saying
    /// what was being done.
    ToolkitError error(int rc, const QString &context) const;
    /// Rolls back the bulk group, if one is running, and throws `failure`.
    [[noreturn]] void fail(const ToolkitError &failure);

    /// Finalizes a prepared statement.
    struct StatementDeleter
    {
        void operator()(sqlite3_stmt *statement) const;
    };
    /// A prepared statement that finalizes itself.
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    /// Prepares `sql`; `persistent` for a statement kept and run many times. Throws ToolkitError.
    Statement prepare(const QString &sql, bool persistent = false) const;

    /// `name` as an SQL identifier in double quotes.
    static QString quoted(const QString &name);

private:
    SqliteFile(sqlite3 *db, QString path);
    /// Refuses a file whose schema is damaged (ToolkitError, Damaged): SQLite's quick check of
    /// the schema table alone, a few pages.
    void checkSchema() const;
    /// SQLite's data version of the file, in the transaction that is open or a new one.
    qint64 dataVersion();
    /// Rolls the running transaction back and notes whether the group is gone for sure.
    void rollBack();
    /// Sets SQLite's page cache to `pages` pages (a negative value: that many KiB).
    void setCacheSize(qint64 pages);

    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_bulkDepth = 0;
    bool m_bulkFailed = false;
    qint64 m_groupDataVersion = -1;
    qint64 m_cacheSize = -2000; ///< the connection's own cache size, kept outside groups
    Statement m_dataVersion;
    /// Writes whose reach is not one known table (statements, rolled-back groups).
    quint64 m_unknownWrites = 0;
    QHash<QString, quint64> m_tableWrites; ///< by table name in lower case
    TableStorage::GroupOutcome m_groupOutcome = TableStorage::GroupOutcome::Kept;
};
