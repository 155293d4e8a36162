// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/sqlitetable.h"

#include "common/gbkcodec.h"
#include "data/sqlite/sqlitefilter.h"
#include "data/sqlite/utf8check.h"
#include "data/storageerrors.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>

#include <sqlite3.h>

#include <optional>

namespace {

// Statements differ by the set of columns an update changes; a few dozen cover any editing
// session, and the bound keeps a pathological one from hoarding them.
constexpr std::size_t maxCachedStatements = 64;

QString tr(const char *text)
{
    return QCoreApplication::translate("SqliteTable", text);
}

/// The field type a declared column type gives, after SQLite's own affinity rules; none for
/// no type, BLOB or a name SQLite gives no affinity by, which the stored values then decide.
std::optional<FieldType> declaredType(const QString &declared)
{
    const QString upper = declared.toUpper();
    if (upper.contains(QLatin1String("INT")))
        return FieldType::Integer;
    for (const char *text : {"CHAR", "CLOB", "TEXT", "STRING"}) {
        if (upper.contains(QLatin1String(text)))
            return FieldType::Text;
    }
    for (const char *real : {"REAL", "FLOA", "DOUB", "NUM", "DEC"}) {
        if (upper.contains(QLatin1String(real)))
            return FieldType::Real;
    }
    return std::nullopt;
}

QVariant readValue(sqlite3_stmt *statement, int column)
{
    // One look-up of the cell, then its value: a big table has millions of them. The value is
    // SQLite's unprotected kind, safe here because one thread alone uses the connection.
    sqlite3_value *value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const unsigned char *text = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        const auto *chars = reinterpret_cast<const char *>(text);
        // Older tools wrote GBK into files that are meant to hold UTF-8.
        if (Utf8Check::isValid(text, size))
            return QVariant(size == 0 ? QStringLiteral("") : QString::fromUtf8(chars, size));
        return QVariant(Gbk::decode(QByteArrayView(chars, size)));
    }
    case SQLITE_BLOB: {
        const void *data = sqlite3_value_blob(value);
        const int size = sqlite3_value_bytes(value);
        return QVariant(QByteArray(static_cast<const char *>(data), size));
    }
    default:
        return {};
    }
}

/// True when `a` and `b` are the same stored value, type included, so that an unchanged cell is
/// never rewritten (rewriting could change its storage class through the column's affinity).
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::Double:
        return a.toDouble() == b.toDouble();
    case QMetaType::QString:
        return a.toString() == b.toString();
    case QMetaType::QByteArray:
        return a.toByteArray() == b.toByteArray();
    default:
        return a == b;
    }
}

} // namespace

SqliteTable::SqliteTable(std::shared_ptr<SqliteFile> file, QString name)
    : m_file(std::move(file))
    , m_name(std::move(name))
    , m_quotedName(SqliteFile::quoted(m_name))
{
    readFields();
}

SqliteTable::~SqliteTable() = default;

QString SqliteTable::tableName() const
{
    return m_name;
}

QList<Field> SqliteTable::fields() const
{
    return m_fields;
}

QString SqliteTable::selectAll() const
{
    if (m_rowid.isEmpty())
        return QStringLiteral("SELECT * FROM %1").arg(m_quotedName);
    return QStringLiteral("SELECT %1, * FROM %2 ORDER BY %1").arg(m_rowid, m_quotedName);
}

