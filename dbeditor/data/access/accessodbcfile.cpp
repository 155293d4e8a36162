// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessodbcfile.h"

#include "common/toolkiterror.h"
#include "data/access/accessdrivers.h"
#include "data/access/accessfileheader.h"
#include "data/storagemessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h> // the ODBC headers need the Windows types
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Looks every message up under the one context AccessOdbcFile, so the free helpers, Connection and
// the table class share a single set of translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("AccessOdbcFile", text);
}

// `length` counts UTF-16 units, not bytes, and the text needs no terminator. Qt takes a negative
// length as a request to search for the terminator, which is why name and message lengths reported
// by a driver are clamped before they come here.
QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

/// `text` in a null-terminated UTF-16 buffer, as the ODBC calls take it.
std::u16string wide(const QString &text)
{
    return text.toStdU16String();
}

// ODBC declares its input strings non-const, hence the mutable reference. The pointer holds only
// while `text` lives unchanged, so callers keep the string in a named variable or in a Parameter
// until the call is over.
SQLWCHAR *pointer(std::u16string &text)
{
    return reinterpret_cast<SQLWCHAR *>(text.data());
}

// What a handle had to say about a failed call, copied out so that it outlives later calls on the
// same handle.
struct Diagnostics
{
    QString text;
    QString state; ///< SQLSTATE of the first record
    // Set as soon as one of the records read points to a lock, not just the first.
    bool locked = false;
};

// Collects up to ten records of the handle, joined by line breaks. It must run before the next
// ODBC call on that handle, because each call replaces the records of the one before. With no
// record at all, the result stays empty and not locked.
Diagnostics diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle)
{
    Diagnostics result;
    for (SQLSMALLINT record = 1; record <= 10; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message,
            SQLSMALLINT(std::size(message)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        const QString code = fromWide(state, 5);
        if (record == 1)
            result.state = code;
        // Timeouts, and the engine's "file already in use": another program holds the file.
        if (code == QLatin1String("HYT00") || code == QLatin1String("HYT01") || native == -1032)
            result.locked = true;
        // The driver reports the full length of the message even when it had to cut it to the
        // buffer: for 1500 units only 1023 and the terminator are there, so 1500 becomes 1023.
        length = std::clamp<SQLSMALLINT>(length, 0, SQLSMALLINT(std::size(message) - 1));
        if (!result.text.isEmpty())
            result.text += QLatin1Char('\n');
        result.text += fromWide(message, length);
    }
    return result;
}

/// True when a failed connect found no usable driver of the name asked for: IM002 (none
/// registered) or IM003 (its library does not load) from the Windows driver manager; unixODBC
/// takes an unknown name for a library's and fails to load it with 01000.
bool driverMissing(const Diagnostics &refusal)
{
    return refusal.state == QLatin1String("IM002") || refusal.state == QLatin1String("IM003")
        || refusal.state == QLatin1String("01000");
}

// Wraps a table or field name for SQL and escapes nothing inside it. A table name with a closing
// bracket does not get this far, since openTable refuses it.
QString quoted(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// Lists both the ODBC 3 codes and the older ones, as a driver may describe a date column with
// either.
bool isDateType(SQLSMALLINT type)
{
    return type == SQL_TYPE_TIMESTAMP || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME
        || type == SQL_TIMESTAMP || type == SQL_TIME || type == SQL_DATETIME;
}

// Maps the driver's column type to the toolkit's, and readValue picks its way of reading by the
// result. Decimal and numeric columns become Real and so pass through a double. A type not listed
// here, such as a GUID, becomes Blob: it is read as raw bytes and left out of the WHERE clause.
FieldType fieldType(SQLSMALLINT type)
{
    switch (type) {
    case SQL_BIT:
        return FieldType::Logical;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return FieldType::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return FieldType::Real;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return FieldType::Text;
    default:
        return isDateType(type) ? FieldType::Text : FieldType::Blob; // dates as ISO text
    }
}

// An invalid QVariant stands for SQL NULL, so two of them are equal and one never equals a value.
// The types are compared first because QVariant would otherwise convert between numbers: integer 1
// and double 1.0 count as different here, and updateRow writes the new one.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.typeId() == b.typeId() && a == b;
}

} // namespace

