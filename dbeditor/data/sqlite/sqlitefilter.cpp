// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/sqlitefilter.h"

#include "data/sqlite/utf8check.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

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

// Whole numbers from 2^53 up are rounded when compared as doubles, as the filter compares them.
constexpr double ExactLimit = 9007199254740992.0;

/// A condition, and the numeric columns whose escape it needs: a row whose value the SQL
/// comparison cannot judge as the filter does (text, a blob, a whole number beyond 2^53) must
/// pass it. An OR of comparisons tests each column's escape once, at its end.
struct Part
{
    QString sql;
    QStringList escapes; ///< quoted column names, each once
};

class Translator
{
public:
    explicit Translator(const QStringList &columns)
        : m_columns(columns)
    {
    }

    QString condition(const FilterExpression &e) { return closed(part(e)); }

    QList<QVariant> values;

private:
    /// `part` with its escapes, so that it stands on its own.
    static QString closed(const Part &part)
    {
        if (part.escapes.isEmpty())
            return part.sql;
        QStringList terms {part.sql};
        for (const QString &column : part.escapes)
            terms.append(escape(column));
        return QLatin1Char('(') + terms.join(QLatin1String(" OR ")) + QLatin1Char(')');
    }

    /// True for what the SQL comparison of a numeric column cannot judge. The column has
    /// numeric affinity or none (a numeric field), so text and blobs stand above every number.
    static QString escape(const QString &column)
    {
        return QStringLiteral("%1>=9007199254740992").arg(column);
    }

    Part part(const FilterExpression &e)
    {
        switch (e.kind) {
        case Kind::All:
            return {QStringLiteral("1"), {}};
        case Kind::Compare:
            return comparison(e);
        case Kind::And:
        case Kind::Or: {
            if (e.operands.empty())
                return {QStringLiteral("1"), {}};
            QStringList terms;
            Part result;
            for (const FilterExpression &operand : e.operands) {
                const Part inner = part(operand);
                if (e.kind == Kind::And) {
                    terms.append(closed(inner));
                    continue;
                }
                terms.append(inner.sql);
                for (const QString &column : inner.escapes) {
                    if (!result.escapes.contains(column))
                        result.escapes.append(column);
                }
            }
            result.sql = QLatin1Char('(')
                + terms.join(e.kind == Kind::And ? QLatin1String(" AND ") : QLatin1String(" OR "))
                + QLatin1Char(')');
            return result;
        }
        }
        return {QStringLiteral("1"), {}};
    }

    // Appends first and then takes the size, because SQLite counts parameters from 1: the first
    // value becomes ?1. With a number, one value can appear twice in the SQL, as in the numeric
    // comparison, and still be bound once.
    QString parameter(const QVariant &value)
    {
        values.append(value);
        return QStringLiteral("?%1").arg(values.size());
    }

    Part comparison(const FilterExpression &e)
    {
        if (e.field < 0 || e.field >= m_columns.size())
            return {QStringLiteral("1"), {}};
        const QString &c = m_columns[e.field];
        const QString op = sqlOperator(e.op);
        if (e.numeric) {
            // In memory a number is compared as a double and a number stored as text by its
            // value; null matches nothing, as it matches no SQL comparison. Below 2^53 a double
            // and a whole number compare alike, and "greater" or "not equal" already holds for
            // text and blobs; the rest needs the escape.
            if (std::isnan(e.number))
                return {QStringLiteral("1"), {}};
            const QString p = parameter(e.number);
            const QString test = QStringLiteral("%1%2%3").arg(c, op, p);
            if (!(std::fabs(e.number) < ExactLimit))
                return {
                    QStringLiteral("(%1 OR %2 OR %3<=-9007199254740992)").arg(test, escape(c), c),
                    {}};
            if (e.op == Op::Gt || e.op == Op::Ge || e.op == Op::Ne)
                return {test, {}};
            return {test, {c}};
        }
        // Plain UTF-8 orders bytes as the text orders its characters, both as the filter compares
        // them. Anything else (GBK bytes, characters beyond U+FFFF, numbers, blobs and null,
        // which tarnel_plain calls not plain) is let through.
        if (outsideBmp(e.text))
            return {QStringLiteral("1"), {}};
        const QString p = parameter(e.text);
        return {
            QStringLiteral("(%1%2%3 COLLATE BINARY OR NOT tarnel_plain(%1))").arg(c, op, p), {}};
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
