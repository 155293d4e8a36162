// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxstorage.h"
#include "common/systemerror.h"

#include "common/wholefilewriter.h"
#include "data/paradox/paradoxencoder.h"
#include "data/paradox/paradoximage.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <limits>
#include <optional>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ParadoxStorage", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A reader waits out a rewrite in progress; a writer waits only for a short one, so that the
// user hears of a table held by another program while still waiting for the click to answer.
constexpr int ReadWaitMs = 5000;
constexpr int WriteWaitMs = 1000;

ToolkitError lockedError(const QString &path, const QString &detail)
{
    return ToolkitError(
        StorageMessages::fileHeld(native(path), detail), ToolkitError::Kind::Locked);
}

ToolkitError writeError(const QString &path, const QString &detail)
{
    return ToolkitError(StorageMessages::writeFailed(native(path), detail));
}

/// A file the user may not write, or one that nobody may write (the read-only attribute, mode
/// 0444): the latter counts even for an administrator who could write it anyway, as on Windows.
bool isWriteProtected(const QString &path)
{
    const QFileInfo info(path);
    constexpr QFile::Permissions anyWrite
        = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || (info.permissions() & anyWrite) == 0;
}

} // namespace

ParadoxStorage::ParadoxStorage(const QString &path)
    : m_path(path)
{
    load();
    m_fresh = true;
}

ParadoxStorage::~ParadoxStorage() = default;

void ParadoxStorage::load()
{
    // The shared lock keeps writers out until pxlib has read the file too (on Windows it reads
    // the file again by name). A file renamed over the table between opening and locking is
    // not the table any more: open the new one.
    std::optional<ParadoxFileLock> lock;
    for (int attempt = 0; attempt < 3; ++attempt) {
        lock.emplace(m_path, ParadoxFileLock::Mode::Shared, ReadWaitMs);
        if (lock->identity() == ParadoxFileLock::identityOf(m_path))
            break;
    }
    const QByteArray image = lock->read(0, lock->size());

    ParadoxStructure structure = ParadoxStructure::check(image, m_path);
    ParadoxDocument document;
    document.open(m_path, structure, image);
    const QList<QByteArray> raw = document.readRecords(structure);

    ParadoxRecordList records;
    records.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const qint64 offset = structure.recordOffsets.at(i);
        // pxlib and the structure check must agree on every record (on Windows pxlib reads the
        // file again, so a difference also means someone wrote it meanwhile).
        if (QByteArrayView(raw.at(i)) != QByteArrayView(image).sliced(offset, structure.recordSize))
            throw ToolkitError(
                tr("读取文件 %1 时它被其他程序修改了，请重新打开").arg(native(m_path)));
        records.append({raw.at(i), offset});
    }

    m_structure = std::move(structure);
    m_fileWriteProtected = isWriteProtected(m_path);
    m_records = std::move(records);
    m_autoIncrement = m_structure.autoIncrement;
    m_fileSize = image.size();
    m_identity = lock->identity();
    if (m_snapshot)
        m_snapshot = Snapshot {m_records, m_autoIncrement};
}

QString ParadoxStorage::tableName() const
{
    return QFileInfo(m_path).completeBaseName();
}

QList<Field> ParadoxStorage::fields() const
{
    QList<Field> result;
    result.reserve(m_structure.columns.size());
    for (const auto &column : m_structure.columns)
        result.append(column.field);
    return result;
}

void ParadoxStorage::readRows(const RowReceiver &receive, const FilterExpression *)
{
    if (!m_fresh) {
        flush();
        load();
    }
    m_fresh = false;

    QList<QVariant> values(m_structure.columns.size());
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const char *bytes = m_records.at(i).bytes.constData();
        for (qsizetype c = 0; c < m_structure.columns.size(); ++c)
            values[c] = m_codec.value(m_structure.columns.at(c), bytes);
        receive(values, 0);
    }
}

bool ParadoxStorage::isReadOnly() const
{
    return m_structure.isReadOnly() || m_fileWriteProtected;
}

QString ParadoxStorage::readOnlyReason() const
{
    if (m_fileWriteProtected)
        return tr("文件 %1 是只读文件（没有写入权限），只能读取；去掉只读属性后重新加载才能修改")
            .arg(native(m_path));
    if (m_structure.keyFields > 0)
        return tr("表 %1 带有主键，本程序不维护它的索引，只能读取").arg(native(m_path));
    if (m_structure.writeProtected)
        return tr("表 %1 在文件头中设置了写保护，只能读取").arg(native(m_path));
    if (m_structure.isReadOnly())
        return tr("表 %1 不是普通的无主键表，只能读取").arg(native(m_path));
    return {};
}

void ParadoxStorage::checkWritable() const
{
    if (isReadOnly())
        throw ToolkitError(readOnlyReason(), ToolkitError::Kind::ReadOnly);
}

void ParadoxStorage::checkPosition(qsizetype pos, qsizetype end) const
{
    if (pos < 0 || pos > end)
        throw ToolkitError(tr("行号 %1 超出表 %2 的范围").arg(pos + 1).arg(tableName()));
}

