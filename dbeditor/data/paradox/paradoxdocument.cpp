// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/paradox/paradoxdocument.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

// Debian's paradox.h includes iconv.h, which belongs outside the extern "C" block below. pxlib
// for Windows is built without iconv, and MinGW has no iconv.h.
#if __has_include(<iconv.h>)
#include <iconv.h>
#endif
// paradox.h declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace {

/// Days from 1 January of year 1 (day 1 in Paradox) to the Julian day of that date, minus one.
constexpr qint64 ParadoxDateEpoch = 1721425;

FILE *openForReading(const QString &path, const QByteArray &image)
{
#ifdef Q_OS_UNIX
    // The checked image in memory: no second read of the file and no system call per record.
    if (!image.isEmpty())
        return fmemopen(const_cast<char *>(image.constData()), size_t(image.size()), "rb");
#else
    Q_UNUSED(image);
#endif
#ifdef Q_OS_WIN
    // Binary mode and a wide name: pxlib's own fopen(name, "r") would be text mode there.
    return _wfopen(reinterpret_cast<const wchar_t *>(path.utf16()), L"rb");
#else
    return std::fopen(QFile::encodeName(path).constData(), "rb");
#endif
}

bool isBlank(const char *bytes, int width)
{
    for (int i = 0; i < width; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

} // namespace

ParadoxDocument::ParadoxDocument()
    : m_doc(PX_new3(&ParadoxDocument::onError, nullptr, nullptr, nullptr, this))
{
    if (!m_doc)
        throw ToolkitError(QCoreApplication::translate("ParadoxDocument", "内存不足"));
}

ParadoxDocument::~ParadoxDocument()
{
    PX_delete(m_doc);
}

void ParadoxDocument::onError(px_doc *, int level, const char *message, void *self)
{
    if (level != PX_Warning && self)
        static_cast<ParadoxDocument *>(self)->m_error = QString::fromLocal8Bit(message);
}

void ParadoxDocument::fail(const QString &reason) const
{
    QString text = QCoreApplication::translate("ParadoxDocument", "读取文件 %1 失败：%2")
                       .arg(QDir::toNativeSeparators(m_path), reason);
    if (!m_error.isEmpty())
        text += QStringLiteral(" (%1)").arg(m_error);
    throw ToolkitError(text, ToolkitError::Kind::Damaged);
}

void ParadoxDocument::open(
    const QString &path, const ParadoxStructure &structure, const QByteArray &image)
{
    m_path = path;
    FILE *file = openForReading(path, image);
    if (!file)
        throw ToolkitError(
            QCoreApplication::translate("ParadoxDocument", "无法打开文件 %1（可能被其他程序占用）")
                .arg(QDir::toNativeSeparators(path)),
            ToolkitError::Kind::Locked);
    if (PX_open_fp(m_doc, file) < 0) {
        std::fclose(file);
        fail(QCoreApplication::translate("ParadoxDocument", "pxlib 不能打开它"));
    }
    // From here PX_close closes the file, as after PX_open_file.
    m_doc->px_stream->close = px_true;

    if (PX_get_num_fields(m_doc) != structure.columns.size()
        || PX_get_recordsize(m_doc) != structure.recordSize
        || PX_get_num_records(m_doc) != structure.recordOffsets.size())
        fail(QCoreApplication::translate("ParadoxDocument", "pxlib 读到的表结构不同"));
    for (int i = 0; i < structure.columns.size(); ++i) {
        const pxfield_t *field = PX_get_field(m_doc, i);
        const auto &column = structure.columns.at(i);
        if (!field || quint8(field->px_ftype) != column.typeCode || field->px_flen != column.width)
            fail(QCoreApplication::translate("ParadoxDocument", "pxlib 读到的字段 %1 不同")
                     .arg(column.field.name));
    }
}

QList<QByteArray> ParadoxDocument::readRecords(const ParadoxStructure &structure)
{
    // pxlib locates record n by adding up block sizes from the first block on every call, which
    // makes reading a whole table quadratic. Its block list is public in paradox.h: showing it
    // one block at a time keeps each lookup constant. The list is put back before PX_delete
    // frees it.
    auto *const index = static_cast<pxpindex_t *>(m_doc->px_indexdata);
    const int indexLength = m_doc->px_indexdatalen;
    struct Restore
    {
        pxdoc_t *doc;
        pxpindex_t *index;
        int length;
        ~Restore()
        {
            doc->px_indexdata = index;
            doc->px_indexdatalen = length;
        }
    } restore {m_doc, index, indexLength};

    const auto blockCount = structure.blocks.size();
    if (blockCount > 0 && (!index || indexLength < blockCount))
        fail(QCoreApplication::translate("ParadoxDocument", "pxlib 读到的数据块不同"));

    QList<QByteArray> records;
    records.reserve(structure.recordOffsets.size());
    pxdatablockinfo_t info;
    for (qsizetype b = 0; b < blockCount; ++b) {
        if (index[b].blocknumber != structure.blocks.at(b)
            || index[b].numrecords != structure.blockRecords.at(b))
            fail(QCoreApplication::translate("ParadoxDocument", "pxlib 读到的数据块不同"));
        m_doc->px_indexdata = index + b;
        m_doc->px_indexdatalen = 1;
        for (int k = 0; k < structure.blockRecords.at(b); ++k) {
            QByteArray record(structure.recordSize, '\0');
            int deleted = 0;
            std::memset(&info, 0, sizeof info);
            if (!PX_get_record2(m_doc, k, record.data(), &deleted, &info))
                fail(QCoreApplication::translate("ParadoxDocument", "不能读取第 %1 条记录")
                         .arg(records.size() + 1));
            if (info.recordpos != structure.recordOffsets.at(records.size()))
                fail(QCoreApplication::translate("ParadoxDocument", "pxlib 读到的记录位置不同"));
            records.append(record);
        }
    }
    return records;
}

QVariant ParadoxDocument::value(const ParadoxStructure::Column &column, const char *record) const
{
    // pxlib's own blank test reads past the four bytes of a Long on 64-bit Linux, so blanks
    // (all bytes zero) are recognised here before pxlib decodes anything.
    char *bytes = const_cast<char *>(record + column.offset);
    if (isBlank(bytes, column.width))
        return {};
    switch (column.field.type) {
    case FieldType::Alpha: {
        // Alpha is GBK whatever code page the header names; pxlib is not asked to recode.
        const auto *end = static_cast<const char *>(std::memchr(bytes, 0, column.width));
        const qsizetype length = end ? end - bytes : column.width;
        if (length == 0)
            return {};
        return Gbk::decode(QByteArrayView(bytes, length));
    }
    case FieldType::Short: {
        short value = 0;
        PX_get_data_short(m_doc, bytes, column.width, &value);
        return qint64(value);
    }
    case FieldType::Long:
    case FieldType::AutoInc: {
        long value = 0;
        PX_get_data_long(m_doc, bytes, column.width, &value);
        return qint64(qint32(value));
    }
    case FieldType::Number:
    case FieldType::Money: {
        double value = 0;
        PX_get_data_double(m_doc, bytes, column.width, &value);
        return value;
    }
    case FieldType::Logical: {
        char value = 0;
        PX_get_data_byte(m_doc, bytes, column.width, &value);
        return value != 0;
    }
    case FieldType::Date: {
        long days = 0;
        PX_get_data_long(m_doc, bytes, column.width, &days);
        const QDate date = QDate::fromJulianDay(qint32(days) + ParadoxDateEpoch);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    default:
        return {};
    }
}
