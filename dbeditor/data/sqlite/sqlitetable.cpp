// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/sqlitetable.h"

#include "common/gbkcodec.h"
#include "data/sqlite/rowidorder.h"
#include "data/sqlite/sqlitefilter.h"
#include "data/sqlite/utf8check.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace {

// Statements differ by the set of columns an update changes; a few dozen cover any editing
// session, and the bound keeps a pathological one from hoarding them.
constexpr std::size_t maxCachedStatements = 64;

/// The first byte of a statement's shape; an update or delete shape goes on with one byte per
/// column.
enum Shape : char {
    InsertShape = 'I',
    InsertAtShape = 'J',
    UpdateGuardedShape = 'U',
    UpdateShape = 'u',
    DeleteGuardedShape = 'D',
    DeleteShape = 'd',
    FindGuardedShape = 'F',
    DeleteAllShape = 'X',
    CountShape = 'C',
    TakenShape = 'T',
    LargestShape = 'L',
    MoveUpShape = 'M',
    MoveDownShape = 'N',
};
// The per-column bytes of a shape.
constexpr char ChangedColumn = 1;
constexpr char TwoFormColumn = 2;

// The rowids a row inserted where there is no free one makes room for at once: rows put there
// one after another (pastes, undone deletes) then move the rows after them once, not each time.
constexpr qint64 RowidRoom = 1024;

/// True when `text` is the same bytes in UTF-8 and in GBK.
bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

QString tr(const char *text)
{
    return QCoreApplication::translate("SqliteTable", text);
}

// What a write does, for its error message (the table's name as %1); worded only on failure,
// since a bulk group runs many writes.
QString emptying(const QString &table)
{
    return tr("清空数据表 %1").arg(table);
}

/// The field type a declared column type gives, after SQLite's own affinity rules; none for
/// no type, BLOB or a name SQLite gives no affinity by, which the stored values then decide.
std::optional<FieldType> declaredType(const QString &declared)
{
    // The order of the tests decides names that match several: "FLOATING POINT" contains INT and
    // so gives Integer, as in SQLite. "VARCHAR(20)" gives Text and "DECIMAL(10,2)" gives Real,
    // while "DATE" matches nothing and is left to the stored values.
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

/// Puts the value of `column` into `cell`, reusing the cell where it held the same type (a big
/// table's column mostly does, row after row).
void readValue(QVariant &cell, sqlite3_stmt *statement, int column)
{
    // One look-up of the cell, then its value: a big table has millions of them. The value is
    // SQLite's unprotected kind, safe here because one thread alone uses the connection.
    sqlite3_value *value = sqlite3_column_value(statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        cell.setValue(qint64(sqlite3_value_int64(value)));
        return;
    case SQLITE_FLOAT:
        cell.setValue(sqlite3_value_double(value));
        return;
    case SQLITE_TEXT: {
        const unsigned char *text = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        const auto *chars = reinterpret_cast<const char *>(text);
        // Older tools wrote GBK into files that are meant to hold UTF-8.
        if (Utf8Check::isValid(text, size))
            cell.setValue(size == 0 ? QStringLiteral("") : QString::fromUtf8(chars, size));
        else
            cell.setValue(Gbk::decode(QByteArrayView(chars, size)));
        return;
    }
    case SQLITE_BLOB: {
        const void *data = sqlite3_value_blob(value);
        const int size = sqlite3_value_bytes(value);
        cell.setValue(QByteArray(static_cast<const char *>(data), size));
        return;
    }
    default:
        if (cell.isValid())
            cell = QVariant();
        return;
    }
}

/// True when `a` and `b` are the same stored value, type included, so that an unchanged cell is
/// never rewritten (rewriting could change its storage class through the column's affinity).
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Big tables compare every cell of a row on each write: each type asked for once, and no
    // conversions.
    const QMetaType type = a.metaType();
    if (type != b.metaType())
        return false;
    switch (type.id()) {
    case QMetaType::UnknownType:
        return true; // both null
    case QMetaType::LongLong:
        return *static_cast<const qint64 *>(a.constData())
            == *static_cast<const qint64 *>(b.constData());
    case QMetaType::Double:
        return *static_cast<const double *>(a.constData())
            == *static_cast<const double *>(b.constData());
    case QMetaType::QString:
        return *static_cast<const QString *>(a.constData())
            == *static_cast<const QString *>(b.constData());
    case QMetaType::QByteArray:
        return *static_cast<const QByteArray *>(a.constData())
            == *static_cast<const QByteArray *>(b.constData());
    default:
        return a == b;
    }
}

} // namespace