// Owned jointly by the AccessOdbcFile and its tables, so the database stays open until the last of
// them is gone. The transaction and the bulk state belong to the connection, not to a table: a
// group begun through one table also takes in changes made through another table and by execute.
struct AccessOdbcFile::Connection
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    QString path;
    QString driver; ///< the Access driver connected through, if any
    // Number of beginBulk calls still open. At 0 each change commits by itself; above 0 changes
    // wait for the outermost endBulk.
    int bulkDepth = 0;
    // True while a group is still open although its changes were rolled back. checkWritable then
    // refuses further changes until the outermost endBulk or cancelBulk clears it.
    bool bulkFailed = false;
    // Set to Kept when an outermost group begins and altered only by rollBack, which also runs for
    // a failed change outside a group.
    TableStorage::GroupOutcome groupOutcome = TableStorage::GroupOutcome::Kept;

    Connection() = default;
    Q_DISABLE_COPY_MOVE(Connection)
    ~Connection()
    {
        // The order matters: ODBC refuses to disconnect while a transaction is open, to free a
        // connection that is still connected, and to free an environment that still has a
        // connection. The checks let a connection that was only partly set up be cleaned up as
        // well.
        if (connected) {
            SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK); // an unfinished group is not kept
            SQLDisconnect(dbc);
        }
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    // Builds the exception from diagnostics already read. connect needs this form because it
    // inspects the refusal before deciding whether to throw it.
    ToolkitError failure(const Diagnostics &diagnostics, const QString &context) const
    {
        const QString headline = diagnostics.locked ? StorageMessages::lockedDatabase(path)
                                                    : tr("Access数据库操作失败：%1").arg(path);
        return ToolkitError(
            headline + QLatin1Char('\n') + context + QStringLiteral("：") + diagnostics.text,
            diagnostics.locked ? ToolkitError::Kind::Locked : ToolkitError::Kind::General);
    }

    // Reads the handle's records on the spot, so call it directly after the failing call; `type`
    // must be the kind of `handle`.
    ToolkitError error(SQLSMALLINT type, SQLHANDLE handle, const QString &context) const
    {
        return failure(diagnosticsOf(type, handle), context);
    }

    /// Rolls back the running transaction and notes whether a bulk group is gone for sure.
    void rollBack()
    {
        // Ending the transaction on the connection handle covers the work of all its statements.
        // When even that fails, nobody can tell what the database kept, hence Unknown.
        const bool done = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK));
        groupOutcome
            = done ? TableStorage::GroupOutcome::Dropped : TableStorage::GroupOutcome::Unknown;
    }

    /// Rolls back the running transaction, and with it a bulk group, and throws `error`.
    [[noreturn]] void fail(const ToolkitError &error)
    {
        // The caller has built `error` already, so its diagnostics were read before this rollback
        // could replace them.
        rollBack();
        // The depth stays as it is, because the caller still has to end or cancel its group.
        // Without the flag, later changes of that group would start a new transaction and be
        // committed without the earlier ones.
        if (bulkDepth > 0)
            bulkFailed = true;
        throw error;
    }

    // Stops a change in a group that is already undone. checkRow calls it for row changes and
    // execute calls it for free statements.
    void checkWritable() const
    {
        if (bulkFailed)
            throw ToolkitError(StorageMessages::groupUndone(path));
    }

    // Commits or throws; on failure nothing is left pending, as the transaction is rolled back
    // first. Callers reach it only at depth 0, so bulkFailed needs no update here.
    void commit()
    {
        if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT))) {
            // Built before the rollback, which works on the same handle and would replace the
            // records of the failed commit.
            const ToolkitError error
                = this->error(SQL_HANDLE_DBC, dbc, StorageMessages::committing());
            rollBack();
            throw error;
        }
    }

    /// Commits a change now, or at the end of the running bulk group.
    void commitChange()
    {
        if (bulkDepth == 0)
            commit();
    }

    /// Ends the transaction that a read opened, so that no lock outlives the read.
    void endRead()
    {
        // Inside a group this does nothing, because a commit here would make the half-finished
        // group permanent.
        if (bulkDepth == 0)
            SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    }
};

