// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/rowidorder.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace {

// SQLite hands a bound pointer only to a function that names the same type.
constexpr char PointerType[] = "tarnel_rowid_order";

void inOrderFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    auto *order = static_cast<RowidOrder *>(sqlite3_value_pointer(arguments[0], PointerType));
    if (order)
        order->see(sqlite3_value_int64(arguments[1]));
    sqlite3_result_int(context, 1);
}

} // namespace

QString RowidOrder::detail() const
{
    return QCoreApplication::translate("RowidOrder", "行号 %1 出现在行号 %2 之后，页面链接已损坏")
        .arg(m_offending)
        .arg(m_before);
}

QString RowidOrder::condition(
    const QString &condition, const QString &rowid, const QString &lastColumn, int parameter)
{
    return QStringLiteral("tarnel_in_order(?%1, %2, %3) AND (%4)")
        .arg(parameter)
        .arg(rowid, lastColumn, condition);
}

int RowidOrder::bind(sqlite3_stmt *statement, int parameter, RowidOrder *order)
{
    return sqlite3_bind_pointer(statement, parameter, order, PointerType, nullptr);
}

void RowidOrder::registerFunction(sqlite3 *db)
{
    // Not deterministic: it must run for every row, in the walk's order. Direct use only, so
    // that a view or trigger in the file cannot reach it.
    sqlite3_create_function_v2(db, "tarnel_in_order", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
        inOrderFunction, nullptr, nullptr, nullptr);
}
