// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoximage.h"
#include "common/systemerror.h"
#include "data/storagemessages.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "common/wholefilewriter.h"
#include "data/paradox/paradoxencoder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QtEndian>

#include <cstring>

namespace {

using S = ParadoxStructure;

// Produces the bytes of whole Paradox tables. emptyTable() builds the header of a new table
// without data blocks; writePacked() takes the header of a structure, sets its counters and
// streams it with all records to a WholeFileWriter. Blocks are numbered from 1, follow each other
// in file order and are full except perhaps the last. packedOffset() computes positions from that
// same layout, so the two must change together. Block numbers and counts are stored in 16 bits,
// which sets this limit.
constexpr int MaxBlocks = 0xFFFF;
// Size of the fixed table name area, including its closing zero byte.
constexpr int TableNameLength = 261;
// Counted in GBK bytes, not characters: 12 Chinese characters fit, 13 take 26 bytes and do not.
constexpr int MaxFieldNameLength = 25;
constexpr quint16 ChineseCodePage = 936;
/// The BDE language driver "Paradox China 936", which the real server tables carry.
constexpr quint8 ChineseSortOrder = 0x03;
// sizeof counts the closing zero too, so this takes 6 bytes in the header.
constexpr char ChineseSortOrderName[] = "china";

// Header and block numbers are little-endian, unlike the big-endian field values inside records.
// Only the low 16 bits are kept, so callers must check ranges first.
void put16(QByteArray &bytes, int at, int value)
{
    qToLittleEndian<quint16>(quint16(value), bytes.data() + at);
}

void put32(QByteArray &bytes, int at, qint64 value)
{
    qToLittleEndian<quint32>(quint32(value), bytes.data() + at);
}

// `why` arrives untranslated, marked with QT_TRANSLATE_NOOP at the call, and is translated here.
[[noreturn]] void badField(
    const Field &field, const char *why, ToolkitError::Kind kind = ToolkitError::Kind::InvalidValue)
{
    throw ToolkitError(QCoreApplication::translate("ParadoxImage", "不能建立字段 %1：%2")
                           .arg(field.name, QCoreApplication::translate("ParadoxImage", why)),
        kind);
}

/// The header type code and record width of a field of a new table.
std::pair<quint8, int> storedForm(const Field &field)
{
    switch (field.type) {
    case FieldType::Alpha:
        // The header keeps each width in a single byte, hence the upper limit of 255. The other
        // types have a fixed width and ignore `size`.
        if (field.size < 1 || field.size > 255)
            badField(field, QT_TRANSLATE_NOOP("ParadoxImage", "字符字段的宽度须在 1 到 255 之间"));
        return {S::AlphaCode, field.size};
    case FieldType::Short:
        return {S::ShortCode, 2};
    case FieldType::Long:
        return {S::LongCode, 4};
    case FieldType::AutoInc:
        return {S::AutoIncCode, 4};
    case FieldType::Number:
        return {S::NumberCode, 8};
    case FieldType::Money:
        return {S::MoneyCode, 8};
    case FieldType::Logical:
        return {S::LogicalCode, 1};
    case FieldType::Date:
        return {S::DateCode, 4};
    default:
        badField(field, QT_TRANSLATE_NOOP("ParadoxImage", "Paradox 表不支持这种字段类型"),
            ToolkitError::Kind::Unsupported);
    }
}

} // namespace

