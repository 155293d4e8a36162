// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/datamodule.h"

#include "data/dataset.h"
#include "shell/notify.h"
#include "data/paradox/paradoxtable.h"
#include "data/serverpaths.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "common/toolkiterror.h"

#include <QFileInfo>

namespace {
int indexOf(TableId table)
{
    return static_cast<int>(table);
}
} // namespace

DataModule::DataModule(SettingsStore &store, EditorState &state, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_state(state)
{
}

DataModule::~DataModule() = default;

Dataset *DataModule::paradoxTable(TableId table) const
{
    return m_paradox[indexOf(table)].get();
}

Dataset *DataModule::fileTable(TableId table) const
{
    return m_file[indexOf(table)].get();
}

Dataset *DataModule::currentDataset(TableId table) const
{
    if (m_state.connectionMode == 1)
        return paradoxTable(table);
    if (m_state.connectionMode == 2 || m_state.connectionMode == 3)
        return fileTable(table);
    return nullptr;
}

void DataModule::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT statusChanged(text);
}

void DataModule::setMode(int mode)
{
    m_store.writeInteger(Setting::connectionMode, mode);
    m_state.connectionMode = mode;
    Q_EMIT connectionModeChanged(mode);
}

QString DataModule::existingFile(const QString &databaseDirectory, const QString &name) const
{
    if (name.isEmpty())
        return {};
    const QString path = ServerPaths::findExisting(databaseDirectory + name);
    return QFileInfo(path).isFile() ? path : QString();
}

bool DataModule::anyParadoxFile(const QString &databaseDirectory) const
{
    for (TableId table : allTables) {
        if (QFileInfo(StorageForms::paradoxTablePath(databaseDirectory, tableName(table))).isFile())
            return true;
    }
    return false;
}

bool DataModule::OpenDatabase(const QString &databaseDirectory)
{
    const int mode = m_store.readInteger(Setting::connectionMode);
    m_state.connectionMode = mode;
    m_state.accessFileName = m_store.readText(Setting::accessFileName);
    m_state.sqliteFileName = m_store.readText(Setting::sqliteFileName);
    if (mode < 1 || mode > 3)
        return false;

    const QString dir = ServerPaths::normalized(databaseDirectory);
    const bool access = !existingFile(dir, m_state.accessFileName).isEmpty();
    const bool sqlite = !existingFile(dir, m_state.sqliteFileName).isEmpty();
    // The stored form first; Access and SQLite fall back to each other, then to Paradox; when
    // no Paradox file is there either, the file forms are the last chance.
    QList<StorageForm> order;
    if (mode == 1)
        order = {StorageForm::Paradox, StorageForm::Access, StorageForm::Sqlite};
    else if (mode == 2)
        order = {StorageForm::Access, StorageForm::Sqlite, StorageForm::Paradox};
    else
        order = {StorageForm::Sqlite, StorageForm::Access, StorageForm::Paradox};
    for (StorageForm form : order) {
        if (form == StorageForm::Paradox && anyParadoxFile(dir)) {
            OpenParadoxTables(dir);
            setStatus(tr("BDE数据库"));
            return true;
        }
        if (form == StorageForm::Access && access) {
            OpenAccessFile(dir);
            return true;
        }
        if (form == StorageForm::Sqlite && sqlite) {
            OpenSqliteFile(dir);
            return true;
        }
    }
    setStatus(QString());
    Notify(tr("读取失败，请检查数据库是否存在！！"), m_state.promptMode, 3);
    return false;
}

std::unique_ptr<Dataset> DataModule::reopened(std::unique_ptr<TableStorage> storage,
                                              const Dataset *previous)
{
    auto dataset = std::make_unique<Dataset>(std::move(storage));
    if (previous && !previous->filter().isEmpty()) {
        // The filter belongs to the table object; a filter the new table cannot read is dropped.
        try {
            dataset->setFilter(previous->filter());
            dataset->setFiltered(previous->isFiltered());
        } catch (const ToolkitError &) {
        }
    }
    return dataset;
}

void DataModule::OpenParadoxTable(TableId table, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    auto &slot = m_paradox[indexOf(table)];
    auto dataset = reopened(Paradox::openTable(path), slot.get());
    // Grids let go of the old table before it goes.
    std::swap(slot, dataset);
    if (m_state.connectionMode == 1)
        Q_EMIT bindingsChanged();
}

void DataModule::OpenParadoxTables(const QString &databaseDirectory)
{
    for (TableId table : {TableId::Skills, TableId::Monsters, TableId::Items})
        OpenParadoxTable(table, StorageForms::paradoxTablePath(databaseDirectory, tableName(table)));
    m_database.reset();
    m_loaded = BackupSource{StorageForm::Paradox, databaseDirectory, {}};
    setMode(1);
    Q_EMIT bindingsChanged();
}

void DataModule::OpenAccessFile(const QString &databaseDirectory)
{
    const QString path = existingFile(databaseDirectory, m_state.accessFileName);
    ConnectFileDatabase(StorageForm::Access, path);
    m_loaded = BackupSource{StorageForm::Access, databaseDirectory, path};
    setMode(2);
    setStatus(tr("Access数据库"));
    Q_EMIT bindingsChanged();
    Q_EMIT fileTablesOpened();
}

void DataModule::OpenSqliteFile(const QString &databaseDirectory)
{
    const QString path = existingFile(databaseDirectory, m_state.sqliteFileName);
    ConnectFileDatabase(StorageForm::Sqlite, path);
    m_loaded = BackupSource{StorageForm::Sqlite, databaseDirectory, path};
    setMode(3);
    setStatus(tr("SQLite数据库"));
    Q_EMIT bindingsChanged();
    Q_EMIT fileTablesOpened();
}

void DataModule::ConnectFileDatabase(StorageForm form, const QString &path)
{
    // Keep the tables' filters across the reconnect: they belong to the table objects.
    std::array<std::unique_ptr<Dataset>, 3> previous;
    std::swap(previous, m_file);
    CloseFileDatabase();
    m_database = form == StorageForm::Access ? openAccessFile(path) : openSqliteFile(path);
    std::swap(previous, m_file);
    OpenFileTables();
}

void DataModule::CloseFileDatabase()
{
    for (auto &table : m_file)
        table.reset();
    m_database.reset();
    Q_EMIT bindingsChanged();
    setStatus(QString());
}

void DataModule::OpenFileTables()
{
    if (!m_database)
        return;
    std::array<std::unique_ptr<Dataset>, 3> opened;
    for (TableId table : {TableId::Skills, TableId::Monsters, TableId::Items}) {
        const int i = indexOf(table);
        opened[i] = reopened(m_database->openTable(tableName(table)), m_file[i].get());
    }
    // The callers bind the grids once the connection mode names the file form.
    std::swap(opened, m_file);
}