SqliteTable::SqliteTable(std::shared_ptr<SqliteFile> file, QString name)
    : m_file(std::move(file))
    , m_name(std::move(name))
    , m_quotedName(SqliteFile::quoted(m_name))
    , m_lowerName(m_name.toLower())
{
    readFields();
    for (const Field &field : std::as_const(m_fields))
        m_textColumns.append(field.type == FieldType::Text);
    // A trigger anywhere may write this table when any table is written: the rows known from
    // the read then prove nothing, and every write is guarded.
    const auto triggers = m_file->prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger'"));
    const int rc = sqlite3_step(triggers.get());
    if (rc != SQLITE_ROW)
        throw m_file->error(rc, StorageMessages::readingFields(m_name));
    m_triggers = sqlite3_column_int(triggers.get(), 0) > 0;
}

// Members go in reverse order of declaration, so the cached statements are finalized before this
// table lets go of the file and its connection.
SqliteTable::~SqliteTable() = default;

QString SqliteTable::tableName() const
{
    return m_name;
}

QList<Field> SqliteTable::fields() const
{
    return m_fields;
}

// With a rowid, result column 0 is the rowid and the fields start at column 1; without one they
// start at 0 and the rows come in no stated order. Both users of this statement work out that
// offset from m_rowid.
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
            throw m_file->error(rc, StorageMessages::readingFields(m_name));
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
        throw m_file->error(rc, StorageMessages::readingFields(m_name));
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

