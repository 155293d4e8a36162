// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/databasefile.h"
#include "common/toolkiterror.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

/// An SQLite file opened through the C API with normal locking and a short busy timeout, after a
/// quick check of its pages, so a damaged file is refused rather than half read.
///
/// The tables opened from it share its connection and keep it alive. A bulk group is one
/// transaction on that connection, whichever table starts it; a failed write inside the group
/// rolls the whole group back, and the group's later writes are refused until it ends, so the
/// file never holds half a group. All calls come from one thread.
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
    /// Refuses a damaged file (ToolkitError, Damaged) after SQLite's quick check of every page.
    void checkIntegrity() const;
    /// Rolls the running transaction back and notes whether the group is gone for sure.
    void rollBack();

    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_bulkDepth = 0;
    bool m_bulkFailed = false;
    TableStorage::GroupOutcome m_groupOutcome = TableStorage::GroupOutcome::Kept;
};
