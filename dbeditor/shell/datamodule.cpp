// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/datamodule.h"

#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"
#include "data/serverpaths.h"
#include "data/tabledescriptor.h"
#include "shell/connectionmode.h"
#include "shell/notify.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QFileInfo>

#include <algorithm>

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

Dataset *DataModule::currentDataset(TableId table) const
{
    if (!m_state.connectionMode)
        return nullptr;
    const auto &tables = *m_state.connectionMode == StorageForm::Paradox ? m_paradox : m_file;
    return tables[indexOf(table)].get();
}

void DataModule::setStatus(const QString &text)
{
    m_status = text;
    Q_EMIT statusChanged(text);
}

void DataModule::setMode(StorageForm form)
{
    ConnectionMode::write(m_store, form);
    m_state.connectionMode = form;
    Q_EMIT connectionModeChanged(form);
}

void DataModule::noteOpenFailure(const QString &message, std::optional<TableId> failed)
{
    for (TableId table : allTables) {
        QString &note = m_openErrors[std::size_t(table)];
        if (!failed || table == *failed)
            note = tr("不能打开：%1").arg(message);
        else
            note = tr("没有打开：同一数据库中的表 %1 不能打开，本次加载中止")
                       .arg(describe(*failed).tableName);
    }
}

bool DataModule::OpenDatabase(const QString &databaseDirectory)
{
    m_openErrors = {};
    // What a backup copies is what this load opens: after a failed load, nothing.
    m_loaded.reset();
    m_state.connectionMode = ConnectionMode::read(m_store);
    m_state.accessFileName = m_store.readText(Setting::accessFileName);
    m_state.sqliteFileName = m_store.readText(Setting::sqliteFileName);
    if (!m_state.connectionMode) {
        closeAll();
        return false;
    }

    const QString dir = ServerPaths::normalized(databaseDirectory);
    const auto form = StorageForms::chooseForm(*m_state.connectionMode,
        StorageForms::findForms(dir, m_state.accessFileName, m_state.sqliteFileName));
    if (!form) {
        // Nothing of the directory is shown, so nothing of the one before stays open either.
        closeAll();
        Notify(tr("读取失败，请检查数据库是否存在！！"), m_state.promptMode, 3);
        return false;
    }
    try {
        switch (*form) {
        case StorageForm::Paradox:
            OpenParadoxTables(dir);
            setStatus(tr("BDE数据库"));
            break;
        case StorageForm::Access:
            OpenAccessFile(dir);
            break;
        case StorageForm::Sqlite:
            OpenSqliteFile(dir);
            break;
        }
    } catch (const ToolkitError &error) {
        // The Paradox open names the table it stopped at; a file database fails as a whole.
        if (std::all_of(m_openErrors.begin(), m_openErrors.end(),
                [](const QString &note) { return note.isEmpty(); }))
            noteOpenFailure(error.message(), std::nullopt);
        throw;
    }
    return true;
}

std::unique_ptr<Dataset> DataModule::reopened(
    std::unique_ptr<TableStorage> storage, const Dataset *previous)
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

void DataModule::closeTables(std::array<std::unique_ptr<Dataset>, 3> &tables)
{
    std::array<std::unique_ptr<Dataset>, 3> closing;
    std::swap(closing, tables);
    // Grids let go of the tables before they go.
    Q_EMIT bindingsChanged();
}

void DataModule::closeAll()
{
    closeTables(m_paradox);
    CloseFileDatabase();
}

void DataModule::OpenParadoxTable(TableId table, const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    auto &slot = m_paradox[indexOf(table)];
    auto dataset = reopened(Paradox::openTable(path), slot.get());
    // Grids let go of the old table before it goes.
    std::swap(slot, dataset);
    if (m_state.connectionMode == StorageForm::Paradox)
        Q_EMIT bindingsChanged();
}

void DataModule::CloseParadoxTable(TableId table)
{
    auto &slot = m_paradox[indexOf(table)];
    if (!slot)
        return;
    // Grids let go of the table before it goes.
    auto closing = std::move(slot);
    if (m_state.connectionMode == StorageForm::Paradox)
        Q_EMIT bindingsChanged();
}

void DataModule::OpenParadoxTables(const QString &databaseDirectory)
{
    // One form's tables at a time: the file database goes before the table files open.
    CloseFileDatabase();
    try {
        for (TableId table : {TableId::Skills, TableId::Monsters, TableId::Items}) {
            const QString path
                = StorageForms::paradoxTablePath(databaseDirectory, describe(table).tableName);
            if (QFileInfo(path).isFile()) {
                try {
                    OpenParadoxTable(table, path);
                } catch (const ToolkitError &error) {
                    noteOpenFailure(error.message(), table);
                    throw;
                }
            } else {
                // The table of the earlier directory must not stand in for the missing one.
                std::unique_ptr<Dataset> closing = std::move(m_paradox[indexOf(table)]);
                Q_EMIT bindingsChanged();
            }
        }
    } catch (...) {
        // No mix of this directory's tables and the earlier one's.
        closeTables(m_paradox);
        throw;
    }
    m_loaded = BackupSource {StorageForm::Paradox, databaseDirectory, {}};
    setMode(StorageForm::Paradox);
    Q_EMIT bindingsChanged();
}

void DataModule::OpenAccessFile(const QString &databaseDirectory)
{
    const QString accessPath
        = StorageForms::databaseFile(databaseDirectory, m_state.accessFileName);
    ConnectFileDatabase(StorageForm::Access, accessPath);
    m_loaded = BackupSource {StorageForm::Access, databaseDirectory, accessPath};
    setMode(StorageForm::Access);
    setStatus(tr("Access数据库"));
    Q_EMIT bindingsChanged();
    Q_EMIT fileTablesOpened();
}

void DataModule::OpenSqliteFile(const QString &databaseDirectory)
{
    const QString sqlitePath
        = StorageForms::databaseFile(databaseDirectory, m_state.sqliteFileName);
    ConnectFileDatabase(StorageForm::Sqlite, sqlitePath);
    m_loaded = BackupSource {StorageForm::Sqlite, databaseDirectory, sqlitePath};
    setMode(StorageForm::Sqlite);
    setStatus(tr("SQLite数据库"));
    Q_EMIT bindingsChanged();
    Q_EMIT fileTablesOpened();
}

void DataModule::ConnectFileDatabase(StorageForm form, const QString &path)
{
    // One form's tables at a time: the table files go before the file database opens.
    closeTables(m_paradox);
    // Keep the tables' filters across the reconnect: they belong to the table objects.
    std::array<std::unique_ptr<Dataset>, 3> previous;
    std::swap(previous, m_file);
    CloseFileDatabase();
    m_database = StorageForms::openFile(form, path);
    std::swap(previous, m_file);
    OpenFileTables();
}

void DataModule::CloseFileDatabase()
{
    closeTables(m_file);
    m_database.reset();
    setStatus(QString());
}

void DataModule::OpenFileTables()
{
    if (!m_database)
        return;
    std::array<std::unique_ptr<Dataset>, 3> opened;
    for (TableId table : {TableId::Skills, TableId::Monsters, TableId::Items}) {
        const int i = indexOf(table);
        opened[i] = reopened(m_database->openTable(describe(table).tableName), m_file[i].get());
    }
    // The callers bind the grids once the connection mode names the file form.
    std::swap(opened, m_file);
}