namespace {

using Connection = AccessOdbcFile::Connection;

/// An ODBC statement handle that frees itself.
class Statement
{
public:
    // Keeps a reference to the connection and so must not outlive it. If the allocation fails, the
    // constructor throws and the destructor does not run, so no null handle is freed.
    explicit Statement(Connection &connection)
        : m_connection(connection)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.dbc, &m_handle)))
            throw connection.error(
                SQL_HANDLE_DBC, connection.dbc, StorageMessages::preparingStatement());
    }
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, m_handle); }
    Q_DISABLE_COPY_MOVE(Statement)

    SQLHSTMT handle() const { return m_handle; }

    /// Runs `sql`. A failed write rolls back (see Connection::fail); a failed read just throws.
    void run(const QString &sql, const QString &context, bool writing)
    {
        // A named, modifiable copy that lasts through the call; SQL_NTS below relies on the
        // terminator that std::u16string keeps.
        std::u16string text = wide(sql);
        const SQLRETURN rc = SQLExecDirectW(m_handle, pointer(text), SQL_NTS);
        if (rc == SQL_NO_DATA || SQL_SUCCEEDED(rc)) // NO_DATA: an update that matched no row
            return;
        // The statement's records are read before fail starts the rollback.
        const ToolkitError error = m_connection.error(SQL_HANDLE_STMT, m_handle, context);
        if (writing)
            m_connection.fail(error);
        throw error;
    }

    // For calls that only read or describe: it throws without rolling back, so a bulk group
    // survives the failure.
    void check(SQLRETURN rc, const QString &context)
    {
        if (!SQL_SUCCEEDED(rc))
            throw m_connection.error(SQL_HANDLE_STMT, m_handle, context);
    }

    // Stays at -1 if the driver gives no count, which changeOneRow treats as a refusal and not as
    // zero rows.
    SQLLEN rowCount()
    {
        SQLLEN count = -1;
        SQLRowCount(m_handle, &count);
        return count;
    }

    /// Text of column `index` of the current row, read in pieces; nothing for null.
    std::optional<QString> text(SQLUSMALLINT index, const QString &context)
    {
        QString text;
        SQLWCHAR buffer[2048];
        const qsizetype capacity = qsizetype(std::size(buffer)) - 1; // room for the terminator
        // Repeated SQLGetData calls on one column carry on where the last one stopped, and the
        // indicator gives the bytes left before the call. For 5000 characters it reports 10000,
        // 5906 and 1812 bytes, and the loop appends 2047, 2047 and 906 units.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc
                = SQLGetData(m_handle, index, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
            // The previous call had already delivered the end of the value.
            if (rc == SQL_NO_DATA)
                break;
            check(rc, context);
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            // The indicator is in bytes and may exceed the buffer, so it is turned into units and
            // then capped. With SQL_NO_TOTAL the driver does not know the rest, and the piece is
            // taken as a full buffer.
            const qsizetype available = indicator == SQL_NO_TOTAL
                ? capacity
                : qsizetype(indicator / qsizetype(sizeof(SQLWCHAR)));
            text += fromWide(buffer, std::min(available, capacity));
            if (rc == SQL_SUCCESS) // the whole rest fitted
                break;
        }
        // An empty text comes back as an empty, non-null QString; only an absent optional means a
        // null field.
        return text.isNull() ? QStringLiteral("") : text;
    }

    /// Bytes of column `index` of the current row; nothing for null.
    std::optional<QByteArray> bytes(SQLUSMALLINT index, const QString &context)
    {
        // Starts empty but not null, so a zero-length value stays distinct from a null field.
        QByteArray bytes("");
        char buffer[8192];
        // Works like the loop in `text`, but binary data has no terminator, so the whole buffer
        // counts: 20000 bytes arrive as 8192, 8192 and 3616.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc
                = SQLGetData(m_handle, index, SQL_C_BINARY, buffer, sizeof buffer, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            check(rc, context);
            if (indicator == SQL_NULL_DATA)
                return std::nullopt;
            const qsizetype available = indicator == SQL_NO_TOTAL
                ? qsizetype(sizeof buffer)
                : std::min(qsizetype(indicator), qsizetype(sizeof buffer));
            bytes.append(buffer, available);
            if (rc == SQL_SUCCESS)
                break;
        }
        return bytes;
    }

private:
    Connection &m_connection;
    SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

// One field as the driver describes it, together with the Field shown to the toolkit. The driver's
// part is kept because binding a parameter needs the original type, size and digits.
struct Column
{
    QString name;
    SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    // Lets insertRow leave the field out when the row has no value for it.
    bool autoNumber = false;
    Field field;
};

/// One bound parameter; its buffers stay in place while the statement runs.
struct Parameter
{
    Parameter(QVariant value, const Column *column)
        : value(std::move(value))
        , column(column)
    {
    }

    // The value as given; invalid means NULL. bindParameters converts it into one of the buffers
    // below.
    QVariant value;
    // Points into the table's m_columns, which is filled in the constructor and not changed
    // afterwards.
    const Column *column = nullptr;
    // ODBC stores only the address of this buffer. Short strings live inside the string object
    // itself, so growing the vector after binding would move them and leave the driver with a
    // stale pointer.
    std::u16string text;
    QByteArray bytes;
    SQLINTEGER integer = 0;
    double real = 0;
    unsigned char bit = 0;
    // Read by the driver when the statement runs, not when it is bound. It holds a byte length for
    // text and binary, or SQL_NULL_DATA; for numbers and bits the length is ignored and 0 will do.
    SQLLEN indicator = 0;
};

