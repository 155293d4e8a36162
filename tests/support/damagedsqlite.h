// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A corpus of SQLite files whose item table is damaged in the ways a page of a real file breaks
// (a link to the wrong page, a page overwritten or cut off, a broken cell or record), for tests
// that every way of reading the table refuses it. Each file is made afresh: GEEM2.DB with
// StdItems (3000 rows, some long enough to overflow, small pages so that the table has a root
// over many leaves) and Magic (3000 rows), then changed byte by byte. Tests that use it link
// SQLite::SQLite3.

#include "otherconnection.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace DamagedSqlite {

/// The kinds of damage to StdItems, and one ("Magic only") that leaves StdItems whole.
inline QStringList kinds()
{
    return {QStringLiteral("leaf linked twice"), QStringLiteral("leaves swapped"),
        QStringLiteral("leaf of another table"), QStringLiteral("child beyond the end"),
        QStringLiteral("last child linked twice"), QStringLiteral("leaf of another type"),
        QStringLiteral("leaf zeroed"), QStringLiteral("cell pointer beyond the page"),
        QStringLiteral("cell pointer twice"), QStringLiteral("cell pointer into a cell"),
        QStringLiteral("cell count too high"), QStringLiteral("record header broken"),
        QStringLiteral("overflow beyond the end"), QStringLiteral("overflow into a leaf"),
        QStringLiteral("file cut short")};
}

namespace Detail {

struct Image
{
    QByteArray bytes;
    qint64 pageSize = 0;

    qint64 start(qint64 page) const { return (page - 1) * pageSize; }
    /// Where the b-tree header of `page` starts (after the file header on page 1).
    qint64 header(qint64 page) const { return start(page) + (page == 1 ? 100 : 0); }
    uint byte(qint64 at) const { return uchar(bytes.at(at)); }
    uint be16(qint64 at) const { return (byte(at) << 8) | byte(at + 1); }
    uint be32(qint64 at) const { return (be16(at) << 16) | be16(at + 2); }
    void set16(qint64 at, uint value)
    {
        bytes[at] = char(value >> 8);
        bytes[at + 1] = char(value);
    }
    void set32(qint64 at, uint value)
    {
        set16(at, value >> 16);
        set16(at + 2, value & 0xffff);
    }
    bool isInterior(qint64 page) const { return byte(header(page)) == 0x05; }
    /// The file offsets of the cells of `page`.
    QList<qint64> cells(qint64 page) const
    {
        const qint64 h = header(page);
        const qint64 pointers = h + (isInterior(page) ? 12 : 8);
        QList<qint64> offsets;
        for (uint i = 0; i < be16(h + 3); ++i)
            offsets.append(start(page) + be16(pointers + 2 * i));
        return offsets;
    }
    /// The leaves under an interior root, in order.
    QList<qint64> leaves(qint64 root) const
    {
        QList<qint64> pages;
        for (qint64 cell : cells(root))
            pages.append(be32(cell));
        pages.append(be32(header(root) + 8));
        return pages;
    }
    /// A variable-length integer at `at`; `length` gets its size in bytes.
    qint64 varint(qint64 at, int &length) const
    {
        qint64 value = 0;
        for (length = 1; length <= 9; ++length) {
            const uint b = byte(at + length - 1);
            if (length == 9)
                return (value << 8) | b;
            value = (value << 7) | (b & 0x7f);
            if (!(b & 0x80))
                return value;
        }
        return value;
    }
    /// Where the overflow page number of the first overflowing cell under `root` is, or -1.
    qint64 overflowLink(qint64 root) const
    {
        const qint64 usable = pageSize;
        const qint64 maxLocal = usable - 35;
        const qint64 minLocal = (usable - 12) * 32 / 255 - 23;
        for (qint64 leaf : leaves(root)) {
            for (qint64 cell : cells(leaf)) {
                int sizeLength = 0;
                int rowidLength = 0;
                const qint64 payload = varint(cell, sizeLength);
                varint(cell + sizeLength, rowidLength);
                if (payload <= maxLocal)
                    continue;
                qint64 local = minLocal + (payload - minLocal) % (usable - 4);
                if (local > maxLocal)
                    local = minLocal;
                return cell + sizeLength + rowidLength + local;
            }
        }
        return -1;
    }
};

} // namespace Detail

