// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/storage/storageform.h"
#include "shell/databasebackup.h"
#include "shell/editorstate.h"

#include <QObject>

#include <array>
#include <memory>
#include <optional>

class Dataset;
class DatabaseFile;
class SettingsStore;

/// The editor's database objects (`TDataModule1`): the three Paradox tables, the Access or
/// SQLite file with its three tables, and which of them is current by the connection mode.
///
/// Only the tables the pages show are open: opening one storage form closes the tables of the
/// others, a load closes every table its directory lacks, and a load that opens nothing closes
/// everything, so no command can reach a table of another form or another directory. A table's
/// filter survives a reload in the same storage form.
class DataModule final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataModule)
public:
    DataModule(SettingsStore &store, EditorState &state, QObject *parent = nullptr);
    ~DataModule() override;

    /// Opens the tables of `databaseDirectory` in the stored storage form, or in the form
    /// `StorageForms::chooseForm` falls back to when its files are missing. False when nothing
    /// could be opened (the user has been told) or the stored form is unknown. Throws ToolkitError
    /// when a file that exists cannot be opened.
    bool OpenDatabase(const QString &databaseDirectory);
    void OpenParadoxTables(const QString &databaseDirectory);
    /// Opens one Paradox table; does nothing when no file is at `path`.
    void OpenParadoxTable(TableId table, const QString &path);
    /// Lets go of one Paradox table (its file may then be replaced); the grids unbind from it.
    void CloseParadoxTable(TableId table);
    void OpenAccessFile(const QString &databaseDirectory);
    void OpenSqliteFile(const QString &databaseDirectory);
    void ConnectFileDatabase(StorageForm form, const QString &path);
    void CloseFileDatabase();
    void OpenFileTables();

    /// The dataset the pages show for `table`, the only one open for it: the Paradox table in
    /// Paradox form, the file table in the file forms; null when that table is not open.
    Dataset *currentDataset(TableId table) const;
    /// Why `table` is not open after the last load failed, in words for its page; empty when
    /// the last load did not fail.
    QString openError(TableId table) const { return m_openErrors[std::size_t(table)]; }
    /// Status panel 1: "BDE数据库", "Access数据库", "SQLite数据库" or empty.
    QString statusText() const { return m_status; }
    /// The form, directory and file of the last successful open: what a backup copies.
    std::optional<BackupSource> loadedDatabase() const { return m_loaded; }

Q_SIGNALS:
    /// The current datasets changed: grids and navigators bind again.
    void bindingsChanged();
    void statusChanged(const QString &text);
    /// The storage form of the last successful open (for the menu's radio items).
    void connectionModeChanged(StorageForm form);
    /// The file tables opened and are bound: the name columns get their width.
    void fileTablesOpened();

private:
    void setStatus(const QString &text);
    void setMode(StorageForm form);
    /// Closes `tables` after the grids have let go of them.
    void closeTables(std::array<std::unique_ptr<Dataset>, 3> &tables);
    void closeAll();
    static std::unique_ptr<Dataset> reopened(
        std::unique_ptr<TableStorage> storage, const Dataset *previous);

    SettingsStore &m_store;
    EditorState &m_state;
    std::array<std::unique_ptr<Dataset>, 3> m_paradox;
    std::array<std::unique_ptr<Dataset>, 3> m_file;
    std::shared_ptr<DatabaseFile> m_database;
    /// Records why a load failed: `failed`'s message for the table `failed` (every table when
    /// none is named), a pointer to it for the others that were closed with it.
    void noteOpenFailure(const QString &message, std::optional<TableId> failed);

    QString m_status;
    std::optional<BackupSource> m_loaded;
    std::array<QString, 3> m_openErrors;
};