void ParadoxStorage::checkWidth(const Row &row) const
{
    if (row.values.size() != m_structure.columns.size())
        throw ToolkitError(tr("行有 %1 个值，表 %2 有 %3 个字段")
                               .arg(row.values.size())
                               .arg(tableName())
                               .arg(m_structure.columns.size()),
            ToolkitError::Kind::InvalidValue);
}

QByteArray ParadoxStorage::merged(const QByteArray &stored, const QList<QVariant> &values) const
{
    // Only fields whose value changed are encoded again: the others keep their bytes, even
    // where decoding and encoding would not give them back (bytes that are not GBK, say).
    QByteArray bytes = stored;
    for (qsizetype i = 0; i < m_structure.columns.size(); ++i) {
        const auto &column = m_structure.columns.at(i);
        if (column.field.type == FieldType::Blob)
            continue;
        const QVariant current = m_codec.value(column, stored.constData());
        if (ParadoxEncoder::sameValue(column, current, values.at(i)))
            continue;
        if (column.field.type == FieldType::AutoInc)
            throw ToolkitError(tr("字段 %1 是自动编号，不能修改").arg(column.field.name),
                ToolkitError::Kind::ReadOnly);
        ParadoxEncoder::encode(column, values.at(i), bytes.data() + column.offset);
    }
    return bytes;
}

void ParadoxStorage::checkIsStored(qsizetype pos, const Row &row) const
{
    // A position alone may name another row once the caller's rows and ours disagree (after a
    // refused group, say); writing the caller's row back must change nothing of the stored one.
    const QByteArray &stored = m_records.at(pos).bytes;
    bool same = row.values.size() == m_structure.columns.size();
    if (same) {
        try {
            same = merged(stored, row.values) == stored;
        } catch (const ToolkitError &) {
            same = false;
        }
    }
    if (!same)
        throw ToolkitError(
            tr("表 %1 的第 %2 行已不是显示的那一行，本次修改没有写入，请重新加载后再试")
                .arg(tableName())
                .arg(pos + 1),
            ToolkitError::Kind::Conflict);
}

ToolkitError ParadoxStorage::changedElsewhere() const
{
    return StorageMessages::changedElsewhere(tr("文件 %1").arg(native(m_path)));
}

void ParadoxStorage::checkUnchanged(
    const ParadoxFileLock &lock, const ParadoxRecordList *onDisk) const
{
    // The lock may sit on a file that another program's rewrite has since renamed away.
    if (lock.identity() != m_identity || ParadoxFileLock::identityOf(m_path) != m_identity)
        throw changedElsewhere();
    if (lock.size() != m_fileSize || lock.read(0, m_structure.headerSize) != m_structure.header)
        throw changedElsewhere();
    if (!onDisk)
        return;
    const qint64 base = m_structure.headerSize;
    const QByteArray image = lock.read(base, m_fileSize - base);
    for (qsizetype i = 0; i < onDisk->size(); ++i) {
        const auto &record = onDisk->at(i);
        if (record.offset < 0)
            continue;
        if (record.offset - base + record.bytes.size() > image.size()
            || QByteArrayView(image).sliced(record.offset - base, record.bytes.size())
                != QByteArrayView(record.bytes))
            throw changedElsewhere();
    }
}

void ParadoxStorage::writeInPlace(qsizetype pos, const QByteArray &bytes)
{
    const auto &record = m_records.at(pos);
    ParadoxFileLock lock(m_path, ParadoxFileLock::Mode::Exclusive, WriteWaitMs);
    checkUnchanged(lock, nullptr);
    if (lock.read(record.offset, record.bytes.size()) != record.bytes)
        throw changedElsewhere();
    lock.write(record.offset, bytes);
}

void ParadoxStorage::rewrite()
{
    // The lock is held until the new file has replaced the old one: whoever holds the file or
    // forbids writing it stops the rewrite, and nobody writes between the check and the
    // rename. The snapshot holds what the file held before the group.
    ParadoxFileLock lock(m_path, ParadoxFileLock::Mode::Exclusive, WriteWaitMs);
    checkUnchanged(lock, m_snapshot ? &m_snapshot->records : nullptr);
    WholeFileWriter out(m_path);
    if (!out.open())
        throw lockedError(m_path, SystemError::explained(out.errorString()));
    const QByteArray header
        = ParadoxImage::writePacked(out, m_structure, m_autoIncrement, m_records);
    const qint64 size = out.size();
    if (!out.finish())
        throw writeError(m_path, SystemError::explained(out.errorString()));
#ifdef Q_OS_WIN
    // Windows renames nothing over a file that is open, whatever its sharing.
    lock.release();
#endif
    if (!out.commit())
        throw lockedError(m_path, SystemError::explained(out.errorString()));

    m_structure.header = header;
    m_fileSize = size;
    m_identity = ParadoxFileLock::identityOf(m_path);
    for (qsizetype i = 0; i < m_records.size(); ++i)
        m_records[i].offset = ParadoxImage::packedOffset(m_structure, i);
}