/// Writes the corpus file `path` with the damage `kind` (one of kinds(), "Magic only", or empty
/// for none). False when the file does not have the layout the damage needs.
inline bool make(const QString &path, const QString &kind)
{
    QFile::remove(path);
    qint64 itemsRoot = 0;
    qint64 magicRoot = 0;
    qint64 pages = 0;
    {
        OtherConnection db(path);
        if (db.exec(QStringLiteral(
                "PRAGMA page_size=1024;"
                "CREATE TABLE StdItems (Idx INTEGER, Name TEXT, StdMode INTEGER, Descr TEXT);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000)"
                " INSERT INTO StdItems SELECT x, '物品' || x, x % 90, CASE WHEN x % 500 = 0"
                " THEN printf('%.3000c', 'L') ELSE 'short' END FROM c;"
                "CREATE TABLE Magic (MagID INTEGER, MagName TEXT);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000)"
                " INSERT INTO Magic SELECT x + 100000, '技能' || x FROM c;"))
            != SQLITE_OK)
            return false;
        itemsRoot
            = db.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'StdItems'"))
                  .toLongLong();
        magicRoot
            = db.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Magic'"))
                  .toLongLong();
        pages = db.value(QStringLiteral("PRAGMA page_count")).toLongLong();
    }
    if (kind.isEmpty())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Detail::Image image {file.readAll(), 1024};
    file.close();
    if (itemsRoot < 2 || magicRoot < 2 || !image.isInterior(itemsRoot)
        || !image.isInterior(magicRoot) || image.cells(itemsRoot).size() < 4)
        return false;
    const QList<qint64> rootCells = image.cells(itemsRoot);
    const QList<qint64> leaves = image.leaves(itemsRoot);
    const qint64 leaf = leaves.at(1);
    const QList<qint64> leafCells = image.cells(leaf);
    const qint64 overflow = image.overflowLink(itemsRoot);
    if (leafCells.size() < 3 || overflow < 0)
        return false;
    const qint64 leafHeader = image.header(leaf);

    if (kind == QLatin1String("leaf linked twice")) {
        image.set32(rootCells[1], image.be32(rootCells[0]));
    } else if (kind == QLatin1String("leaves swapped")) {
        const uint first = image.be32(rootCells[0]);
        image.set32(rootCells[0], image.be32(rootCells[1]));
        image.set32(rootCells[1], first);
    } else if (kind == QLatin1String("leaf of another table")) {
        image.set32(rootCells[2], uint(image.leaves(magicRoot).at(0)));
    } else if (kind == QLatin1String("child beyond the end")) {
        image.set32(rootCells[2], uint(pages + 5));
    } else if (kind == QLatin1String("last child linked twice")) {
        image.set32(image.header(itemsRoot) + 8, uint(leaves.at(0)));
    } else if (kind == QLatin1String("leaf of another type")) {
        image.bytes[leafHeader] = char(0x0a); // an index leaf
    } else if (kind == QLatin1String("leaf zeroed")) {
        image.bytes.replace(image.start(leaf), image.pageSize, QByteArray(image.pageSize, '\0'));
    } else if (kind == QLatin1String("cell pointer beyond the page")) {
        image.set16(leafHeader + 8, 0xfff0);
    } else if (kind == QLatin1String("cell pointer twice")) {
        image.set16(leafHeader + 10, image.be16(leafHeader + 8));
    } else if (kind == QLatin1String("cell pointer into a cell")) {
        image.set16(leafHeader + 10, image.be16(leafHeader + 10) + 3);
    } else if (kind == QLatin1String("cell count too high")) {
        image.set16(leafHeader + 3, image.be16(leafHeader + 3) + 3);
    } else if (kind == QLatin1String("record header broken")) {
        // The record's header size, past the cell's payload size and rowid.
        int sizeLength = 0;
        int rowidLength = 0;
        image.varint(leafCells[1], sizeLength);
        image.varint(leafCells[1] + sizeLength, rowidLength);
        image.bytes[leafCells[1] + sizeLength + rowidLength] = char(0x7f);
    } else if (kind == QLatin1String("overflow beyond the end")) {
        image.set32(overflow, uint(pages + 3));
    } else if (kind == QLatin1String("overflow into a leaf")) {
        image.set32(overflow, uint(leaves.at(3)));
    } else if (kind == QLatin1String("file cut short")) {
        // From the table's last leaf on, as a copy that stopped early leaves it.
        image.bytes.truncate(image.start(*std::max_element(leaves.cbegin(), leaves.cend())));
    } else if (kind == QLatin1String("Magic only")) {
        image.set32(image.cells(magicRoot).at(1), uint(pages + 9));
    } else {
        return false;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(image.bytes) == image.bytes.size();
}

} // namespace DamagedSqlite
