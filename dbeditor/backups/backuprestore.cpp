// SPDX-License-Identifier: GPL-3.0-or-later
#include "backups/backuprestore.h"

#include "backups/tablecomparison.h"
#include "common/toolkiterror.h"
#include "common/wholefilewriter.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/tablestorage.h"
#include "exchange/tablereplacer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace BackupRestore {

namespace {

// Puts a whole database, one table or chosen rows from a backup folder back into the live
// database. The three entry points at the end first check the request, then back up the live data,
// and then write, so a failed check or failed backup throws with the live data untouched. The
// storage forms choose the path: a full restore between equal SQLite or Access forms swaps the
// database file, Paradox to Paradox swaps table files, and the other cases move rows as texts
// through a Dataset. The callbacks in LiveDatabase lend an already open dataset and have files
// released and reopened around a swap.
QString tr(const char *text)
{
    return QCoreApplication::translate("BackupRestore", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// The live table's dataset: the editor's, or one opened here for the call.
class LiveTable
{
public:
    LiveTable(const LiveDatabase &live, const QString &table)
    {
        // The callback may be unset or give null; both cases fall through to opening the table
        // here. A dataset it does give stays owned by the caller, so m_own remains empty and the
        // destructor leaves that dataset alone.
        if (live.dataset)
            m_dataset = live.dataset(table);
        if (m_dataset)
            return;
        StorageForms::OpenedDatabase database;
        database.form = live.source.form;
        database.directory = live.source.directory;
        if (!database.directory.endsWith(u'/'))
            database.directory += u'/';
        // Paradox tables are files of their own in the directory, so there is no database file to
        // open for them.
        if (live.source.form != StorageForm::Paradox)
            database.file = StorageForms::openFile(live.source.form, live.source.file);
        m_own = std::make_unique<Dataset>(StorageForms::openTable(database, table));
        m_dataset = m_own.get();
    }
    Dataset &operator*() const { return *m_dataset; }
    Dataset *operator->() const { return m_dataset; }

private:
    std::unique_ptr<Dataset> m_own;
    Dataset *m_dataset = nullptr;
};

/// The live table's rows as texts of `fields`, in file order.
TableTexts textsOf(const Dataset &dataset, const QStringList &fields)
{
    // Column positions are looked up once, before the row loop. A field the table lacks gets -1
    // and yields a null text in each row, so every row keeps one text per entry of `fields`.
    QList<int> columns;
    for (const QString &name : fields)
        columns.append(dataset.fieldIndex(name));
    TableTexts texts;
    texts.fields = fields;
    texts.rows.reserve(dataset.storedRowCount());
    for (int i = 0; i < dataset.storedRowCount(); ++i) {
        QStringList row;
        row.reserve(columns.size());
        for (const int column : columns)
            row.append(column >= 0 ? dataset.storedTextAt(i, column) : QString());
        texts.rows.append(std::move(row));
    }
    return texts;
}

/// Turns the backup's texts into the live fields' values; `values` holds the live row (or nulls
/// for a new one) and keeps the fields the backup lacks.
void putTexts(const Dataset &dataset, const QStringList &fields, const QStringList &texts,
    QList<QVariant> &values)
{
    // `fields` and `texts` run in parallel, and `values` must already hold one entry per live
    // field, since entries are assigned by position and not appended. Each text is parsed by the
    // live field's definition, which lets a value cross from one storage form to another.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int column = dataset.fieldIndex(fields[i]);
        if (column >= 0)
            values[column] = valueFromText(dataset.fields().at(column), texts[i]);
    }
}

QList<QVariant> storedValues(const Dataset &dataset, int index)
{
    QList<QVariant> values;
    values.reserve(dataset.fieldCount());
    for (int field = 0; field < dataset.fieldCount(); ++field)
        values.append(dataset.storedValueAt(index, field));
    return values;
}

/// Runs `write` as one group of the dataset; a failure drops the group.
template<typename Write>
void inOneGroup(Dataset &dataset, Write &&write)
{
    // Checked before the group begins, so a table that cannot be written throws with no group to
    // drop.
    dataset.ensureWritable();
    dataset.beginBulk();
    try {
        write();
    } catch (...) {
        // `write` may fail after the group has already ended, so it is cancelled only while still
        // open. The exception then goes on to the caller unchanged.
        if (dataset.inBulk())
            dataset.cancelBulk();
        throw;
    }
    dataset.endBulk();
}

QString safetyBackup(const LiveDatabase &live)
{
    // The prefix marks the folder as made before a restore, so BackupCatalog lists it under that
    // kind and removeOldPeriodic passes it by.
    const Outcome<BackupFolder> made
        = DatabaseBackup::AutoBack(live.source, BackupCatalog::prefixOf(BackupKind::BeforeRestore));
    // Throwing here is what keeps a restore from going ahead without a way back: the callers reach
    // their first write only after this returns.
    if (!made.ok())
        throw ToolkitError(
            tr("恢复前的备份失败，未做任何恢复：%1").arg(made.message()), made.kind());
    return made.value().folder;
}

/// Every row of the live table replaced by the backup's, in one group.
qsizetype replaceRows(const BackupEntry &backup, const QString &table, const LiveDatabase &live)
{
    const auto source = BackupCatalog::openTable(backup, table);
    LiveTable target(live, table);
    const QStringList fields = TableComparer::commonFields(source->fields(), target->fields());
    // The backup is read in full before the group starts, so a copy that cannot be read throws
    // before any live row is removed.
    const TableTexts texts = TableComparer::read(*source, fields);
    inOneGroup(*target, [&] {
        // Removing from the end keeps the lower positions valid: with three rows the calls are 2,
        // 1, 0.
        for (int i = target->storedRowCount() - 1; i >= 0; --i)
            target->removeStoredRow(i);
        for (const QStringList &row : texts.rows) {
            // Starts as nulls, so a live field that the backup lacks ends up null in the restored
            // rows.
            QList<QVariant> values(target->fieldCount());
            putTexts(*target, fields, row, values);
            target->insertStoredRow(target->storedRowCount(), values);
        }
    });
    // Counts the rows put in, not those removed: 120 live rows replaced by 100 from the backup
    // give 100.
    return texts.rows.size();
}

/// The backup's Paradox table renamed into the live one's place, as the conversion does.
qsizetype replaceParadoxTable(
    const BackupEntry &backup, const QString &table, const LiveDatabase &live)
{
    const QString from = StorageForms::paradoxTablePath(backup.path, table);
    const QString to = StorageForms::paradoxTablePath(live.source.directory, table);
    if (!QFileInfo(from).isFile())
        throw ToolkitError(
            tr("备份 %1 中没有数据表 %2").arg(backup.name, table), ToolkitError::Kind::Missing);
    // The live table must exist already; this path replaces a table file and does not add one.
    if (!QFileInfo(to).isFile())
        throw ToolkitError(tr("找不到数据表文件 %1").arg(native(to)), ToolkitError::Kind::Missing);
    // An index or memo file belongs to its own version of the table: a .DB alone would not fit it.
    for (const QString &path : {from, to}) {
        const QStringList companions = TableReplacer::companionFiles(path);
        if (!companions.isEmpty())
            throw ToolkitError(tr("数据表 %1 带有索引或备注文件（%2），不能只替换 .DB 文件")
                                   .arg(native(path), companions.join(QStringLiteral("、"))),
                ToolkitError::Kind::Unsupported);
    }
    TableReplacer::Request request;
    request.table = table;
    request.livePath = to;
    request.newPath = from;
    {
        // The inner block closes the backup's table before the replacer works on that same file.
        // The row count taken here is also what the function returns.
        const auto source = BackupCatalog::openTable(backup, table);
        for (const Field &field : source->fields())
            request.fields.append(field.name);
        request.rows = source->readAll().size();
    }
    request.liveDigest = TableReplacer::digest(to);
    // The callbacks are passed on only when set, bound to this table's name. `live` is captured by
    // reference, so it must outlive the request, which it does because the request is local to
    // this call.
    if (live.release)
        request.release = [&live, table] { live.release(table); };
    if (live.reopen)
        request.reopen = [&live, table] { live.reopen(table); };
    TableReplacer::replace(request);
    return request.rows;
}

qsizetype restoreOneTable(const BackupEntry &backup, const QString &table, const LiveDatabase &live)
{
    // File replacement needs Paradox on both sides. A SQLite or Access backup, or a live database
    // of another form than the backup, goes row by row.
    if (backup.form == StorageForm::Paradox && live.source.form == StorageForm::Paradox)
        return replaceParadoxTable(backup, table, live);
    return replaceRows(backup, table, live);
}

/// Copies the SQLite file `from` over `to` through the online backup: the target's pages change
/// in one write transaction, so a kill leaves the old database or the new one.
void copySqliteOver(const QString &from, const QString &to)
{
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    // Opened without the create flag, so a missing target is an error and no empty database
    // appears in its place.
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(to.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup *copy = sqlite3_backup_init(target, "main", source, "main")) {
            // -1 copies all remaining pages in one call. Success is SQLITE_DONE, not SQLITE_OK, so
            // the result of finishing then takes its place; after a failed step the step's own
            // code is kept, as it names the cause.
            rc = sqlite3_backup_step(copy, -1);
            const int finished = sqlite3_backup_finish(copy);
            if (rc == SQLITE_DONE)
                rc = finished;
        } else {
            // When the copy cannot be set up, SQLite leaves the error on the target connection.
            rc = sqlite3_errcode(target);
        }
    }
    const QString message = QString::fromUtf8(sqlite3_errstr(rc));
    // Both handles are closed before any throw. SQLite may hand back a handle even when opening
    // fails, and closing a null one does nothing. The message was made from the code alone, so it
    // does not depend on the connections.
    sqlite3_close(target);
    sqlite3_close(source);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw ToolkitError(
            tr("数据库 %1 正被其他程序使用，未恢复").arg(native(to)), ToolkitError::Kind::Locked);
    if (rc != SQLITE_OK)
        throw ToolkitError(tr("无法恢复数据库 %1：%2").arg(native(to), message));
}

void copyFileOver(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw ToolkitError(tr("无法读取 %1：%2").arg(native(from), source.errorString()),
            ToolkitError::Kind::Locked);
    // The file is held in memory whole, then written through a temporary file and a rename, so a
    // failed write leaves the live file as it was.
    const QByteArray bytes = source.readAll();
    QString error;
    if (!WholeFileWriter::write(to, bytes, &error))
        throw ToolkitError(
            tr("无法写入 %1：%2").arg(native(to), error), ToolkitError::Kind::Locked);
}

/// The backup's database file put whole in place of the live one.
void replaceFile(const BackupEntry &backup, const LiveDatabase &live)
{
    // Checked before the release, so a missing file does not make the editor let go of its
    // database.
    if (!QFileInfo(live.source.file).isFile())
        throw ToolkitError(
            tr("找不到数据库文件 %1").arg(native(live.source.file)), ToolkitError::Kind::Missing);
    // An empty table name stands for the whole database here, where the Paradox path passes one
    // table's name.
    if (live.release)
        live.release(QString());
    try {
        if (backup.form == StorageForm::Sqlite)
            copySqliteOver(backup.file, live.source.file);
        else
            copyFileOver(backup.file, live.source.file);
    } catch (...) {
        // Reopened after a failure as well, so the caller is not left with a released database;
        // the first error is then passed on.
        if (live.reopen)
            live.reopen(QString());
        throw;
    }
    if (live.reopen)
        live.reopen(QString());
}

void requireTable(const BackupEntry &backup, const QString &table)
{
    for (const QString &held : backup.tables) {
        if (held.compare(table, Qt::CaseInsensitive) == 0)
            return;
    }
    throw ToolkitError(
        tr("备份 %1 中没有数据表 %2").arg(backup.name, table), ToolkitError::Kind::Missing);
}

QString canonical(const BackupEntry &backup, const QString &table)
{
    // Gives the spelling the backup lists, so a request in another letter case uses one name
    // throughout and reports it in the result. The fallback is not reached after requireTable has
    // passed.
    for (const QString &held : backup.tables) {
        if (held.compare(table, Qt::CaseInsensitive) == 0)
            return held;
    }
    return table;
}

} // namespace