/// Binds `parameters` in order; the vector must not change until the statement has run.
void bindParameters(Connection &connection, Statement &statement,
    std::vector<Parameter> &parameters, const QString &context)
{
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        Parameter &p = parameters[i];
        SQLSMALLINT cType = SQL_C_WCHAR;
        // For a null value the data pointer merely has to be there: the indicator says
        // SQL_NULL_DATA, so the driver does not look at the integer.
        SQLPOINTER data = &p.integer;
        SQLLEN capacity = 0;
        // A driver may describe a column with size 0, which ODBC can refuse as a parameter size; 1
        // is the least passed on.
        SQLULEN size = std::max<SQLULEN>(p.column->size, 1);
        const QVariant &value = p.value;
        // Sends the value as UTF-16 text and leaves the conversion to the column type to the
        // driver. The size grows with the text so that it covers the whole value: 14 characters
        // for a column of size 10 give size 14 and a length of 28 bytes.
        const auto asText = [&](const QString &text) {
            p.text = wide(text);
            cType = SQL_C_WCHAR;
            data = pointer(p.text);
            capacity = p.indicator = SQLLEN(p.text.size() * sizeof(char16_t));
            size = std::max<SQLULEN>(size, SQLULEN(p.text.size()));
        };
        if (!value.isValid()) {
            p.indicator = SQL_NULL_DATA;
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                cType = SQL_C_BIT;
                p.bit = value.toBool() ? 1 : 0;
                data = &p.bit;
                break;
            case QMetaType::LongLong:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort: {
                const qint64 number = value.toLongLong();
                // SQL_C_SLONG holds 32 bits. 2147483647 still goes as a number, while 3000000000
                // is sent as the text "3000000000" instead of wrapping round.
                if (number >= std::numeric_limits<SQLINTEGER>::min()
                    && number <= std::numeric_limits<SQLINTEGER>::max()) {
                    cType = SQL_C_SLONG;
                    p.integer = SQLINTEGER(number);
                    data = &p.integer;
                } else {
                    asText(QString::number(number)); // beyond the classic Long Integer
                }
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float:
                cType = SQL_C_DOUBLE;
                p.real = value.toDouble();
                data = &p.real;
                break;
            case QMetaType::QByteArray:
                cType = SQL_C_BINARY;
                p.bytes = value.toByteArray();
                data = p.bytes.data();
                capacity = p.indicator = SQLLEN(p.bytes.size());
                size = std::max<SQLULEN>(size, SQLULEN(p.bytes.size()));
                break;
            // The same form in which readValue returns a date without a time.
            case QMetaType::QDate:
                asText(value.toDate().toString(Qt::ISODate));
                break;
            default:
                asText(value.toString());
                break;
            }
        }
        // Parameters are numbered from 1 and match the question marks by position alone, so the
        // vector's order must be the order of the marks in the SQL.
        const SQLRETURN rc
            = SQLBindParameter(statement.handle(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType,
                p.column->sqlType, size, p.column->digits, data, capacity, &p.indicator);
        // A failed binding counts as a failed write: it rolls back, and inside a group it undoes
        // the earlier changes too.
        if (!SQL_SUCCEEDED(rc))
            connection.fail(connection.error(SQL_HANDLE_STMT, statement.handle(), context));
    }
}

/// One table of an Access file through ODBC.
class AccessOdbcTable final : public TableStorage
{
public:
    AccessOdbcTable(std::shared_ptr<Connection> connection, QString name);
    Q_DISABLE_COPY_MOVE(AccessOdbcTable)

    QString tableName() const override { return m_name; }
    // The structure is read once, in the constructor; later changes to the table's design do not
    // show here.
    QList<Field> fields() const override { return m_fields; }
    void readRows(const RowReceiver &receive, const FilterExpression *narrowing = nullptr) override;

    // The position is ignored; the row is found by the values in `before`.
    void updateRow(qsizetype pos, const Row &before, const Row &after) override;
    using TableStorage::insertRow;
    /// Access keeps no order of its own: the row goes to the end.
    qint64 insertRow(qsizetype pos, Row &row, const Neighbours &neighbours) override;
    void deleteRow(qsizetype pos, const Row &row) override;

    // Groups nest. Each beginBulk needs exactly one endBulk or cancelBulk, and the commit comes
    // with the outermost one.
    void beginBulk() override;
    void endBulk() override;
    void cancelBulk() override;
    GroupOutcome lastGroupOutcome() const override { return m_connection->groupOutcome; }

private:
    QVariant readValue(Statement &statement, SQLUSMALLINT index, const Column &column) const;
    void checkRow(const Row &row) const;
    // Appends its values to `parameters`, so whatever stands earlier in the SQL must have been
    // added before the call.
    QString whereRow(const Row &row, std::vector<Parameter> &parameters) const;
    void changeOneRow(
        const QString &sql, std::vector<Parameter> &parameters, const QString &context);

    std::shared_ptr<Connection> m_connection;
    QString m_name;
    // Entry i describes result column i + 1 and the value at index i of every Row; reading,
    // binding and SQL building all depend on this order.
    std::vector<Column> m_columns;
    QList<Field> m_fields;
};

// Learns the fields from the description of an empty result, so the cost does not depend on how
// many rows the table has.
AccessOdbcTable::AccessOdbcTable(std::shared_ptr<Connection> connection, QString name)
    : m_connection(std::move(connection))
    , m_name(std::move(name))
{
    const QString context = StorageMessages::readingFields(m_name);
    Statement statement(*m_connection);
    // The condition is false for each row, yet the result still carries its column descriptions.
    statement.run(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(quoted(m_name)), context, false);
    SQLSMALLINT count = 0;
    statement.check(SQLNumResultCols(statement.handle(), &count), context);
    for (SQLUSMALLINT index = 1; index <= SQLUSMALLINT(count); ++index) {
        Column column;
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        statement.check(
            SQLDescribeColW(statement.handle(), index, name, SQLSMALLINT(std::size(name)),
                &nameLength, &column.sqlType, &column.size, &column.digits, &nullable),
            context);
        // The result of the query below is not checked: a driver that does not know the attribute
        // leaves this at false, and the field counts as an ordinary one.
        SQLLEN autoNumber = SQL_FALSE;
        SQLColAttributeW(statement.handle(), index, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr,
            &autoNumber);
        column.autoNumber = autoNumber == SQL_TRUE;
        column.name = fromWide(name, std::clamp<qsizetype>(nameLength, 0, 255));
        column.field.name = column.name;
        column.field.type = fieldType(column.sqlType);
        column.field.required = nullable == SQL_NO_NULLS;
        // Memo and date fields keep the default Field size, because the size the driver gives for
        // them is not a limit on text the user may type.
        const bool longText
            = column.sqlType == SQL_LONGVARCHAR || column.sqlType == SQL_WLONGVARCHAR;
        // For ordinary text the described size becomes the field's size, capped at 65535 before
        // the narrowing to int.
        if (column.field.type == FieldType::Text && !longText && !isDateType(column.sqlType))
            column.field.size = int(std::min<SQLULEN>(column.size, 65535));
        m_columns.push_back(column);
        m_fields.append(column.field);
    }
    m_connection->endRead();
}

