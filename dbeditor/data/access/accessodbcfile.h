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
    /// Opens `path` through the first Access driver of `AccessDrivers::names()` that is
    /// installed. Throws ToolkitError (Missing, Damaged, Locked, Unsupported when neither driver
    /// is installed, or General with the driver's message).
    static std::shared_ptr<AccessOdbcFile> open(const QString &path);
    /// What `open` does once the file's header is checked: connects through the first Access
    /// driver that is installed, the connection string being "Driver={<name>};" + `settings`
    /// ("DBQ=<file>;" for an Access file; the tests register another database's driver under
    /// the Access names and give its own settings). `name` stands for the database in messages.
    static std::shared_ptr<AccessOdbcFile> openThroughAccessDrivers(
        const QString &settings, const QString &name);
    /// Opens the database that an ODBC connection string names, with whatever driver it names
    /// (the tests use SQLite's in place of Access); `name` stands for it in messages.
    static std::shared_ptr<AccessOdbcFile> openWith(
        const QString &connectionString, const QString &name);
    ~AccessOdbcFile() override;
    Q_DISABLE_COPY_MOVE(AccessOdbcFile)

    /// The Access driver the file was opened through; empty when opened with `openWith`.
    QString driverName() const;

    QStringList tableNames() const override;
    std::unique_ptr<TableStorage> openTable(const QString &name) override;
    void execute(const QString &statement) override;

    struct Connection; ///< the ODBC handles and the transaction state, shared with the tables

private:
    explicit AccessOdbcFile(std::shared_ptr<Connection> connection);
    /// Connects with the first of `connectionStrings` whose driver is installed; `drivers` names
    /// the Access driver of each (or is empty).
    static std::shared_ptr<AccessOdbcFile> connect(
        const QStringList &connectionStrings, const QStringList &drivers, const QString &path);

    std::shared_ptr<Connection> m_connection;
};