namespace ParadoxImage {

// `pos` counts from 0 while blocks count from 1. With 20 records per block, record 45 is in block
// 3 (45 / 20 + 1) at slot 5.
qint64 packedOffset(const ParadoxStructure &structure, qsizetype pos)
{
    const int perBlock = structure.recordsPerBlock();
    return structure.blockOffset(int(pos / perBlock) + 1) + S::BlockHeaderSize
        + qint64(pos % perBlock) * structure.recordSize;
}

// Returns the header as written, with its new counters. This only appends to `out`; finishing the
// file is left to the caller.
QByteArray writePacked(WholeFileWriter &out, const ParadoxStructure &structure,
    qint64 autoIncrement, const ParadoxRecordList &records)
{
    const qsizetype count = records.size();
    const int perBlock = structure.recordsPerBlock();
    // Rounds up: 45 records at 20 per block need 3 blocks, and no records need none.
    const qint64 blockCount = (count + perBlock - 1) / perBlock;
    if (blockCount > MaxBlocks)
        throw ToolkitError(
            QCoreApplication::translate("ParadoxImage", "表太大：%1 条记录超出 Paradox 表的容量")
                .arg(count));
    const int blocks = int(blockCount);

    // The copy detaches on the first write, so the caller's structure keeps its old header.
    QByteArray header = structure.header;
    put32(header, S::RecordCountAt, count);
    put16(header, S::UsedBlocksAt, blocks);
    put16(header, S::FileBlocksAt, blocks);
    // Block 0 does not exist, so 0 stands for "none": an empty table has neither a first nor a
    // last block.
    put16(header, S::FirstBlockAt, blocks > 0 ? 1 : 0);
    put16(header, S::LastBlockAt, blocks);
    put16(header, S::MaxBlocksAt, blocks);
    put16(header, S::FirstFreeBlockAt, 0);
    put32(header, S::AutoIncrementAt, autoIncrement);

    const auto put = [&out](QByteArrayView bytes) {
        if (!out.append(bytes))
            throw ToolkitError(StorageMessages::writeFailed(
                QDir::toNativeSeparators(out.target()), SystemError::explained(out.errorString())));
    };
    // Blocks go out in pieces of about a mebibyte, not one system call each.
    const qsizetype blocksPerPiece = std::max<qsizetype>(1, (1 << 20) / structure.blockSize);
    // The header shares the first piece with the first blocks. With 2048-byte blocks, a piece
    // holds 512 of them.
    QByteArray piece = header;
    for (int b = 1; b <= blocks; ++b) {
        const qsizetype at = piece.size();
        // The zero fill covers the unused space behind the last record of a block. Resizing may
        // move the buffer, so the block pointer is taken only afterwards.
        piece.resize(at + structure.blockSize, '\0');
        char *const block = piece.data() + at;
        const qsizetype first = qsizetype(b - 1) * perBlock;
        const int inBlock = int(std::min<qsizetype>(perBlock, count - first));
        // Links to the next block, with 0 ending the chain; the line below links back to the
        // previous one, which is 0 for block 1.
        qToLittleEndian<quint16>(quint16(b < blocks ? b + 1 : 0), block);
        qToLittleEndian<quint16>(quint16(b - 1), block + 2);
        // Holds the offset of the last record from the first, not a count: 20 records of 100 bytes
        // give 1900, a single record gives 0.
        qToLittleEndian<quint16>(quint16((inBlock - 1) * structure.recordSize), block + 4);
        for (int k = 0; k < inBlock; ++k) {
            // Each record must hold at least `recordSize` bytes, as exactly that many are copied.
            const QByteArray &bytes = records.at(first + k).bytes;
            std::memcpy(block + S::BlockHeaderSize + k * structure.recordSize, bytes.constData(),
                structure.recordSize);
        }
        if (b % blocksPerPiece == 0) {
            put(piece);
            piece.clear();
        }
    }
    // Sends what the loop left over; for an empty table that is the header alone.
    put(piece);
    return header;
}

// The header is the whole file of a table without records: the counters and block numbers keep the
// zeros they are filled with.
QByteArray emptyTable(const QString &tableName, const QList<Field> &fields)
{
    if (fields.isEmpty() || fields.size() > 255)
        throw ToolkitError(
            QCoreApplication::translate("ParadoxImage", "Paradox 表须有 1 到 255 个字段"),
            ToolkitError::Kind::InvalidValue);
    QList<QByteArray> names;
    QList<std::pair<quint8, int>> forms;
    QSet<QString> seen;
    int recordSize = 0;
    for (const Field &field : fields) {
        const auto name = Gbk::encode(field.name);
        // Names are stored one after another, each ended by a zero byte, so a zero inside a name
        // would cut it short.
        if (!name || name->isEmpty() || name->size() > MaxFieldNameLength || name->contains('\0'))
            badField(
                field, QT_TRANSLATE_NOOP("ParadoxImage", "字段名须为 1 到 25 个字节的 GBK 文字"));
        // Names that differ only in case, such as "ID" and "id", count as duplicates.
        if (seen.contains(field.name.toLower()))
            badField(field, QT_TRANSLATE_NOOP("ParadoxImage", "字段名重复"));
        seen.insert(field.name.toLower());
        names.append(*name);
        forms.append(storedForm(field));
        recordSize += forms.last().second;
    }
    // Takes the smallest block that holds one record and the block header: a 5000-byte record goes
    // from 2048 through 4096 to 8192. 32768 is the largest size tried.
    int blockSize = 2048;
    while (blockSize - S::BlockHeaderSize < recordSize && blockSize < 32768)
        blockSize *= 2;
    if (blockSize - S::BlockHeaderSize < recordSize)
        throw ToolkitError(
            QCoreApplication::translate("ParadoxImage", "记录太长：%1 字节").arg(recordSize),
            ToolkitError::Kind::InvalidValue);

    const int fieldCount = int(fields.size());
    int namesLength = 0;
    for (const QByteArray &name : names)
        namesLength += int(name.size()) + 1;
    // Layout after the fixed 0x78 bytes, as the BDE writes it: field types and sizes, a pointer
    // to the table name, one pointer per field name, the table name, the field names, the field
    // numbers and the name of the sort order.
    const int fieldInfoAt = 0x78;
    // Three fields named ID, Name and Lv give: pointer to the table name at 126, table name at
    // 142, field names at 403, field numbers at 414, sort order name at 420, end at 426.
    const int tableNamePointerAt = fieldInfoAt + 2 * fieldCount;
    const int tableNameAt = tableNamePointerAt + 4 + 4 * fieldCount;
    const int fieldNamesAt = tableNameAt + TableNameLength;
    const int fieldNumbersAt = fieldNamesAt + namesLength;
    const int sortOrderNameAt = fieldNumbersAt + 2 * fieldCount;
    const int realHeaderSize = sortOrderNameAt + int(sizeof ChineseSortOrderName);
    // Rounds up to a multiple of 2048: 426 becomes 2048, 2049 becomes 4096.
    const int headerSize = (realHeaderSize + 0x7FF) / 0x800 * 0x800;

    // Everything not set below stays zero, which also provides the zero bytes that end the names.
    QByteArray h(headerSize, '\0');
    put16(h, S::RecordSizeAt, recordSize);
    put16(h, S::HeaderSizeAt, headerSize);
    h[S::FileTypeAt] = char(S::UnkeyedTable);
    // Stored in units of 1024 bytes, so 2048 is written as 2 and 32768 as 32.
    h[S::BlockKilobytesAt] = char(blockSize / 1024);
    put16(h, S::FieldCountAt, fieldCount);
    put32(h, S::Encryption1At, 0xFF00FF00u); // "see the second header part": not encrypted
    h[S::SortOrderAt] = char(ChineseSortOrder);
    h[0x2D] = 2; // change counters, as a freshly created table has them
    h[0x2E] = 1;
    // Run-time pointers in the BDE; any value will do, these point at what they name.
    put32(h, 0x30, tableNamePointerAt);
    put32(h, 0x34, fieldInfoAt);
    h[S::VersionAt] = char(S::Version7);
    h[0x3E] = 0x1F;
    h[0x3F] = 0x0F;
    put16(h, 0x51, realHeaderSize);
    h[0x56] = 0x20;
    put16(h, 0x58, 0x0100 | S::Version7);
    put16(h, 0x5A, 0x0100 | S::Version7);
    put32(h, 0x60, QDateTime::currentSecsSinceEpoch());
    put16(h, 0x64, fieldCount + 1);
    // Built from the same lengths as the layout above, so a change there has to be carried over
    // here and to offset 0x6E. Three fields with 11 bytes of names give 326 here and 332 there.
    put16(h, 0x66, 0x20 + fieldCount * 6 + 4 + TableNameLength + namesLength);
    put16(h, S::CodePageAt, ChineseCodePage);
    h[0x6C] = 1;
    h[0x6D] = 1;
    put16(h, 0x6E, 0x18 + fieldCount * 8 + 4 + TableNameLength + namesLength + 8);

    for (int i = 0; i < fieldCount; ++i) {
        h[fieldInfoAt + 2 * i] = char(forms.at(i).first);
        h[fieldInfoAt + 2 * i + 1] = char(forms.at(i).second);
    }
    // Pointers in the header are offsets from the start of the file.
    put32(h, tableNamePointerAt, tableNameAt);
    const auto encodedName = Gbk::encode(tableName);
    if (!encodedName)
        throw ToolkitError(
            QCoreApplication::translate("ParadoxImage", "表名 %1 含有GBK无法表示的字符")
                .arg(tableName),
            ToolkitError::Kind::InvalidValue);
    // The name area ends with at least one zero byte.
    const QByteArray name = ParadoxEncoder::cutToWidth(*encodedName, TableNameLength - 1);
    // The cut leaves at most 260 of the 261 bytes used.
    std::memcpy(h.data() + tableNameAt, name.constData(), name.size());
    int at = fieldNamesAt;
    for (int i = 0; i < fieldCount; ++i) {
        // Pointer, name and number of a field must keep the same order as its type and width
        // above. Numbers start at 1.
        put32(h, tableNamePointerAt + 4 + 4 * i, at);
        std::memcpy(h.data() + at, names.at(i).constData(), names.at(i).size());
        // The extra byte skips the zero that ends the name, matching the + 1 counted in
        // `namesLength`.
        at += int(names.at(i).size()) + 1;
        put16(h, fieldNumbersAt + 2 * i, i + 1);
    }
    std::memcpy(h.data() + sortOrderNameAt, ChineseSortOrderName, sizeof ChineseSortOrderName);
    return h;
}

} // namespace ParadoxImage
