// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxstructure.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

// Checks the image of a table file before a reader relies on it and turns its header into a
// ParadoxStructure. The check runs from the outside in: fixed header numbers, then field
// descriptions and names, then the chain of data blocks. Each stage reads only where an earlier
// one has proven the bytes exist, so the order of the tests matters. describe gives the type and
// record width for a field's code, and the widths must add up to the record size. A failed test
// throws Damaged, while an encrypted table throws Unsupported.
QString tr(const char *text)
{
    return QCoreApplication::translate("ParadoxStructure", text);
}

// The reason arrives with its own numbers filled in. Both texts go into one arg call, which
// replaces %1 and %2 in a single pass, so a percent sign in the path is not taken for a
// placeholder.
ToolkitError damaged(const QString &path, const QString &reason)
{
    return ToolkitError(QCoreApplication::translate("ParadoxStructure",
                            "文件 %1 已损坏或不是 "
                            "Paradox 表：%2")
                            .arg(QDir::toNativeSeparators(path), reason),
        ToolkitError::Kind::Damaged);
}

} // namespace

// The width differs from the declared size only for BCD. On false the outputs must not be used:
// width is already set, and type stays untouched for an unknown code.
bool ParadoxStructure::describe(quint8 code, int size, FieldType *type, int *width)
{
    *width = size;
    switch (code) {
    case AlphaCode:
        *type = FieldType::Alpha;
        return size >= 1 && size <= 255;
    case DateCode:
        *type = FieldType::Date;
        return size == 4;
    case ShortCode:
        *type = FieldType::Short;
        return size == 2;
    case LongCode:
        *type = FieldType::Long;
        return size == 4;
    case AutoIncCode:
        *type = FieldType::AutoInc;
        return size == 4;
    case MoneyCode:
        *type = FieldType::Money;
        return size == 8;
    case NumberCode:
        *type = FieldType::Number;
        return size == 8;
    case LogicalCode:
        *type = FieldType::Logical;
        return size == 1;
    case TimeCode:
        *type = FieldType::Blob;
        return size == 4;
    case TimestampCode:
        *type = FieldType::Blob;
        return size == 8;
    case BcdCode:
        // The header keeps the number of decimals; the stored value always takes 17 bytes.
        *type = FieldType::Blob;
        *width = 17;
        return size <= 32;
    case BytesCode:
        *type = FieldType::Blob;
        return size >= 1 && size <= 255;
    case MemoCode:
    case BlobCode:
    case FormattedMemoCode:
    case OleCode:
    case GraphicCode:
        // A leader of up to 240 bytes kept in the record plus 10 bytes pointing into the .MB file.
        *type = FieldType::Blob;
        return size >= 10 && size <= 250;
    default:
        return false;
    }
}