void ParadoxStorage::updateRow(qsizetype pos, const Row &before, const Row &after)
{
    // The stored bytes, not `before`, tell what changed: they are what is on disk.
    checkWritable();
    checkPosition(pos, m_records.size() - 1);
    checkWidth(after);
    checkIsStored(pos, before);
    const QByteArray stored = m_records.at(pos).bytes;
    const QByteArray bytes = merged(stored, after.values);
    if (bytes == stored)
        return;
    if (m_bulkDepth == 0)
        writeInPlace(pos, bytes);
    else
        m_pending = true;
    m_records[pos].bytes = bytes;
}

qint64 ParadoxStorage::insertRow(qsizetype pos, Row &row, const Neighbours &)
{
    checkWritable();
    checkPosition(pos, m_records.size());
    checkWidth(row);
    QByteArray bytes(m_structure.recordSize, '\0');
    bool counts = false;
    for (qsizetype i = 0; i < m_structure.columns.size(); ++i) {
        const auto &column = m_structure.columns.at(i);
        if (column.field.type == FieldType::AutoInc)
            counts = true;
        else if (column.field.type != FieldType::Blob)
            ParadoxEncoder::encode(column, row.values.at(i), bytes.data() + column.offset);
    }
    const qint64 next = counts ? m_autoIncrement + 1 : m_autoIncrement;
    if (next > std::numeric_limits<qint32>::max())
        throw ToolkitError(
            tr("表 %1 的自动编号已用完").arg(tableName()), ToolkitError::Kind::InvalidValue);
    for (const auto &column : std::as_const(m_structure.columns)) {
        if (column.field.type == FieldType::AutoInc)
            ParadoxEncoder::encode(column, next, bytes.data() + column.offset);
    }

    beginBulk();
    m_records.insert(pos, {bytes, -1});
    m_autoIncrement = next;
    m_pending = true;
    endBulk();

    for (qsizetype i = 0; i < m_structure.columns.size(); ++i) {
        if (m_structure.columns.at(i).field.type == FieldType::AutoInc)
            row.values[i] = next;
    }
    return 0;
}

void ParadoxStorage::deleteRow(qsizetype pos, const Row &row)
{
    checkWritable();
    checkPosition(pos, m_records.size() - 1);
    checkIsStored(pos, row);
    beginBulk();
    m_records.remove(pos);
    m_pending = true;
    endBulk();
}

void ParadoxStorage::deleteAllRows(qsizetype count, const RowAt &rowAt)
{
    checkWritable();
    if (count != m_records.size())
        throw ToolkitError(
            tr("表 %1 有 %2 行，不是显示的 %3 行，本次清空没有写入，请重新加载后再试")
                .arg(tableName())
                .arg(m_records.size())
                .arg(count),
            ToolkitError::Kind::Conflict);
    for (qsizetype pos = 0; pos < count; ++pos)
        checkIsStored(pos, rowAt(pos));
    beginBulk();
    m_records = ParadoxRecordList();
    m_pending = true;
    endBulk();
}

void ParadoxStorage::beginBulk()
{
    if (m_bulkDepth++ == 0) {
        m_snapshot = Snapshot {m_records, m_autoIncrement};
        m_flushedInGroup = false;
        m_groupOutcome = GroupOutcome::Kept;
    }
}

TableStorage::GroupOutcome ParadoxStorage::dropped() const
{
    return m_flushedInGroup ? GroupOutcome::Unknown : GroupOutcome::Dropped;
}

void ParadoxStorage::endBulk()
{
    if (m_bulkDepth == 0 || --m_bulkDepth > 0)
        return;
    if (m_pending) {
        try {
            rewrite();
        } catch (...) {
            // The file is as it was before the group; so is the memory from now on.
            m_records = std::move(m_snapshot->records);
            m_autoIncrement = m_snapshot->autoIncrement;
            m_snapshot.reset();
            m_pending = false;
            m_groupOutcome = dropped();
            throw;
        }
    }
    m_pending = false;
    m_snapshot.reset();
}

void ParadoxStorage::cancelBulk()
{
    if (m_bulkDepth == 0)
        return;
    // A flush inside the group may have written part of it: the file then holds the state of
    // that flush, which is what the snapshot holds too, so memory and file still agree.
    m_records = std::move(m_snapshot->records);
    m_autoIncrement = m_snapshot->autoIncrement;
    m_pending = false;
    m_groupOutcome = dropped();
    if (--m_bulkDepth == 0)
        m_snapshot.reset();
    else
        m_snapshot = Snapshot {m_records, m_autoIncrement};
}

void ParadoxStorage::flush()
{
    if (m_bulkDepth == 0 || !m_pending)
        return;
    rewrite();
    m_pending = false;
    m_flushedInGroup = true;
    m_snapshot = Snapshot {m_records, m_autoIncrement};
}