// Passes on every row of the table; the narrowing expression is not used, so the filtering is left
// to the caller.
void AccessOdbcTable::readRows(const RowReceiver &receive, const FilterExpression *)
{
    const QString context = StorageMessages::readingTable(m_name);
    Statement statement(*m_connection);
    statement.run(QStringLiteral("SELECT * FROM %1").arg(quoted(m_name)), context, false);
    // The read's transaction ends however the read does, so that no lock outlives it.
    const std::unique_ptr<Connection, void (*)(Connection *)> endRead(
        m_connection.get(), [](Connection *connection) { connection->endRead(); });
    // One list serves for all rows. Each pass overwrites every entry, so nothing of the previous
    // row remains.
    QList<QVariant> values(qsizetype(m_columns.size()));
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.handle());
        if (rc == SQL_NO_DATA)
            break;
        statement.check(rc, context);
        // Columns in increasing order: the driver reads unbound columns only that way.
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            values[qsizetype(i)] = readValue(statement, SQLUSMALLINT(i + 1), m_columns[i]);
        receive(values, 0);
    }
}

// Fetches one field of the current row, giving an invalid QVariant for null. The toolkit type
// picks the branch; dates and plain text, both Text, are told apart at the end by the driver's
// type.
QVariant AccessOdbcTable::readValue(
    Statement &statement, SQLUSMALLINT index, const Column &column) const
{
    const QString context = StorageMessages::readingTable(m_name);
    SQLLEN indicator = 0;
    switch (column.field.type) {
    case FieldType::Logical: {
        unsigned char bit = 0;
        statement.check(
            SQLGetData(statement.handle(), index, SQL_C_BIT, &bit, sizeof bit, &indicator),
            context);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(bit != 0);
    }
    case FieldType::Integer: {
        // Read as text because the 32-bit fetch below cannot hold values such as 3000000000.
        if (column.sqlType == SQL_BIGINT) {
            const auto text = statement.text(index, context);
            return text ? QVariant(text->toLongLong()) : QVariant();
        }
        SQLINTEGER number = 0;
        statement.check(
            SQLGetData(statement.handle(), index, SQL_C_SLONG, &number, sizeof number, &indicator),
            context);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(qint64(number));
    }
    case FieldType::Real: {
        double number = 0;
        statement.check(
            SQLGetData(statement.handle(), index, SQL_C_DOUBLE, &number, sizeof number, &indicator),
            context);
        return indicator == SQL_NULL_DATA ? QVariant() : QVariant(number);
    }
    case FieldType::Blob: {
        const auto bytes = statement.bytes(index, context);
        return bytes ? QVariant(*bytes) : QVariant();
    }
    default:
        break;
    }
    if (isDateType(column.sqlType)) {
        // Date, time and timestamp columns are all fetched as a timestamp, so one conversion
        // serves them all.
        SQL_TIMESTAMP_STRUCT stamp {};
        statement.check(SQLGetData(statement.handle(), index, SQL_C_TYPE_TIMESTAMP, &stamp,
                            sizeof stamp, &indicator),
            context);
        if (indicator == SQL_NULL_DATA)
            return {};
        const QDateTime when(QDate(stamp.year, stamp.month, stamp.day),
            QTime(stamp.hour, stamp.minute, stamp.second));
        // A time of midnight is taken as a pure date and left out of the text; 08:30:05 is written
        // after the date.
        if (when.time() == QTime(0, 0))
            return QVariant(when.date().toString(Qt::ISODate));
        return QVariant(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    const auto text = statement.text(index, context);
    return text ? QVariant(*text) : QVariant();
}

// Must come first in each change. The count check makes it valid to index the row's values by
// column number, and the second check refuses work in a group that has been undone.
void AccessOdbcTable::checkRow(const Row &row) const
{
    if (row.values.size() != qsizetype(m_columns.size()))
        throw ToolkitError(StorageMessages::wrongValueCount(
                               m_name, qsizetype(m_columns.size()), row.values.size()),
            ToolkitError::Kind::InvalidValue);
    m_connection->checkWritable();
}

// Builds the condition that picks out the row as it was read. For a row holding 7 and null in
// fields a and b it gives "WHERE [a]=? AND [b] IS NULL" and adds one parameter, the 7.
QString AccessOdbcTable::whereRow(const Row &row, std::vector<Parameter> &parameters) const
{
    QStringList terms;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column &column = m_columns[i];
        // Access cannot compare memo and binary fields; the other fields still pin the row,
        // and the one-row check below refuses the change when they do not.
        if (column.field.type == FieldType::Blob || column.sqlType == SQL_LONGVARCHAR
            || column.sqlType == SQL_WLONGVARCHAR)
            continue;
        const QVariant &value = row.values[qsizetype(i)];
        // In SQL a comparison with NULL is never true, so "=?" with a null parameter would find no
        // row.
        if (!value.isValid()) {
            terms.append(quoted(column.name) + QLatin1String(" IS NULL"));
        } else {
            terms.append(quoted(column.name) + QLatin1String("=?"));
            parameters.emplace_back(value, &column);
        }
    }
    // Without a single usable field there is nothing to identify the row by, so the change is
    // refused before any SQL runs.
    if (terms.isEmpty())
        throw ToolkitError(tr("数据表 %1 没有可以用来确定一行的字段，不能修改").arg(m_name),
            ToolkitError::Kind::Unsupported);
    return QLatin1String(" WHERE ") + terms.join(QLatin1String(" AND "));
}

// The common end of update, insert and delete: bind, run, and commit only if exactly one row was
// affected. Any other outcome goes through Connection::fail, which also undoes the earlier changes
// of a running group.
void AccessOdbcTable::changeOneRow(
    const QString &sql, std::vector<Parameter> &parameters, const QString &context)
{
    // The parameters belong to the caller and outlive this statement, so the bound addresses stay
    // good for as long as the driver may use them.
    Statement statement(*m_connection);
    bindParameters(*m_connection, statement, parameters, context);
    statement.run(sql, context, true);
    const SQLLEN affected = statement.rowCount();
    if (affected == 0) // no row holds the values read any more
        m_connection->fail(StorageMessages::changedElsewhere(StorageMessages::rowOf(m_name)));
    // The database has already changed all the matching rows at this point; with two identical
    // rows the count is 2, and the rollback restores both.
    if (affected > 1)
        m_connection->fail(ToolkitError(context + QStringLiteral("：")
            + tr("有 %1 行的值完全相同，无法确定是哪一行，未作修改").arg(affected)));
    // Only a missing count is left here, -1 from rowCount. A change that cannot be confirmed as a
    // single row is not kept.
    if (affected != 1)
        m_connection->fail(
            ToolkitError(context + QStringLiteral("：") + tr("驱动没有报告改动的行数，未作修改")));
    m_connection->commitChange();
}

void AccessOdbcTable::updateRow(qsizetype, const Row &before, const Row &after)
{
    checkRow(before);
    checkRow(after);
    std::vector<Parameter> parameters;
    QStringList assignments;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const QVariant &value = after.values[qsizetype(i)];
        // Only fields that differ go into SET, so an untouched AutoNumber field is not assigned.
        if (sameValue(before.values[qsizetype(i)], value))
            continue;
        assignments.append(quoted(m_columns[i].name) + QLatin1String("=?"));
        parameters.emplace_back(value, &m_columns[i]);
    }
    // Nothing differs, so no statement is sent and no transaction starts.
    if (assignments.isEmpty())
        return;
    // Called after the SET values were added, since the marks of SET come first in the SQL.
    // Changing b from x to y in the row (7, x) gives the parameters y, 7, x.
    const QString where = whereRow(before, parameters);
    changeOneRow(
        QStringLiteral("UPDATE %1 SET %2").arg(quoted(m_name), assignments.join(QLatin1Char(',')))
            + where,
        parameters, StorageMessages::updatingRow(m_name));
}