ParadoxStructure ParadoxStructure::check(const QByteArray &image, const QString &path)
{
    const auto *data = reinterpret_cast<const uchar *>(image.constData());
    const qint64 fileSize = image.size();
    // Neither reader tests its offset, so each call has to follow a test that keeps it inside the
    // image.
    const auto u16 = [data](qint64 at) { return int(qFromLittleEndian<quint16>(data + at)); };
    const auto u32 = [data](qint64 at) { return qFromLittleEndian<quint32>(data + at); };

    // The shorter header form is 0x58 bytes, which covers the fixed numbers up to the
    // autoincrement value at 0x49. Numbers beyond it are read only once the longer form is proven.
    if (fileSize < 0x58)
        throw damaged(path, tr("文件太短"));

    ParadoxStructure s;
    s.recordSize = u16(RecordSizeAt);
    s.headerSize = u16(HeaderSizeAt);
    s.fileType = data[FileTypeAt];
    s.version = data[VersionAt];
    const int blockKilobytes = data[BlockKilobytesAt];

    // Types 0 and 2 are data tables; the others are index files.
    if (s.fileType != 0 && s.fileType != UnkeyedTable)
        throw damaged(path, tr("不是数据表（文件类型 %1）").arg(s.fileType));
    if (s.version < 3 || s.version > Version7)
        throw damaged(path, tr("未知的文件版本 0x%1").arg(s.version, 2, 16, QLatin1Char('0')));
    if (blockKilobytes < 1 || blockKilobytes > 32)
        throw damaged(path, tr("数据块大小 %1 KB 不合理").arg(blockKilobytes));
    s.blockSize = blockKilobytes * 1024;

    // Tables from Paradox 4 on carry a second header part (code page, ...) up to 0x78.
    const bool hasDataHeader = s.version >= 5;
    const int fieldInfoAt = hasDataHeader ? 0x78 : 0x58;
    if (s.headerSize < fieldInfoAt || s.headerSize > fileSize)
        throw damaged(path, tr("表头长度 %1 不合理").arg(s.headerSize));
    // A record has to fit in one block after the 6-byte block header, so at most 2042 bytes in a 2
    // KB block. The lower limit also keeps the later divisions by recordSize from dividing by
    // zero.
    if (s.recordSize < 1 || s.recordSize > s.blockSize - BlockHeaderSize)
        throw damaged(path, tr("记录长度 %1 不合理").arg(s.recordSize));

    const quint32 encryption1 = u32(Encryption1At);
    const quint32 encryption2 = hasDataHeader ? u32(Encryption2At) : 0;
    // In the longer header form, 0xFF00FF00 in the first word does not decide alone: the table
    // then counts as encrypted only if the second word is not zero.
    const bool encrypted = hasDataHeader
        ? (encryption1 != 0 && (encryption1 != 0xFF00FF00u || encryption2 != 0))
        : encryption1 != 0;
    if (encrypted)
        throw ToolkitError(
            QCoreApplication::translate("ParadoxStructure", "表 %1 有密码保护，不支持加密的表")
                .arg(QDir::toNativeSeparators(path)),
            ToolkitError::Kind::Unsupported);

    const auto fieldCount = qint16(u16(FieldCountAt));
    if (fieldCount < 1 || fieldCount > 255)
        throw damaged(path, tr("字段数 %1 不合理").arg(fieldCount));
    // Field descriptions, a table-name pointer and one name pointer per field, then the names.
    const int tableNameLength = s.version == Version7 ? 261 : 79;
    // With 3 fields and version 0x0C this is 120 + 6 + 4 + 12 = 142; the table name area takes 261
    // bytes, so the field names start at 403.
    qint64 at = fieldInfoAt + qint64(fieldCount) * 2 + 4 + qint64(fieldCount) * 4;
    if (at + tableNameLength > s.headerSize)
        throw damaged(path, tr("表名或字段名超出表头"));
    {
        const char *name = image.constData() + at;
        const auto *end = static_cast<const char *>(std::memchr(name, 0, tableNameLength));
        s.tableName = Gbk::decode(QByteArrayView(name, end ? end - name : tableNameLength));
    }
    at += tableNameLength;

    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
        Column column;
        column.typeCode = data[fieldInfoAt + 2 * i];
        const int declared = data[fieldInfoAt + 2 * i + 1];
        const auto *start = image.constData() + at;
        // The search ends with the header, so an unterminated name is refused instead of running
        // into the data blocks. With no header bytes left, memchr finds nothing and the same error
        // follows.
        const auto *end = static_cast<const char *>(std::memchr(start, 0, s.headerSize - at));
        if (!end)
            throw damaged(path, tr("表名或字段名超出表头"));
        if (end == start)
            throw damaged(path, tr("第 %1 个字段没有名字").arg(i + 1));
        column.field.name = Gbk::decode(QByteArrayView(start, end - start));
        at += end - start + 1;
        if (!describe(column.typeCode, declared, &column.field.type, &column.width))
            throw damaged(path,
                tr("字段 %1 的类型 0x%2 或长度 %3 不合理")
                    .arg(column.field.name)
                    .arg(column.typeCode, 2, 16, QLatin1Char('0'))
                    .arg(declared));
        // Editors see a width only where the user chose one, as the BDE reports it.
        const bool sized
            = column.field.type == FieldType::Alpha || column.field.type == FieldType::Blob;
        column.field.size = sized ? declared : 0;
        // Fields follow each other without gaps: widths 10, 4 and 8 give offsets 0, 10 and 14 and
        // need a record size of 22.
        column.offset = offset;
        offset += column.width;
        s.columns.append(column);
    }
    if (offset != s.recordSize)
        throw damaged(
            path, tr("各字段长度之和 %1 与记录长度 %2 不符").arg(offset).arg(s.recordSize));

    s.keyFields = qint16(u16(KeyFieldsAt));
    s.writeProtected = data[WriteProtectedAt] != 0;
    s.codePage = hasDataHeader ? quint16(u16(CodePageAt)) : 0;
    s.sortOrder = data[SortOrderAt];
    s.autoIncrement = qint32(u32(AutoIncrementAt));

    const int fileBlocks = u16(FileBlocksAt);
    // Every block the header counts must lie inside the file, chained or not, so the loop below
    // can read any block number up to fileBlocks. Extra bytes at the end are accepted.
    const qint64 needed = s.headerSize + qint64(fileBlocks) * s.blockSize;
    if (needed > fileSize)
        throw damaged(path, tr("文件被截断：应有 %1 字节，实际 %2 字节").arg(needed).arg(fileSize));

    // Follow the chain from the first block: table order is chain order, not file order.
    const qint64 recordCount = u32(RecordCountAt);
    const int firstBlock = u16(FirstBlockAt);
    const int lastBlock = u16(LastBlockAt);
    const int perBlock = s.recordsPerBlock();
    if (firstBlock > fileBlocks || (firstBlock == 0 && recordCount != 0))
        throw damaged(path, tr("第一个数据块 %1 不存在").arg(firstBlock));
    // Tested before the reserve, so a damaged count cannot ask for more memory than the blocks
    // could justify.
    if (recordCount > qint64(fileBlocks) * perBlock)
        throw damaged(path, tr("记录数 %1 与数据块中的记录不符").arg(recordCount));
    s.recordOffsets.reserve(recordCount);
    // Indexed by block number, with 0 unused. A block met twice means the chain loops, and a loop
    // of empty blocks would otherwise never end.
    std::vector<bool> seen(fileBlocks + 1, false);
    qint64 total = 0;
    int previous = 0;
    for (int block = firstBlock; block != 0;) {
        if (block > fileBlocks || seen[block])
            throw damaged(path, tr("数据块链接错误（块 %1 之后）").arg(previous));
        seen[block] = true;
        const qint64 blockAt = s.blockOffset(block);
        const int next = u16(blockAt);
        const int back = u16(blockAt + 2);
        const int lastRecordAt = qint16(u16(blockAt + 4));
        // Since previous starts at 0, the first block must have 0 as its back link.
        if (back != previous)
            throw damaged(path, tr("数据块 %1 的反向链接错误").arg(block));
        // The block header holds the offset of its last record; an empty block says -recordSize.
        if (lastRecordAt < -s.recordSize || (lastRecordAt + s.recordSize) % s.recordSize != 0
            || lastRecordAt / s.recordSize + 1 > perBlock)
            throw damaged(path, tr("数据块 %1 的记录数不合理").arg(block));
        // With a record size of 100, a stored 200 means 3 records and -100 means none; -50 was
        // refused above because 50 is not a multiple of 100.
        const int count = lastRecordAt / s.recordSize + 1;
        s.blocks.append(block);
        s.blockRecords.append(count);
        total += count;
        // Stops collecting offsets once the header's count is exceeded; the test after the loop
        // then reports the mismatch.
        if (total > recordCount)
            break;
        for (int k = 0; k < count; ++k)
            s.recordOffsets.append(blockAt + BlockHeaderSize + qint64(k) * s.recordSize);
        previous = block;
        block = next;
    }
    if (total != recordCount)
        throw damaged(path, tr("记录数 %1 与数据块中的记录不符").arg(recordCount));
    // Without a chain previous is still 0, so the header must then name 0 as its last block too.
    if (previous != lastBlock)
        throw damaged(path, tr("最后一个数据块 %1 与链接不符").arg(lastBlock));

    s.header = image.left(s.headerSize);
    return s;
}
