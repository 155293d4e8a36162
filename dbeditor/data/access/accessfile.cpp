// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessfile.h"

#include "common/gbkcodec.h"
#include "data/access/accessfileheader.h"
#include "data/access/accessfiletext.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

// mdbtools.h wraps its own includes in extern "C", which glib's C++ parts do not survive: glib
// comes in first so that its include guard keeps it out of that block.
#include <glib.h>
#include <mdbtools.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AccessFile", text);
}

[[noreturn]] void damaged(const QString &path)
{
    throw ToolkitError(
        tr("Access数据库文件已损坏，无法读取：%1").arg(path), ToolkitError::Kind::Damaged);
}

/// libmdb walks a table's page usage map without checking it: a map too short to hold its own
/// header is damage that would crash it.
bool usableMap(const MdbTableDef *table)
{
    return table && table->usage_map && table->map_sz >= 5;
}

/// libmdb reads past the end of a cut file or into another table's page with no more than a
/// line on stderr and goes on with fewer rows, so every data page of a table is looked at first:
/// inside the file, a data page, and one of this table's. False when one is not.
bool pagesInFile(MdbTableDef *table, qint64 pageCount)
{
    MdbHandle *mdb = table->entry->mdb;
    const auto tablePage = long(table->entry->table_pg);
    const unsigned char *map = table->usage_map;
    if (map[0] == 1) {
        // A map of map pages; libmdb ends the whole program when one cannot be read.
        for (size_t at = 1; at + 4 <= table->map_sz; at += 4) {
            if (qFromLittleEndian<quint32>(map + at) >= quint64(pageCount))
                return false;
        }
    }
    const auto next = [&](guint32 after) {
        return mdb_map_find_next(mdb, table->usage_map, guint(table->map_sz), after);
    };
    for (gint32 page = next(0); page != 0; page = next(guint32(page))) {
        if (page < 0 || page >= pageCount || mdb_read_alt_pg(mdb, gulong(page)) <= 0
            || mdb->alt_pg_buf[0] != MDB_PAGE_DATA
            || mdb_get_int32(mdb->alt_pg_buf, 4) != tablePage)
            return false;
    }
    return true;
}

FieldType fieldType(int columnType)
{
    switch (columnType) {
    case MDB_BOOL:
        return FieldType::Logical;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return FieldType::Integer;
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_MONEY:
    case MDB_NUMERIC:
        return FieldType::Real;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_DATETIME: // shown as ISO text: the file is only read here
        return FieldType::Text;
    default:
        return FieldType::Blob;
    }
}

} // namespace

struct AccessFile::Connection
{
    MdbHandle *mdb = nullptr;
    QString path;
    bool jet3 = false;
    qint64 pageCount = 0; ///< whole pages in the file: no page past them exists
    QList<MdbCatalogEntry *> tables;

    ~Connection()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

namespace {

/// One table of an Access file, read through libmdb.
class AccessFileTable final : public TableStorage
{
public:
    AccessFileTable(std::shared_ptr<AccessFile::Connection> connection, MdbCatalogEntry *entry);
    ~AccessFileTable() override;
    Q_DISABLE_COPY_MOVE(AccessFileTable)

    QString tableName() const override { return m_name; }
    QList<Field> fields() const override { return m_fields; }
    void readRows(const RowReceiver &receive, const FilterExpression *narrowing = nullptr) override;

    void updateRow(qsizetype, const Row &, const Row &) override
    {
        throw AccessFile::readOnlyError();
    }
    using TableStorage::insertRow;
    qint64 insertRow(qsizetype, Row &, const Neighbours &) override
    {
        throw AccessFile::readOnlyError();
    }
    void deleteRow(qsizetype, const Row &) override { throw AccessFile::readOnlyError(); }
    bool isReadOnly() const override { return true; }
    QString readOnlyReason() const override { return AccessFile::readOnlyError().message(); }

private:
    MdbColumn *column(int index) const
    {
        return static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, index));
    }
    void checkPages() const;
    void checkLongValue(const unsigned char *raw, int size) const;
    QVariant value(int index) const;

    std::shared_ptr<AccessFile::Connection> m_connection;
    MdbTableDef *m_table = nullptr;
    QString m_name;
    QList<Field> m_fields;
    std::vector<std::vector<char>> m_bound; ///< libmdb's text form of each column's value
    std::vector<int> m_boundLength;
};