RestoreResult restoreAll(const BackupEntry &backup, const LiveDatabase &live)
{
    if (backup.tables.isEmpty())
        throw ToolkitError(
            tr("备份 %1 中没有数据表").arg(backup.name), ToolkitError::Kind::Missing);
    RestoreResult result;
    result.safetyBackup = safetyBackup(live);
    // Equal SQLite or Access forms allow the whole file to be swapped, which also brings back
    // whatever else the file holds. No rows are counted on this path.
    if (backup.form == live.source.form && backup.form != StorageForm::Paradox) {
        replaceFile(backup, live);
        result.tables = backup.tables;
        return result;
    }
    // Each table is restored on its own: if the third one throws, the first two stay restored, and
    // the safety backup holds their former state.
    for (const QString &table : backup.tables) {
        result.rows += restoreOneTable(backup, table, live);
        result.tables.append(table);
    }
    return result;
}

RestoreResult restoreTable(
    const BackupEntry &backup, const QString &table, const LiveDatabase &live)
{
    // Runs before the safety backup, so an unknown table name costs no backup.
    requireTable(backup, table);
    const QString name = canonical(backup, table);
    RestoreResult result;
    result.safetyBackup = safetyBackup(live);
    result.rows = restoreOneTable(backup, name, live);
    result.tables.append(name);
    return result;
}