qint64 AccessOdbcTable::insertRow(qsizetype, Row &row, const Neighbours &)
{
    checkRow(row);
    std::vector<Parameter> parameters;
    QStringList names;
    QStringList marks;
    // Index of the AutoNumber field left for Access to fill, or -1 if there is none.
    qsizetype numbered = -1;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const QVariant &value = row.values[qsizetype(i)];
        if (m_columns[i].autoNumber && !value.isValid()) {
            numbered = qsizetype(i); // Access numbers it
            continue;
        }
        // Every other field is named even when it is null, so NULL is written explicitly and a
        // default value of the field does not step in.
        names.append(quoted(m_columns[i].name));
        marks.append(QStringLiteral("?"));
        parameters.emplace_back(value, &m_columns[i]);
    }
    // An INSERT has to name at least one field, and here the only one was left out for Access to
    // number.
    if (names.isEmpty())
        throw ToolkitError(tr("数据表 %1 只有自动编号字段，不能插入").arg(m_name),
            ToolkitError::Kind::Unsupported);
    changeOneRow(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(m_name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        parameters, StorageMessages::insertingRow(m_name));
    if (numbered < 0)
        return 0;
    // The row shows the number Access gave it, so that later edits find the row.
    try {
        Statement statement(*m_connection);
        // @@IDENTITY belongs to the connection, so it is asked on the one that made the insert.
        // Passing false matters: a failure here must not roll back the group that holds the new
        // row. The context is empty because the error is swallowed below.
        statement.run(QStringLiteral("SELECT @@IDENTITY"), QString(), false);
        SQLINTEGER number = 0;
        SQLLEN indicator = 0;
        // The row is touched only if the fetch and the read both succeed and the number is not
        // null; otherwise the field stays invalid.
        if (SQL_SUCCEEDED(SQLFetch(statement.handle()))
            && SQL_SUCCEEDED(
                SQLGetData(statement.handle(), 1, SQL_C_SLONG, &number, sizeof number, &indicator))
            && indicator != SQL_NULL_DATA)
            row.values[numbered] = QVariant(qint64(number));
        m_connection->endRead();
    } catch (const ToolkitError &) {
        // The row is written; without its number a later edit of it is refused, not misapplied.
    }
    return 0;
}