void SqliteTable::readFields()
{
    struct ColumnInfo
    {
        QString type;
        bool notNull = false;
        int primaryKey = 0;
    };
    QHash<QString, ColumnInfo> info;
    int primaryKeys = 0;
    {
        const auto statement = m_file->prepare(
            QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)"));
        const QByteArray utf8 = m_name.toUtf8();
        sqlite3_bind_text(statement.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            const auto text = [&](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), column)));
            };
            ColumnInfo column {text(1), sqlite3_column_int(statement.get(), 2) != 0,
                sqlite3_column_int(statement.get(), 3)};
            primaryKeys += column.primaryKey > 0 ? 1 : 0;
            info.insert(text(0).toLower(), column);
        }
        if (rc != SQLITE_DONE)
            throw m_file->error(rc, tr("读取数据表 %1 的字段").arg(m_name));
    }

    // A column may itself be named rowid; SQLite offers two other names for the same key.
    for (const char *candidate : {"rowid", "_rowid_", "oid"}) {
        if (!info.contains(QLatin1String(candidate))) {
            m_rowid = QLatin1String(candidate);
            break;
        }
    }
    SqliteFile::Statement statement;
    if (!m_rowid.isEmpty()) {
        try {
            statement = m_file->prepare(selectAll());
        } catch (const ToolkitError &failure) {
            if (failure.kind() == ToolkitError::Kind::Locked)
                throw;
            m_rowid.clear(); // WITHOUT ROWID: the rowid names do not resolve
        }
    }
    if (!statement)
        statement = m_file->prepare(selectAll());

    const int offset = m_rowid.isEmpty() ? 0 : 1;
    const int count = sqlite3_column_count(statement.get());
    QList<int> undecided;
    for (int column = offset; column < count; ++column) {
        Field field;
        field.name = QString::fromUtf8(sqlite3_column_name(statement.get(), column));
        const char *declared = sqlite3_column_decltype(statement.get(), column);
        const ColumnInfo columnInfo = info.value(field.name.toLower());
        field.required = columnInfo.notNull;
        if (const auto type = declaredType(QString::fromUtf8(declared)))
            field.type = *type;
        else
            undecided.append(int(m_fields.size()));
        if (primaryKeys == 1 && columnInfo.primaryKey == 1 && offset == 1
            && columnInfo.type.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive)
                == 0)
            m_rowidAlias = int(m_fields.size());
        m_fields.append(field);
        m_quotedFields.append(SqliteFile::quoted(field.name));
    }

    if (undecided.isEmpty())
        return;
    // One pass over the table tells what the untyped columns hold.
    QStringList probes;
    for (int index : undecided) {
        for (const char *storage : {"blob", "text", "real", "integer"})
            probes.append(QStringLiteral("max(typeof(%1)='%2')")
                              .arg(m_quotedFields[index], QLatin1String(storage)));
    }
    const auto probe = m_file->prepare(
        QStringLiteral("SELECT %1 FROM %2").arg(probes.join(QLatin1Char(',')), m_quotedName));
    const int rc = sqlite3_step(probe.get());
    if (rc != SQLITE_ROW)
        throw m_file->error(rc, tr("读取数据表 %1 的字段").arg(m_name));
    for (int i = 0; i < undecided.size(); ++i) {
        const auto holds
            = [&](int storage) { return sqlite3_column_int(probe.get(), i * 4 + storage) != 0; };
        FieldType &type = m_fields[undecided[i]].type;
        if (holds(0))
            type = FieldType::Blob;
        else if (holds(1))
            type = FieldType::Text;
        else if (holds(2))
            type = FieldType::Real;
        else if (holds(3))
            type = FieldType::Integer;
        else
            type = FieldType::Text;
    }
}

void SqliteTable::readRows(const RowReceiver &receive, const FilterExpression *narrowing)
{
    QString sql = selectAll();
    SqliteFilter::Condition condition;
    if (narrowing && narrowing->kind != FilterExpression::Kind::All) {
        condition = SqliteFilter::narrowing(*narrowing, m_quotedFields);
        const QString where = QStringLiteral(" WHERE ") + condition.sql;
        const qsizetype order = sql.indexOf(QLatin1String(" ORDER BY "));
        sql.insert(order < 0 ? sql.size() : order, where);
    }
    const auto statement = m_file->prepare(sql);
    for (int i = 0; i < condition.values.size(); ++i)
        bind(statement.get(), i + 1, condition.values[i]);
    const int offset = m_rowid.isEmpty() ? 0 : 1;
    const int count = int(m_fields.size());
    if (sqlite3_column_count(statement.get()) != count + offset)
        throw ToolkitError(tr("数据表 %1 的字段已被其他程序改变，请重新打开").arg(m_name),
            ToolkitError::Kind::Damaged);
    QList<QVariant> values(count);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        for (int column = 0; column < count; ++column)
            values[column] = readValue(statement.get(), column + offset);
        receive(values, offset ? sqlite3_column_int64(statement.get(), 0) : 0);
    }
    if (rc != SQLITE_DONE)
        throw m_file->error(rc, tr("读取数据表 %1").arg(m_name));
}