AccessFileTable::AccessFileTable(
    std::shared_ptr<AccessFile::Connection> connection, MdbCatalogEntry *entry)
    : m_connection(std::move(connection))
    , m_name(QString::fromUtf8(entry->object_name))
{
    m_table = mdb_read_table(entry);
    if (!usableMap(m_table) || !mdb_read_columns(m_table) || !m_table->columns
        || m_table->columns->len != m_table->num_cols)
        damaged(m_connection->path);

    const int count = int(m_table->num_cols);
    const size_t bindSize = m_connection->mdb->bind_size;
    m_bound.assign(count, std::vector<char>(bindSize + 1, '\0'));
    m_boundLength.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        const MdbColumn *col = column(i);
        Field field;
        field.name = QString::fromUtf8(col->name);
        field.type = fieldType(col->col_type);
        if (col->col_type == MDB_TEXT) // Jet 4 counts bytes of UTF-16
            field.size = m_connection->jet3 ? col->col_size : col->col_size / 2;
        m_fields.append(field);
        mdb_bind_column(m_table, i + 1, m_bound[i].data(), &m_boundLength[i]);
    }
}

AccessFileTable::~AccessFileTable()
{
    if (m_table)
        mdb_free_tabledef(m_table);
}

void AccessFileTable::checkPages() const
{
    if (!pagesInFile(m_table, m_connection->pageCount))
        damaged(m_connection->path);
}

void AccessFileTable::readRows(const RowReceiver &receive, const FilterExpression *)
{
    checkPages();
    QList<QVariant> values(m_fields.size());
    quint64 count = 0;
    mdb_rewind_table(m_table);
    while (mdb_fetch_row(m_table)) {
        for (int i = 0; i < m_fields.size(); ++i)
            values[i] = value(i);
        receive(values, 0);
        ++count;
    }
    // The table definition counts its rows: fewer read means pages libmdb could not read. More
    // is a stale counter: Access keeps it loosely and corrects it only when compacting.
    if (count < m_table->num_rows)
        damaged(m_connection->path);
}

void AccessFileTable::checkLongValue(const unsigned char *raw, int size) const
{
    // A memo or OLE value kept outside the row starts with its length and flags, then where its
    // first part lies (page and row); a page past the end would read as empty without a word.
    constexpr quint32 Inline = 0x80000000u;
    if (size == 0)
        return;
    if (size < 12)
        damaged(m_connection->path);
    if (qFromLittleEndian<quint32>(raw) & Inline)
        return;
    if (qFromLittleEndian<quint32>(raw + 4) >> 8 >= quint64(m_connection->pageCount))
        damaged(m_connection->path);
}

