// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessfileheader.h"
#include "common/systemerror.h"

#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AccessFileHeader", text);
}

[[noreturn]] void damaged(const QString &path)
{
    throw ToolkitError(
        tr("不是Access数据库文件，或文件已损坏：%1").arg(QDir::toNativeSeparators(path)),
        ToolkitError::Kind::Damaged);
}

constexpr qint64 versionOffset = 0x14;
constexpr int catalogPage = 2; // the table definition of MSysObjects
constexpr char tableDefinition = 2; // page type of a table definition

} // namespace

// The order of the checks matters: the version decides the page size, and the size and catalog
// checks need the page size.
AccessFileHeader AccessFileHeader::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw ToolkitError(tr("找不到Access数据库文件：%1").arg(QDir::toNativeSeparators(path)),
            ToolkitError::Kind::Missing);
    if (!info.isFile())
        damaged(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolkitError(
            tr("无法读取Access数据库文件：%1\n%2")
                .arg(QDir::toNativeSeparators(path), SystemError::explained(file.errorString())));

    // Reads 24 bytes: a 4-byte mark, a 16-byte signature and a 4-byte version. The length check
    // below makes indexing `head` valid for short or empty files.
    const QByteArray head = file.read(versionOffset + 4);
    if (head.size() < versionOffset + 4 || !head.startsWith(QByteArrayView("\x00\x01\x00\x00", 4)))
        damaged(path);
    // The 16 bytes are 15 characters and their closing zero, hence the explicit lengths in the
    // comparisons.
    const QByteArray signature = head.mid(4, 16);
    if (signature != QByteArrayView("Standard Jet DB\0", 16)
        && signature != QByteArrayView("Standard ACE DB\0", 16))
        damaged(path);

    AccessFileHeader header;
    // Without the unsigned cast, a byte such as 0xFF could turn negative where `char` is signed
    // and slip past the `> 6` test.
    header.m_version = static_cast<unsigned char>(head[versionOffset]);
    if (head[versionOffset + 1] != 0 || head[versionOffset + 2] != 0 || head[versionOffset + 3] != 0
        || header.m_version > 6)
        throw ToolkitError(
            tr("不支持这个版本的Access数据库文件：%1").arg(QDir::toNativeSeparators(path)),
            ToolkitError::Kind::Unsupported);

    // Access always writes whole pages, and the catalog's table definition is page 2.
    const qint64 size = file.size();
    const int page = header.pageSize();
    // Pages count from 0, so page 2 needs three whole pages: at least 6144 bytes for Jet 3 and
    // 12288 for later formats.
    if (size % page != 0 || size < (catalogPage + 1) * page)
        damaged(path);
    char pageType = 0;
    // The page type is the first byte of the page, at offset 4096 for Jet 3 and 8192 otherwise. A
    // failed seek or read counts as damage too.
    if (!file.seek(qint64(catalogPage) * page) || !file.getChar(&pageType)
        || pageType != tableDefinition)
        damaged(path);
    return header;
}
