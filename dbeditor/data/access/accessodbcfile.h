// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/databasefile.h"

#include <QString>
#include <QStringList>

#include <memory>

/// An Access (.mdb, .accdb) file opened through ODBC with the Microsoft Access driver, the
/// Windows way to Access files: read and write.
///
/// Access rows have no address of their own, so an update or a delete finds its row by all of
/// the row's values as read (`WHERE f1=? AND f2 IS NULL ...`) inside a transaction, and is
/// rolled back and refused unless exactly one row was affected: identical duplicates are never
/// changed together; a row that no longer holds the values read is refused as changed by another
/// program (Conflict). Every change is committed before the call returns, or at the end of a bulk
/// group, which a failed change rolls back whole. An insert appends (Access has no order). All
/// calls come from one thread. Built on every platform (unixODBC off Windows), but only Windows
/// opens Access files with it.
class AccessOdbcFile final : public DatabaseFile
{
public:
    /// Opens `path`. Throws ToolkitError (Missing, Damaged, Locked, Unsupported when the driver
    /// is not installed, or General with the driver's message).
    static std::shared_ptr<AccessOdbcFile> open(const QString &path);
    /// Opens the database that an ODBC connection string names, with whatever driver it names
    /// (the tests use SQLite's in place of Access); `name` stands for it in messages.
    static std::shared_ptr<AccessOdbcFile> openWith(const QString &connectionString, const QString &name);
    ~AccessOdbcFile() override;
    Q_DISABLE_COPY_MOVE(AccessOdbcFile)

    QStringList tableNames() const override;
    std::unique_ptr<TableStorage> openTable(const QString &name) override;
    void execute(const QString &statement) override;

    struct Connection; ///< the ODBC handles and the transaction state, shared with the tables

private:
    explicit AccessOdbcFile(std::shared_ptr<Connection> connection);
    static std::shared_ptr<AccessOdbcFile> connect(const QStringList &candidates, const QString &path);

    std::shared_ptr<Connection> m_connection;
};
