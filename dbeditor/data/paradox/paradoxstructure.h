// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// The checked layout of a Paradox table file: header, fields and the chain of data blocks.
///
/// pxlib believes whatever a header says and can crash on a damaged file, so every number that
/// leads to a read (sizes, counts, block links, name areas) is checked here against the file
/// before pxlib sees it.
struct ParadoxStructure
{
    /// Header offsets this toolkit reads or rewrites; header numbers are little-endian.
    enum Offset : int {
        RecordSizeAt = 0x00,
        HeaderSizeAt = 0x02,
        FileTypeAt = 0x04,
        BlockKilobytesAt = 0x05,
        RecordCountAt = 0x06,
        UsedBlocksAt = 0x0A,
        FileBlocksAt = 0x0C,
        FirstBlockAt = 0x0E,
        LastBlockAt = 0x10,
        FieldCountAt = 0x21,
        KeyFieldsAt = 0x23,
        Encryption1At = 0x25,
        SortOrderAt = 0x29,
        WriteProtectedAt = 0x38,
        VersionAt = 0x39,
        MaxBlocksAt = 0x3A,
        AutoIncrementAt = 0x49,
        FirstFreeBlockAt = 0x4D,
        Encryption2At = 0x5C,
        CodePageAt = 0x6A,
    };

    /// Paradox field type codes as the header stores them.
    enum TypeCode : quint8 {
        AlphaCode = 0x01,
        DateCode = 0x02,
        ShortCode = 0x03,
        LongCode = 0x04,
        MoneyCode = 0x05,
        NumberCode = 0x06,
        LogicalCode = 0x09,
        MemoCode = 0x0C,
        BlobCode = 0x0D,
        FormattedMemoCode = 0x0E,
        OleCode = 0x0F,
        GraphicCode = 0x10,
        TimeCode = 0x14,
        TimestampCode = 0x15,
        AutoIncCode = 0x16,
        BcdCode = 0x17,
        BytesCode = 0x18,
    };

    static constexpr int BlockHeaderSize = 6;
    static constexpr int Version7 = 0x0C;
    static constexpr quint8 UnkeyedTable = 2;

    /// One stored field: its description and where its bytes sit in a record.
    struct Column
    {
        Field field;
        quint8 typeCode = 0;
        int offset = 0;
        int width = 0;
    };

    QByteArray header; ///< the first `headerSize` bytes of the file
    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    quint8 fileType = 0;
    quint8 version = 0;
    int keyFields = 0;
    bool writeProtected = false;
    quint16 codePage = 0;
    quint8 sortOrder = 0;
    qint64 autoIncrement = 0;
    QString tableName; ///< as the header says, which may differ from the file name
    QList<Column> columns;
    QList<int> blocks; ///< data block numbers in chain order
    QList<int> blockRecords; ///< records held by each of `blocks`
    QList<qint64> recordOffsets; ///< file offset of every record, in table order

    /// Checks a whole table file image; throws ToolkitError (Damaged, Unsupported) naming `path`.
    static ParadoxStructure check(const QByteArray &image, const QString &path);

    /// How many records a data block holds.
    int recordsPerBlock() const { return (blockSize - BlockHeaderSize) / recordSize; }
    /// File offset of data block `block` (numbered from 1).
    qint64 blockOffset(int block) const { return headerSize + qint64(block - 1) * blockSize; }
    /// True for tables this toolkit reads but never writes (keyed or write-protected).
    bool isReadOnly() const { return fileType != UnkeyedTable || keyFields > 0 || writeProtected; }

    /// The field type and record width of a header type code and size, or false when unknown.
    static bool describe(quint8 code, int size, FieldType *type, int *width);
};