RestoreResult restoreRows(const BackupEntry &backup, const QString &table, const QStringList &keys,
    const LiveDatabase &live)
{
    requireTable(backup, table);
    const QString name = canonical(backup, table);
    const auto source = BackupCatalog::openTable(backup, name);
    LiveTable target(live, name);
    const QStringList fields = TableComparer::commonFields(source->fields(), target->fields());
    const TableTexts backupTexts = TableComparer::read(*source, fields);
    const TableTexts liveTexts = textsOf(*target, fields);
    // Maps each row key to its position in the texts. Should a key occur twice, the later position
    // wins. The inner `keys` hides the parameter of the same name.
    const auto positions = [&name](const TableTexts &texts) {
        const QStringList keys = TableComparer::rowKeys(name, texts);
        QHash<QString, int> at;
        at.reserve(keys.size());
        for (int i = 0; i < keys.size(); ++i)
            at.insert(keys[i], i);
        return at;
    };
    const QHash<QString, int> inBackup = positions(backupTexts);
    const QHash<QString, int> inLive = positions(liveTexts);

    QList<std::pair<int, int>> updates; // live row, backup row
    QList<int> additions; // backup rows
    QList<int> removals; // live rows
    QSet<QString> seen;
    // Sorts each requested key by where it is found. With A in both tables, B only in the backup
    // and C only in the live one, the keys A, B, B, C give one update, one addition and one
    // removal, and the result counts 3 rows.
    for (const QString &key : keys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const int b = inBackup.value(key, -1);
        const int l = inLive.value(key, -1);
        // One key found on neither side stops the whole call, before the backup and before any
        // write.
        if (b < 0 && l < 0)
            throw ToolkitError(tr("备份和当前数据表 %1 中都没有 %2 的行").arg(name, key),
                ToolkitError::Kind::Missing);
        if (b >= 0 && l >= 0)
            updates.append({l, b});
        else if (b >= 0)
            additions.append(b);
        else
            removals.append(l);
    }
    // inOneGroup checks this again; asking here first avoids making a safety backup for a table
    // that cannot be written.
    target->ensureWritable();

    RestoreResult result;
    result.safetyBackup = safetyBackup(live);
    inOneGroup(*target, [&] {
        for (const auto &[l, b] : std::as_const(updates)) {
            // Starts from the live row, so fields the backup lacks keep their present values. An
            // update moves no row, so the positions found earlier still hold.
            QList<QVariant> values = storedValues(*target, l);
            putTexts(*target, fields, backupTexts.rows[b], values);
            target->updateStoredRow(l, values);
        }
        // Added at the end, so the positions of the rows to remove still hold.
        for (const int b : std::as_const(additions)) {
            QList<QVariant> values(target->fieldCount());
            putTexts(*target, fields, backupTexts.rows[b], values);
            target->insertStoredRow(target->storedRowCount(), values);
        }
        // Highest position first, so a removal does not shift the rows still to go: 2, 5, 3 are
        // removed as 5, 3, 2. std::unique also relies on this order, as it drops only neighbouring
        // duplicates.
        std::sort(removals.begin(), removals.end(), std::greater<>());
        removals.erase(std::unique(removals.begin(), removals.end()), removals.end());
        for (const int l : std::as_const(removals))
            target->removeStoredRow(l);
    });
    result.tables.append(name);
    result.rows = updates.size() + additions.size() + removals.size();
    return result;
}

} // namespace BackupRestore