namespace {

/// A read transaction around a whole read where none is open, so that the data version taken
/// is the one of the rows read.
class ReadTransaction
{
public:
    explicit ReadTransaction(sqlite3 *db)
        : m_db(db)
        , m_own(sqlite3_get_autocommit(db) != 0)
    {
        if (m_own && sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            m_own = false;
    }
    ~ReadTransaction()
    {
        // A read-only transaction has nothing to commit; this only releases the shared lock.
        if (m_own && !sqlite3_get_autocommit(m_db)
            && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Q_DISABLE_COPY_MOVE(ReadTransaction)

private:
    sqlite3 *m_db;
    bool m_own;
};

} // namespace

void SqliteTable::readUnaddressed(const RowReceiver &receive)
{
    // No rowid tells the order of the walk, so SQLite checks the table's pages first.
    m_file->checkPages(m_name);
    const auto statement = m_file->prepare(selectAll());
    const int count = int(m_fields.size());
    if (sqlite3_column_count(statement.get()) != count)
        throw ToolkitError(tr("数据表 %1 的字段已被其他程序改变，请重新打开").arg(m_name),
            ToolkitError::Kind::Damaged);
    QList<QVariant> values(count);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        for (int column = 0; column < count; ++column)
            readValue(values[column], statement.get(), column);
        receive(values, 0);
    }
    if (rc != SQLITE_DONE)
        throw m_file->error(rc, StorageMessages::readingTable(m_name));
}

void SqliteTable::readRows(const RowReceiver &receive, const FilterExpression *narrowing)
{
    if (m_rowid.isEmpty()) {
        readUnaddressed(receive);
        return;
    }
    const bool whole = !narrowing || narrowing->kind == FilterExpression::Kind::All;
    const QString context = StorageMessages::readingTable(m_name);
    QString sql = selectAll();
    SqliteFilter::Condition condition;
    if (!whole) {
        // Every rowid passes through the order check, whatever the condition leaves out.
        condition = SqliteFilter::narrowing(*narrowing, m_quotedFields);
        const QString where = QStringLiteral(" WHERE ")
            + RowidOrder::condition(
                condition.sql, m_rowid, m_quotedFields.last(), int(condition.values.size()) + 1);
        sql.insert(sql.indexOf(QLatin1String(" ORDER BY ")), where);
    }
    const ReadTransaction transaction(m_file->handle());
    const std::optional<SqliteFile::ChangeMark> mark
        = whole ? std::optional(m_file->changeMark(m_lowerName)) : std::nullopt;
    const auto statement = m_file->prepare(sql);
    RowidOrder order;
    for (int i = 0; i < condition.values.size(); ++i)
        bind(statement.get(), i + 1, condition.values[i]);
    if (!whole) {
        const int rc = RowidOrder::bind(statement.get(), int(condition.values.size()) + 1, &order);
        if (rc != SQLITE_OK)
            throw m_file->error(rc, context);
    }
    const int count = int(m_fields.size());
    if (sqlite3_column_count(statement.get()) != count + 1)
        throw ToolkitError(tr("数据表 %1 的字段已被其他程序改变，请重新打开").arg(m_name),
            ToolkitError::Kind::Damaged);
    QList<QVariant> values(count);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(statement.get(), 0);
        if ((whole && !order.see(rowid)) || order.broken())
            m_file->damaged(context, order.detail());
        // Taken for each row: a receiver may keep the list, which then detaches here.
        QVariant *cells = values.data();
        for (int column = 0; column < count; ++column)
            readValue(cells[column], statement.get(), column + 1);
        receive(values, rowid);
    }
    if (rc != SQLITE_DONE)
        throw m_file->error(rc, context);
    if (order.broken())
        m_file->damaged(context, order.detail());
    if (mark)
        m_known = mark;
}

bool SqliteTable::holdsOnlyKnownRows()
{
    return m_known && !m_triggers && m_file->inBulk()
        && m_file->changeMark(m_lowerName) == *m_known;
}

void SqliteTable::wrote(bool known)
{
    m_file->noteWrite(m_lowerName);
    if (!m_known)
        return;
    if (known) {
        m_known = m_file->changeMark(m_lowerName);
        return;
    }
    if (m_file->inBulk()) {
        m_known.reset(); // the group began after another connection's commit
        return;
    }
    // A guarded write on its own: the table still holds only the known rows when nobody else
    // committed since the read and this write is the only one since. The write is stored
    // already: not knowing only costs the guard later.
    SqliteFile::ChangeMark expected = *m_known;
    ++expected.writes;
    try {
        const SqliteFile::ChangeMark now = m_file->changeMark(m_lowerName);
        if (now == expected)
            m_known = now;
        else
            m_known.reset();
    } catch (const ToolkitError &) {
        m_known.reset();
    }
}

template<typename Work>
void SqliteTable::inTransaction(Work &&work)
{
    m_file->beginBulk();
    try {
        work();
    } catch (...) {
        // Leaves the transaction dropped; an outer group's later writes are refused.
        m_file->cancelBulk();
        throw;
    }
    m_file->endBulk();
}

bool SqliteTable::twoFormGuard(int column, const QVariant &value) const
{
    // Declared text columns always take the two forms, so that a null or a number in one row
    // does not give its statement another shape.
    return m_textColumns[column] || value.typeId() == QMetaType::QString;
}

void SqliteTable::updateRow(qsizetype, const Row &before, const Row &after)
{
    checkWritable(before);
    checkWritable(after);
    const qsizetype columns = m_fields.size();
    int changed = 0;
    m_shape.resize(columns + 1);
    for (int column = 0; column < columns; ++column) {
        const bool differs = !sameValue(before.values[column], after.values[column]);
        changed += differs ? 1 : 0;
        m_shape[column + 1] = char(differs ? ChangedColumn : 0);
    }
    if (changed == 0)
        return;
    const bool known = holdsOnlyKnownRows();
    m_shape[0] = known ? UpdateShape : UpdateGuardedShape;
    if (!known) {
        for (int column = 0; column < columns; ++column) {
            if (twoFormGuard(column, before.values[column]))
                m_shape[column + 1] = char(m_shape[column + 1] | TwoFormColumn);
        }
    }
    sqlite3_stmt *update = statement(m_shape, [&] {
        QStringList assignments;
        for (int column = 0; column < columns; ++column) {
            if (m_shape[column + 1] & ChangedColumn)
                assignments.append(QStringLiteral("%1=?%2")
                                       .arg(m_quotedFields[column])
                                       .arg(assignments.size() + 1));
        }
        const int first = int(assignments.size()) + 1;
        const QString where
            = known ? QStringLiteral("%1=?%2").arg(m_rowid).arg(first) : guardedRow(before, first);
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(m_quotedName, assignments.join(QLatin1Char(',')), where);
    });
    int parameter = 1;
    for (int column = 0; column < columns; ++column) {
        if (m_shape[column + 1] & ChangedColumn)
            bind(update, parameter++, after.values[column]);
    }
    if (known)
        bind(update, parameter, addressOf(before));
    else
        bindGuards(update, parameter, before);
    run(update, StorageMessages::updatingRow(m_name));
    expectOneChange();
    wrote(known);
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
        if (!twoFormGuard(column, row.values[column])) {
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
    for (int column = 0; column < m_fields.size(); ++column) {
        const QVariant &value = row.values[column];
        bind(statement, parameter++, value);
        if (!twoFormGuard(column, value))
            continue;
        // The bytes a tool that wrote GBK would have stored: text, but not UTF-8.
        const auto gbk = value.typeId() == QMetaType::QString && !isAscii(value.toString())
            ? Gbk::encode(value.toString())
            : std::nullopt;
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

qint64 SqliteTable::insertRow(qsizetype, Row &row, const Neighbours &neighbours)
{
    checkWritable(row);
    if (!neighbours.next) {
        // At the end, or nowhere known: SQLite's next rowid follows every stored row.
        const bool known = holdsOnlyKnownRows();
        insertValues(row, std::nullopt);
        wrote(known);
        return 0;
    }
    qint64 moved = 0;
    inTransaction([&] {
        const bool known = holdsOnlyKnownRows();
        const qint64 next = *neighbours.next;
        // Rows put in one after another (pasted in turn, or put back by undoing deletes) come
        // after the row put in last, or before it: the new row takes the free rowid next to
        // that side's neighbour, which leaves the rest of the stretch to the rows that follow
        // it. Rowids from 1 up, as SQLite gives them.
        const bool goingOn = neighbours.previous && m_lastInserted == *neighbours.previous;
        const bool goingBack = m_lastInserted == next;
        const qint64 floor = std::max<qint64>(neighbours.previous.value_or(0), 0);
        std::optional<qint64> free;
        if (next > floor && next - floor >= 2) {
            const qint64 candidate = goingOn ? floor + 1 : next - 1;
            if (!isTaken(candidate))
                free = candidate;
        }
        if (m_rowidAlias >= 0) {
            // The rowid is a column the user sees: never renumbered.
            if (free && !row.values[m_rowidAlias].isValid())
                row.values[m_rowidAlias] = QVariant(*free);
            insertValues(row, std::nullopt);
        } else if (free) {
            insertValues(row, free);
        } else {
            moveRowidsUp(next, RowidRoom);
            moved = RowidRoom;
            // The room made, [next, next + RowidRoom), is left on the side the run goes to,
            // or on both sides of a row that starts none yet.
            qint64 place = next + RowidRoom / 2;
            if (goingOn)
                place = next;
            else if (goingBack)
                place = next + RowidRoom - 1;
            insertValues(row, place);
        }
        wrote(known);
    });
    return moved;
}

bool SqliteTable::isTaken(qint64 rowid)
{
    static const QByteArray shape(1, TakenShape);
    sqlite3_stmt *find = statement(shape,
        [&] { return QStringLiteral("SELECT 1 FROM %1 WHERE %2=?1").arg(m_quotedName, m_rowid); });
    bind(find, 1, rowid);
    const int rc = sqlite3_step(find);
    sqlite3_reset(find);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_file->fail(m_file->error(rc, StorageMessages::insertingRow(m_name)));
    return rc == SQLITE_ROW;
}

void SqliteTable::moveRowidsUp(qint64 from, qint64 by)
{
    static const QByteArray largestShape(1, LargestShape);
    sqlite3_stmt *largest = statement(largestShape,
        [&] { return QStringLiteral("SELECT max(%1) FROM %2").arg(m_rowid, m_quotedName); });
    int rc = sqlite3_step(largest);
    const qint64 top = rc == SQLITE_ROW ? sqlite3_column_int64(largest, 0) : 0;
    sqlite3_reset(largest);
    if (rc != SQLITE_ROW)
        m_file->fail(m_file->error(rc, StorageMessages::insertingRow(m_name)));
    // Two moves, so that no row ever lands on another's rowid: every row from `from` on to
    // beyond the largest rowid, then back down to `by` above where it was.
    qint64 offset = 0;
    qint64 highest = 0;
    if (top < from || __builtin_sub_overflow(top, from, &offset)
        || __builtin_add_overflow(offset, by + 1, &offset)
        || __builtin_add_overflow(top, offset, &highest))
        m_file->fail(ToolkitError(tr("数据表 %1 的行号已用到上限，不能在中间插入行").arg(m_name),
            ToolkitError::Kind::InvalidValue));
    const auto move = [&](const QByteArray &shape, const char *sign, qint64 by, qint64 start) {
        sqlite3_stmt *update = statement(shape, [&] {
            return QStringLiteral("UPDATE %1 SET %2=%2%3?1 WHERE %2>=?2")
                .arg(m_quotedName, m_rowid, QLatin1String(sign));
        });
        bind(update, 1, by);
        bind(update, 2, start);
        run(update, StorageMessages::insertingRow(m_name));
        return sqlite3_changes64(m_file->handle());
    };
    static const QByteArray upShape(1, MoveUpShape);
    static const QByteArray downShape(1, MoveDownShape);
    const qint64 up = move(upShape, "+", offset, from);
    if (move(downShape, "-", offset - by, from + offset) != up)
        m_file->fail(StorageMessages::changedElsewhere(tr("数据表 %1").arg(m_name)));
}

void SqliteTable::insertValues(Row &row, std::optional<qint64> rowid)
{
    const qsizetype columns = m_fields.size();
    static const QByteArray appendShape(1, InsertShape);
    static const QByteArray placedShape(1, InsertAtShape);
    sqlite3_stmt *insert = statement(rowid ? placedShape : appendShape, [&] {
        QStringList names = m_quotedFields;
        if (rowid)
            names.prepend(m_rowid);
        QStringList parameters;
        for (qsizetype i = 1; i <= names.size(); ++i)
            parameters.append(QStringLiteral("?%1").arg(i));
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(m_quotedName, names.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
    });
    int parameter = 1;
    if (rowid)
        bind(insert, parameter++, *rowid);
    for (qsizetype column = 0; column < columns; ++column)
        bind(insert, parameter++, row.values[column]);
    run(insert, StorageMessages::insertingRow(m_name));
    row.key = sqlite3_last_insert_rowid(m_file->handle());
    m_lastInserted = row.key;
    // SQLite numbers an INTEGER PRIMARY KEY left empty; the row shows the number it got.
    if (m_rowidAlias >= 0 && !row.values[m_rowidAlias].isValid())
        row.values[m_rowidAlias] = QVariant(row.key);
}

void SqliteTable::deleteRow(qsizetype, const Row &row)
{
    checkWritable(row);
    const bool known = holdsOnlyKnownRows();
    const qsizetype columns = m_fields.size();
    m_shape.resize(columns + 1);
    m_shape[0] = known ? DeleteShape : DeleteGuardedShape;
    for (int column = 0; column < columns; ++column)
        m_shape[column + 1]
            = char(!known && twoFormGuard(column, row.values[column]) ? TwoFormColumn : 0);
    sqlite3_stmt *remove = statement(m_shape, [&] {
        return QStringLiteral("DELETE FROM %1 WHERE %2")
            .arg(m_quotedName, known ? QStringLiteral("%1=?1").arg(m_rowid) : guardedRow(row, 1));
    });
    if (known)
        bind(remove, 1, addressOf(row));
    else
        bindGuards(remove, 1, row);
    run(remove, StorageMessages::deletingRow(m_name));
    expectOneChange();
    wrote(known);
}

void SqliteTable::deleteAllRows(qsizetype count, const RowAt &rowAt)
{
    checkWritable(Row {QList<QVariant>(m_fields.size()), 0});
    inTransaction([&] {
        const bool known = holdsOnlyKnownRows();
        if (!known)
            checkAllStored(count, rowAt);
        static const QByteArray shape(1, DeleteAllShape);
        sqlite3_stmt *remove
            = statement(shape, [&] { return QStringLiteral("DELETE FROM %1").arg(m_quotedName); });
        run(remove, emptying(m_name));
        wrote(known);
    });
}

void SqliteTable::checkAllStored(qsizetype count, const RowAt &rowAt)
{
    // Each row as read, found by its rowid and every value; with as many rows in the table,
    // those are all its rows.
    const QString context = emptying(m_name);
    const auto refuse
        = [&] { m_file->fail(StorageMessages::changedElsewhere(tr("数据表 %1").arg(m_name))); };
    static const QByteArray countShape(1, CountShape);
    sqlite3_stmt *rows = statement(
        countShape, [&] { return QStringLiteral("SELECT count(*) FROM %1").arg(m_quotedName); });
    const int rc = sqlite3_step(rows);
    const qint64 stored = rc == SQLITE_ROW ? sqlite3_column_int64(rows, 0) : -1;
    sqlite3_reset(rows);
    if (rc != SQLITE_ROW)
        m_file->fail(m_file->error(rc, context));
    if (stored != count)
        refuse();
    const qsizetype columns = m_fields.size();
    for (qsizetype pos = 0; pos < count; ++pos) {
        const Row row = rowAt(pos);
        checkWritable(row);
        m_shape.resize(columns + 1);
        m_shape[0] = FindGuardedShape;
        for (int column = 0; column < columns; ++column)
            m_shape[column + 1]
                = char(twoFormGuard(column, row.values[column]) ? TwoFormColumn : 0);
        sqlite3_stmt *find = statement(m_shape, [&] {
            return QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                .arg(m_quotedName, guardedRow(row, 1));
        });
        bindGuards(find, 1, row);
        const int found = sqlite3_step(find);
        sqlite3_reset(find);
        if (found == SQLITE_DONE)
            refuse();
        if (found != SQLITE_ROW)
            m_file->fail(m_file->error(found, context));
    }
}

// Each call must be matched by endBulk or cancelBulk, because the file counts nested groups.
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
        return tr("数据库文件 %1 是只读的（没有写入权限），只能读取")
            .arg(QDir::toNativeSeparators(m_file->path()));
    return {};
}

void SqliteTable::checkWritable(const Row &row) const
{
    if (m_rowid.isEmpty())
        throw ToolkitError(
            tr("数据表 %1 没有行号（WITHOUT ROWID），无法确定要修改的行，不能修改").arg(m_name),
            ToolkitError::Kind::Unsupported);
    if (row.values.size() != m_fields.size())
        throw ToolkitError(
            StorageMessages::wrongValueCount(m_name, m_fields.size(), row.values.size()),
            ToolkitError::Kind::InvalidValue);
    m_file->checkWritable();
}

qint64 SqliteTable::addressOf(const Row &row) const
{
    // An INTEGER PRIMARY KEY is the rowid: its current value follows an edit of that column,
    // which the key stored at reading would not.
    if (m_rowidAlias >= 0) {
        // After a key is edited from 5 to 9, Row::key may still say 5 while the row now answers to
        // 9. A key cell that holds no integer, such as a null, falls back to the stored key.
        const QVariant &value = row.values[m_rowidAlias];
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return value.toLongLong();
    }
    return row.key;
}

template<typename MakeSql>
sqlite3_stmt *SqliteTable::statement(const QByteArray &shape, MakeSql &&sql)
{
    const auto found = m_statements.find(shape);
    if (found != m_statements.end())
        return found->second.get();
    if (m_statements.size() >= maxCachedStatements)
        m_statements.clear();
    SqliteFile::Statement prepared;
    try {
        prepared = m_file->prepare(sql(), true);
    } catch (const ToolkitError &failure) {
        m_file->fail(failure);
    }
    return m_statements.emplace(shape, std::move(prepared)).first->second.get();
}

// Binds by the value's own type, not the field's. An invalid QVariant gives NULL, while an empty
// string gives a text of length 0.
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
        // SQLite has no boolean storage class, so true and false are stored as 1 and 0.
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            // This array ends with the case, before the statement runs, so SQLite is told to copy
            // the bytes.
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(statement, index, bytes.constData(),
                sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        // Everything else is stored as text. Dates get a fixed form that sorts in time order, and
        // date-times are written to the whole second.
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

void SqliteTable::run(sqlite3_stmt *statement, const QString &action)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(statement);
        return;
    }
    const ToolkitError failure = m_file->error(rc, action);
    sqlite3_reset(statement);
    m_file->fail(failure);
}

void SqliteTable::expectOneChange()
{
    // No row matched: another program changed or deleted it since it was read.
    if (sqlite3_changes(m_file->handle()) != 1)
        m_file->fail(StorageMessages::changedElsewhere(StorageMessages::rowOf(m_name)));
}