void AccessOdbcTable::deleteRow(qsizetype, const Row &row)
{
    checkRow(row);
    std::vector<Parameter> parameters;
    const QString where = whereRow(row, parameters);
    changeOneRow(QStringLiteral("DELETE FROM %1").arg(quoted(m_name)) + where, parameters,
        StorageMessages::deletingRow(m_name));
}

void AccessOdbcTable::beginBulk()
{
    // Only the outermost call starts a group. endRead closes a transaction that a read may have
    // left open, so the group begins with its own; it has to run while the depth is still 0, as it
    // does nothing above that.
    if (m_connection->bulkDepth == 0) {
        m_connection->endRead();
        m_connection->bulkFailed = false;
        m_connection->groupOutcome = GroupOutcome::Kept;
    }
    ++m_connection->bulkDepth;
}

void AccessOdbcTable::endBulk()
{
    Connection &connection = *m_connection;
    // An unmatched call is ignored and the depth does not drop below 0. With two groups open, the
    // first call goes from 2 to 1 and returns; the second reaches 0 and goes on to the commit.
    if (connection.bulkDepth == 0 || --connection.bulkDepth > 0)
        return;
    if (connection.bulkFailed) {
        connection.bulkFailed = false; // already rolled back and reported
        return;
    }
    // Runs after the depth has dropped to 0, so if the commit throws, the group is closed and
    // rolled back, and must not be cancelled as well.
    connection.commit();
}

// Rolls back the whole transaction even when called for an inner group, as the connection has just
// one; the changes of the outer groups go with it.
void AccessOdbcTable::cancelBulk()
{
    Connection &connection = *m_connection;
    if (connection.bulkDepth == 0)
        return;
    connection.rollBack();
    // If an outer group is still open, it is marked as failed so that it cannot carry on without
    // its lost changes. Cancelling from depth 2 leaves depth 1 and true; from depth 1 it leaves 0
    // and false.
    connection.bulkFailed = --connection.bulkDepth > 0;
}

} // namespace

std::shared_ptr<AccessOdbcFile> AccessOdbcFile::open(const QString &path)
{
    AccessFileHeader::read(path); // Missing and Damaged before the driver sees the file
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // A semicolon ends an entry in a connection string, so a path containing one is put in braces:
    // a;b.mdb becomes {a;b.mdb}.
    const QString source
        = file.contains(QLatin1Char(';')) ? QLatin1Char('{') + file + QLatin1Char('}') : file;
    return openThroughAccessDrivers(QStringLiteral("DBQ=%1;").arg(source), path);
}

std::shared_ptr<AccessOdbcFile> AccessOdbcFile::openThroughAccessDrivers(
    const QString &settings, const QString &name)
{
    const QStringList drivers = AccessDrivers::names();
    QStringList connectionStrings;
    // Built in the order of `drivers`, so that connect can find the driver's name by the index of
    // the string that worked.
    for (const QString &driver : drivers)
        connectionStrings.append(QStringLiteral("Driver={%1};").arg(driver) + settings);
    return connect(connectionStrings, drivers, name);
}

// The driver list is empty, which makes driverName return an empty string.
std::shared_ptr<AccessOdbcFile> AccessOdbcFile::openWith(
    const QString &connectionString, const QString &name)
{
    return connect({connectionString}, {}, name);
}