QVariant AccessFileTable::value(int index) const
{
    MdbHandle *mdb = m_connection->mdb;
    MdbColumn *col = column(index);
    const char *bound = m_bound[index].data();
    // libmdb keeps a boolean in the row's null mask, so a boolean is never null.
    if (col->col_type == MDB_BOOL)
        return QVariant(std::strcmp(bound, "1") == 0);
    // libmdb reports a null and an empty text alike; both read as null.
    if (m_boundLength[index] == 0)
        return {};

    // Fixed-size values and short text are read from the row's own bytes: libmdb's text form
    // of a float follows the C locale's decimal point, and of text its iconv set-up.
    const int start = col->cur_value_start;
    const int size = col->cur_value_len;
    if (start < 0 || size < 0 || start + size > int(sizeof(mdb->pg_buf)))
        damaged(m_connection->path);
    const unsigned char *raw = mdb->pg_buf + start;
    const auto need = [&](int bytes) {
        if (size < bytes)
            damaged(m_connection->path);
    };
    switch (col->col_type) {
    case MDB_BYTE:
        need(1);
        return QVariant(qint64(raw[0]));
    case MDB_INT:
        need(2);
        return QVariant(qint64(qFromLittleEndian<qint16>(raw)));
    case MDB_LONGINT:
        need(4);
        return QVariant(qint64(qFromLittleEndian<qint32>(raw)));
    case MDB_FLOAT:
        need(4);
        return QVariant(double(std::bit_cast<float>(qFromLittleEndian<quint32>(raw))));
    case MDB_DOUBLE:
        need(8);
        return QVariant(std::bit_cast<double>(qFromLittleEndian<quint64>(raw)));
    case MDB_DATETIME:
        need(8);
        return QVariant(
            AccessFileText::date(std::bit_cast<double>(qFromLittleEndian<quint64>(raw))));
    case MDB_TEXT:
        if (m_connection->jet3)
            return QVariant(AccessFileText::jet3(QByteArrayView(raw, size)));
        return QVariant(AccessFileText::jet4(QByteArrayView(raw, size)));
    case MDB_MONEY:
    case MDB_NUMERIC: {
        bool ok = false;
        const double number = QByteArray(bound).toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case MDB_MEMO: {
        checkLongValue(raw, size);
        // Jet 4 memos come as UTF-8 through libmdb's iconv; without it, as code page bytes.
        const QByteArray text(bound);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8.decode(text);
        return QVariant(utf8.hasError() ? Gbk::decode(text) : decoded);
    }
    case MDB_BINARY:
    case MDB_REPID:
        return QVariant(QByteArray(reinterpret_cast<const char *>(raw), size));
    case MDB_OLE: {
        checkLongValue(raw, size);
        size_t length = 0;
        void *data = mdb_ole_read_full(mdb, col, &length);
        QByteArray bytes(static_cast<const char *>(data), qsizetype(length));
        free(data);
        return QVariant(bytes);
    }
    default:
        return QVariant(QByteArray(bound, m_boundLength[index]));
    }
}

} // namespace

std::shared_ptr<AccessFile> AccessFile::open(const QString &path)
{
    const AccessFileHeader header = AccessFileHeader::read(path);
    auto connection = std::make_shared<Connection>();
    connection->path = path;
    connection->jet3 = header.isJet3();
    connection->pageCount = QFileInfo(path).size() / header.pageSize();
    connection->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!connection->mdb)
        damaged(path);
    mdb_set_boolean_fmt_numbers(connection->mdb);

    // Reading the catalog walks the catalog table (MSysObjects, page 2) unchecked; look at it
    // first the way libmdb itself opens it.
    MdbCatalogEntry catalogTable {};
    catalogTable.mdb = connection->mdb;
    catalogTable.object_type = MDB_TABLE;
    catalogTable.table_pg = 2;
    std::strcpy(catalogTable.object_name, "MSysObjects");
    MdbTableDef *definition = mdb_read_table(&catalogTable);
    const bool readable = usableMap(definition) && pagesInFile(definition, connection->pageCount);
    if (definition)
        mdb_free_tabledef(definition);
    if (!readable)
        damaged(path);

    // Even an empty database lists its own system tables: no entry at all means no catalog.
    GPtrArray *catalog = mdb_read_catalog(connection->mdb, MDB_TABLE);
    if (!catalog || catalog->len == 0)
        damaged(path);
    for (guint i = 0; i < catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
        if (entry && mdb_is_user_table(entry))
            connection->tables.append(entry);
    }
    return std::shared_ptr<AccessFile>(new AccessFile(std::move(connection)));
}

AccessFile::AccessFile(std::shared_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

AccessFile::~AccessFile() = default;

QStringList AccessFile::tableNames() const
{
    QStringList names;
    for (const MdbCatalogEntry *entry : m_connection->tables)
        names.append(QString::fromUtf8(entry->object_name));
    return names;
}

std::unique_ptr<TableStorage> AccessFile::openTable(const QString &name)
{
    for (MdbCatalogEntry *entry : m_connection->tables) {
        if (QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return std::make_unique<AccessFileTable>(m_connection, entry);
    }
    throw ToolkitError(
        StorageMessages::noAccessTable(m_connection->path, name), ToolkitError::Kind::Missing);
}

void AccessFile::execute(const QString &)
{
    throw readOnlyError();
}

ToolkitError AccessFile::readOnlyError()
{
    return ToolkitError(
        tr("此平台上的Access数据库只能读取，不能修改"), ToolkitError::Kind::ReadOnly);
}

std::shared_ptr<DatabaseFile> openAccessFile(const QString &path)
{
    return AccessFile::open(path);
}
