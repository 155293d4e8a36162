// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"
#include "data/databasefile.h"

#include <QString>
#include <QStringList>

#include <memory>

/// An Access (.MDB) file read through mdbtools' libmdb, the way to Access files off Windows.
///
/// libmdb cannot write safely, so the file is opened for reading only and every write throws
/// ToolkitError (ReadOnly) before touching anything. The header is checked first
/// (AccessFileHeader) because libmdb may crash on a foreign file. Tables read whole in file
/// order and keep the libmdb handle open. All calls come from one thread: libmdb keeps the
/// page being read inside its handle.
class AccessFile final : public DatabaseFile
{
public:
    /// Opens `path` for reading. Throws ToolkitError (Missing, Damaged, Unsupported).
    static std::shared_ptr<AccessFile> open(const QString &path);
    ~AccessFile() override;
    Q_DISABLE_COPY_MOVE(AccessFile)

    QStringList tableNames() const override;
    std::unique_ptr<TableStorage> openTable(const QString &name) override;
    /// Refused: throws ToolkitError (ReadOnly).
    void execute(const QString &statement) override;

    /// The error every write to an Access file throws on this platform.
    static ToolkitError readOnlyError();

    struct Connection; ///< the libmdb handle, shared with the tables

private:
    explicit AccessFile(std::shared_ptr<Connection> connection);

    std::shared_ptr<Connection> m_connection;
};