void SqliteTable::updateRow(qsizetype, const Row &before, const Row &after)
{
    checkWritable(before);
    checkWritable(after);
    QList<int> changed;
    for (int column = 0; column < m_fields.size(); ++column) {
        if (!sameValue(before.values[column], after.values[column]))
            changed.append(column);
    }
    if (changed.isEmpty())
        return;
    QStringList assignments;
    for (int i = 0; i < changed.size(); ++i)
        assignments.append(QStringLiteral("%1=?%2").arg(m_quotedFields[changed[i]]).arg(i + 1));
    const QString where = guardedRow(before, int(changed.size()) + 1);
    sqlite3_stmt *update = statement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(m_quotedName, assignments.join(QLatin1Char(',')), where));
    for (int i = 0; i < changed.size(); ++i)
        bind(update, i + 1, after.values[changed[i]]);
    bindGuards(update, int(changed.size()) + 1, before);
    const QString context = tr("修改数据表 %1 的一行").arg(m_name);
    run(update, context);
    expectOneChange(context);
}

QString SqliteTable::guardedRow(const Row &row, int firstParameter) const
{
    // The row is addressed by its rowid and changed only while every cell still holds the value
    // that was read: IS matches nulls too, and BINARY keeps a column's own collation (NOCASE,
    // say) from taking another program's change for the value read. A text read as GBK is
    // stored as GBK, so a text cell matches either form. bindGuards binds in the same order.
    QStringList terms {QStringLiteral("%1=?%2").arg(m_rowid).arg(firstParameter)};
    int parameter = firstParameter + 1;
    for (int column = 0; column < m_fields.size(); ++column) {
        const QString &name = m_quotedFields[column];
        if (row.values[column].typeId() != QMetaType::QString) {
            terms.append(QStringLiteral("%1 IS ?%2").arg(name).arg(parameter++));
            continue;
        }
        terms.append(QStringLiteral("(%1 IS ?%2 COLLATE BINARY OR %1 IS ?%3 COLLATE BINARY)")
                         .arg(name)
                         .arg(parameter)
                         .arg(parameter + 1));
        parameter += 2;
    }
    return terms.join(QLatin1String(" AND "));
}

void SqliteTable::bindGuards(sqlite3_stmt *statement, int firstParameter, const Row &row)
{
    int parameter = firstParameter;
    bind(statement, parameter++, addressOf(row));
    for (const QVariant &value : row.values) {
        bind(statement, parameter++, value);
        if (value.typeId() != QMetaType::QString)
            continue;
        // The bytes a tool that wrote GBK would have stored: text, but not UTF-8.
        const auto gbk = Gbk::encode(value.toString());
        if (!gbk) {
            bind(statement, parameter++, value);
            continue;
        }
        const int rc = sqlite3_bind_text64(statement, parameter++, gbk->constData(),
            sqlite3_uint64(gbk->size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc != SQLITE_OK)
            m_file->fail(m_file->error(rc, tr("写入数据表 %1").arg(m_name)));
    }
}

void SqliteTable::insertRow(qsizetype, Row &row)
{
    checkWritable(row);
    if (m_insertSql.isEmpty()) {
        QStringList parameters;
        for (int column = 1; column <= m_fields.size(); ++column)
            parameters.append(QStringLiteral("?%1").arg(column));
        m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(m_quotedName, m_quotedFields.join(QLatin1Char(',')),
                               parameters.join(QLatin1Char(',')));
    }
    sqlite3_stmt *insert = statement(m_insertSql);
    for (int column = 0; column < m_fields.size(); ++column)
        bind(insert, column + 1, row.values[column]);
    run(insert, tr("在数据表 %1 中插入一行").arg(m_name));
    row.key = sqlite3_last_insert_rowid(m_file->handle());
    // SQLite numbers an INTEGER PRIMARY KEY left empty; the row shows the number it got.
    if (m_rowidAlias >= 0 && !row.values[m_rowidAlias].isValid())
        row.values[m_rowidAlias] = QVariant(row.key);
}

void SqliteTable::deleteRow(qsizetype, const Row &row)
{
    checkWritable(row);
    const QString where = guardedRow(row, 1);
    sqlite3_stmt *remove = statement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_quotedName, where));
    bindGuards(remove, 1, row);
    const QString context = tr("删除数据表 %1 的一行").arg(m_name);
    run(remove, context);
    expectOneChange(context);
}

