// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/sqlitefilter.h"

#include "data/sqlite/utf8check.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

using Kind = FilterExpression::Kind;
using Op = FilterExpression::Op;

QString sqlOperator(Op op)
{
    switch (op) {
    case Op::Eq:
        return QStringLiteral("=");
    case Op::Ne:
        return QStringLiteral("<>");
    case Op::Lt:
        return QStringLiteral("<");
    case Op::Gt:
        return QStringLiteral(">");
    case Op::Le:
        return QStringLiteral("<=");
    case Op::Ge:
        return QStringLiteral(">=");
    }
    return {};
}

// True when the text holds a character beyond U+FFFF, which QString stores as two surrogates. Such
// text sorts differently in the two encodings: U+FF5E comes before U+1F600 by UTF-8 bytes (EF
// before F0) but after it by UTF-16 units (FF5E after D83D).
bool outsideBmp(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
}

// Builds the SQL and gathers its bound values in step. A term that cannot be decided in SQL
// becomes 1, and as terms are joined only by AND and OR, a term that is too wide can only widen
// the whole condition. The columns are held by reference, so the list must outlive the object.
class Translator
{
public:
    explicit Translator(const QStringList &columns)
        : m_columns(columns)
    {
    }

    QString condition(const FilterExpression &e)
    {
        switch (e.kind) {
        case Kind::All:
            return QStringLiteral("1");
        case Kind::Compare:
            return comparison(e);
        case Kind::And:
        case Kind::Or: {
            QStringList parts;
            for (const FilterExpression &operand : e.operands)
                parts.append(condition(operand));
            if (parts.isEmpty())
                return QStringLiteral("1");
            return QLatin1Char('(')
                + parts.join(e.kind == Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR "))
                + QLatin1Char(')');
        }
        }
        return QStringLiteral("1");
    }

    QList<QVariant> values;

private:
    // Appends first and then takes the size, because SQLite counts parameters from 1: the first
    // value becomes ?1. With a number, one value can appear twice in the SQL, as in the numeric
    // comparison, and still be bound once.
    QString parameter(const QVariant &value)
    {
        values.append(value);
        return QStringLiteral("?%1").arg(values.size());
    }

    QString comparison(const FilterExpression &e)
    {
        // A field outside the column list cannot be tested in SQL, so its rows pass.
        if (e.field < 0 || e.field >= m_columns.size())
            return QStringLiteral("1");
        const QString &c = m_columns[e.field];
        const QString op = sqlOperator(e.op);
        if (e.numeric) {
            // In memory a whole number is compared as a double, which rounds beyond 2^53, and a
            // number stored as text is compared by its value; those rows are let through.
            const QString p = parameter(e.number);
            // For a filter "> 5", the integer 7 passes and 3 is left out, a null is left out, and
            // the text '3' passes for the later verdict.
            return QStringLiteral("(CASE typeof(%1) WHEN 'integer' THEN (%1%2%3 OR %1>=9007199254740992 "
                                  "OR %1<=-9007199254740992) WHEN 'real' THEN %1%2%3 "
                                  "WHEN 'null' THEN 0 ELSE 1 END)")
                .arg(c, op, p);
        }
        // Plain UTF-8 orders bytes as the text orders its characters, both as the filter compares
        // them. Anything else (GBK bytes, characters beyond U+FFFF, numbers and blobs, blanks
        // that count as empty text) is let through.
        if (outsideBmp(e.text))
            return QStringLiteral("1");
        const QString p = parameter(e.text);
        return QStringLiteral("(typeof(%1)<>'text' OR %1%2%3 COLLATE BINARY OR NOT tarnel_plain(%1))")
            .arg(c, op, p);
    }

    const QStringList &m_columns;
};

void plainFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_int(context, 0);
        return;
    }
    // The text is fetched before its size, because the fetch may convert the value and the size
    // must be that of the UTF-8 form. The limit of 3 bytes turns away the four-byte sequences,
    // which are the characters beyond U+FFFF.
    const unsigned char *text = sqlite3_value_text(value);
    sqlite3_result_int(context, Utf8Check::isValid(text, sqlite3_value_bytes(value), 3) ? 1 : 0);
}

} // namespace

namespace SqliteFilter {

Condition narrowing(const FilterExpression &expression, const QStringList &columns)
{
    Translator translator(columns);
    Condition result;
    result.sql = translator.condition(expression);
    // Read after condition(), which fills the list while it builds the SQL.
    result.values = translator.values;
    return result;
}

void registerFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "tarnel_plain", 1,
        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, plainFunction, nullptr,
        nullptr, nullptr);
}

} // namespace SqliteFilter