std::shared_ptr<AccessOdbcFile> AccessOdbcFile::connect(
    const QStringList &connectionStrings, const QStringList &drivers, const QString &path)
{
    // Created before any handle, so that each throw below releases through the destructor whatever
    // has been obtained so far.
    auto connection = std::make_shared<Connection>();
    connection->path = QDir::toNativeSeparators(path); // for messages
    // Without an environment there is no handle to ask for diagnostics, hence the fixed message.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &connection->env)))
        throw ToolkitError(tr("无法使用ODBC，不能打开Access数据库：%1").arg(connection->path),
            ToolkitError::Kind::Unsupported);
    // ODBC requires the version to be set before a connection handle is allocated from the
    // environment.
    SQLSetEnvAttr(connection->env, SQL_ATTR_ODBC_VERSION,
        reinterpret_cast<SQLPOINTER>(quintptr(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, connection->env, &connection->dbc)))
        throw connection->error(
            SQL_HANDLE_ENV, connection->env, StorageMessages::openingDatabase());

    // Holds the refusal of the latest attempt; the error after the loop is chosen from it.
    Diagnostics refusal;
    for (qsizetype i = 0; i < connectionStrings.size(); ++i) {
        std::u16string settings = wide(connectionStrings[i]);
        // With no window and SQL_DRIVER_NOPROMPT the driver fails on incomplete settings and shows
        // no dialog.
        const SQLRETURN rc = SQLDriverConnectW(connection->dbc, nullptr, pointer(settings), SQL_NTS,
            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(rc)) {
            connection->connected = true;
            // Gives an empty string if the list has no entry at this index, as with openWith.
            connection->driver = drivers.value(i);
            break;
        }
        // Read at once, because the next attempt uses the same handle and would replace the
        // records.
        refusal = diagnosticsOf(SQL_HANDLE_DBC, connection->dbc);
        // Any other refusal comes from a driver that is there and refused the file; the next
        // driver would not do better.
        if (!driverMissing(refusal))
            break;
    }
    if (!connection->connected) {
        // The last refusal still says that a driver is missing, so none of those tried was usable
        // and the user is told about the installation, not about the file.
        if (driverMissing(refusal))
            throw ToolkitError(AccessDrivers::notInstalled(tr("打开"), connection->path),
                ToolkitError::Kind::Unsupported);
        throw connection->failure(refusal, StorageMessages::openingDatabase());
    }
    // Every change runs in a transaction of its own or of its bulk group.
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(connection->dbc, SQL_ATTR_AUTOCOMMIT,
            reinterpret_cast<SQLPOINTER>(quintptr(SQL_AUTOCOMMIT_OFF)), SQL_IS_UINTEGER)))
        throw connection->error(
            SQL_HANDLE_DBC, connection->dbc, StorageMessages::openingDatabase());
    // The constructor is private, so std::make_shared cannot call it.
    return std::shared_ptr<AccessOdbcFile>(new AccessOdbcFile(std::move(connection)));
}

AccessOdbcFile::AccessOdbcFile(std::shared_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

AccessOdbcFile::~AccessOdbcFile() = default;

QString AccessOdbcFile::driverName() const
{
    return m_connection->driver;
}

QStringList AccessOdbcFile::tableNames() const
{
    const QString context = StorageMessages::readingTableList();
    Statement statement(*m_connection);
    std::u16string type = u"TABLE"; // user tables: no system tables, no queries
    // The null arguments leave catalog, schema and table name unrestricted; only the type filters.
    statement.check(
        SQLTablesW(statement.handle(), nullptr, 0, nullptr, 0, nullptr, 0, pointer(type), SQL_NTS),
        context);
    QStringList names;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.handle());
        if (rc == SQL_NO_DATA)
            break;
        statement.check(rc, context);
        // TABLE_NAME, TABLE_TYPE; the type is checked again for drivers that ignore the filter.
        const auto name = statement.text(3, context);
        const auto kind = statement.text(4, context);
        // A null type compares unequal to the literal, so such an entry is skipped along with
        // views and other kinds.
        if (name && kind == QStringLiteral("TABLE"))
            names.append(*name);
    }
    m_connection->endRead();
    return names;
}

std::unique_ptr<TableStorage> AccessOdbcFile::openTable(const QString &name)
{
    // The name is looked up in the driver's own list, so only an existing user table gets into the
    // SQL text. The comparison ignores case, and the spelling of the database is the one used from
    // then on.
    for (const QString &table : tableNames()) {
        if (table.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The names are quoted in brackets without escaping, so a closing bracket would end the
        // name early and break every statement on the table.
        if (table.contains(QLatin1Char(']')))
            throw ToolkitError(
                tr("数据表名 %1 含有“]”，不能打开").arg(table), ToolkitError::Kind::Unsupported);
        return std::make_unique<AccessOdbcTable>(m_connection, table);
    }
    throw ToolkitError(
        StorageMessages::noAccessTable(m_connection->path, name), ToolkitError::Kind::Missing);
}

// Runs the statement as given and accepts any number of affected rows, zero included, unlike the
// row changes. A failure rolls back the running group too; on success the change is committed at
// once or with the group.
void AccessOdbcFile::execute(const QString &statement)
{
    m_connection->checkWritable();
    Statement running(*m_connection);
    running.run(statement, StorageMessages::runningStatement(), true);
    m_connection->commitChange();
}

#ifdef Q_OS_WIN
// Elsewhere Access files are read through libmdb (accessfile.cpp); this engine is built there
// too, for its tests against another ODBC database.
std::shared_ptr<DatabaseFile> openAccessFile(const QString &path)
{
    return AccessOdbcFile::open(path);
}
#endif