void SqliteTable::beginBulk()
{
    m_file->beginBulk();
}

void SqliteTable::endBulk()
{
    m_file->endBulk();
}

void SqliteTable::cancelBulk()
{
    m_file->cancelBulk();
}

TableStorage::GroupOutcome SqliteTable::lastGroupOutcome() const
{
    return m_file->lastGroupOutcome();
}

bool SqliteTable::isReadOnly() const
{
    return m_rowid.isEmpty() || m_file->isReadOnly();
}

QString SqliteTable::readOnlyReason() const
{
    if (m_rowid.isEmpty())
        return tr("数据表 %1 没有行号（WITHOUT ROWID），无法确定要修改的行，只能读取").arg(m_name);
    if (m_file->isReadOnly())
        return tr("数据库文件 %1 是只读的（没有写入权限），只能读取").arg(QDir::toNativeSeparators(m_file->path()));
    return {};
}

void SqliteTable::checkWritable(const Row &row) const
{
    if (m_rowid.isEmpty())
        throw ToolkitError(
            tr("数据表 %1 没有行号（WITHOUT ROWID），无法确定要修改的行，不能修改").arg(m_name),
            ToolkitError::Kind::Unsupported);
    if (row.values.size() != m_fields.size())
        throw ToolkitError(tr("数据表 %1 的一行应有 %2 个值，却有 %3 个")
                               .arg(m_name)
                               .arg(m_fields.size())
                               .arg(row.values.size()),
            ToolkitError::Kind::InvalidValue);
    m_file->checkWritable();
}

qint64 SqliteTable::addressOf(const Row &row) const
{
    // An INTEGER PRIMARY KEY is the rowid: its current value follows an edit of that column,
    // which the key stored at reading would not.
    if (m_rowidAlias >= 0) {
        const QVariant &value = row.values[m_rowidAlias];
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return value.toLongLong();
    }
    return row.key;
}

sqlite3_stmt *SqliteTable::statement(const QString &sql)
{
    const auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return found->second.get();
    if (m_statements.size() >= maxCachedStatements)
        m_statements.clear();
    SqliteFile::Statement prepared;
    try {
        prepared = m_file->prepare(sql, true);
    } catch (const ToolkitError &failure) {
        m_file->fail(failure);
    }
    return m_statements.emplace(sql, std::move(prepared)).first->second.get();
}

void SqliteTable::bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid()) {
        rc = sqlite3_bind_null(statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(statement, index, bytes.constData(),
                sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            QString text;
            if (value.typeId() == QMetaType::QDate)
                text = value.toDate().toString(Qt::ISODate);
            else if (value.typeId() == QMetaType::QDateTime)
                text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                text = value.toString();
            // constData() of an empty array is "", never null: a null pointer would bind NULL.
            const QByteArray utf8 = text.toUtf8();
            rc = sqlite3_bind_text64(statement, index, utf8.constData(),
                sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_file->fail(m_file->error(rc, tr("写入数据表 %1").arg(m_name)));
}

void SqliteTable::run(sqlite3_stmt *statement, const QString &context)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(statement);
        return;
    }
    const ToolkitError failure = m_file->error(rc, context);
    sqlite3_reset(statement);
    m_file->fail(failure);
}

void SqliteTable::expectOneChange(const QString &context)
{
    Q_UNUSED(context);
    // No row matched: another program changed or deleted it since it was read.
    if (sqlite3_changes(m_file->handle()) != 1)
        m_file->fail(StorageErrors::changedElsewhere(tr("数据表 %1 的这一行").arg(m_name)));
}
