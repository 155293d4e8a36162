// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/sqlite/sqlitefile.h"
#include "data/tablestorage.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>

/// One table of an SQLite file, read whole and written row by row.
///
/// Rows are read in rowid order and keep their rowid as `Row::key`; updates and deletes address
/// that one row (`WHERE rowid=?`), so identical duplicates stay apart, and only while it still
/// holds every value that was read (`AND "c" IS ?...`): a row that another program changed or
/// deleted meanwhile is refused (ToolkitError, Conflict), never overwritten. In a table with an
/// INTEGER PRIMARY KEY, which is the rowid itself, the row's current key value addresses it, so
/// an edited key still finds its row. Values keep the storage class they are stored in (text in
/// an INTEGER column stays text) and are written as bound parameters, only the changed cells of
/// a row; text is UTF-8 on disk, and stored text that is not UTF-8 is read as GBK. An insert
/// appends: SQLite has no physical order. A table WITHOUT ROWID has no such address, so it is
/// read but every write to it is refused (ToolkitError, Unsupported).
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
    void insertRow(qsizetype pos, Row &row) override;
    void deleteRow(qsizetype pos, const Row &row) override;

    void beginBulk() override;
    void endBulk() override;
    void cancelBulk() override;
    GroupOutcome lastGroupOutcome() const override;
    bool isReadOnly() const override;
    QString readOnlyReason() const override;

private:
    QString selectAll() const;
    void readFields();
    void checkWritable(const Row &row) const;
    qint64 addressOf(const Row &row) const;
    QString guardedRow(const Row &row, int firstParameter) const;
    void bindGuards(sqlite3_stmt *statement, int firstParameter, const Row &row);
    sqlite3_stmt *statement(const QString &sql);
    void bind(sqlite3_stmt *statement, int index, const QVariant &value);
    void run(sqlite3_stmt *statement, const QString &context);
    void expectOneChange(const QString &context);

    std::shared_ptr<SqliteFile> m_file;
    QString m_name;
    QString m_quotedName;
    QList<Field> m_fields;
    QStringList m_quotedFields;
    QString m_rowid; ///< the name that reaches the rowid; empty for a table WITHOUT ROWID
    int m_rowidAlias = -1; ///< the INTEGER PRIMARY KEY column, which holds the rowid itself
    std::map<QString, SqliteFile::Statement> m_statements;
    QString m_insertSql; ///< built at the first insert; bulk imports insert many rows
};
