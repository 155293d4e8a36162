// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

/// The damage check folded into a table's read: a table b-tree walked in rowid order yields
/// strictly increasing rowids, and a page linked twice, left out or taken from another table
/// breaks that order even where SQLite itself reads on without an error (its own checks of each
/// page as it is loaded, and of each record as it is read, report the rest). A read that leaves
/// rows out in SQL still sees every rowid, and every record, through the function
/// `tarnel_in_order`, which SQLite runs for each row before the condition: it evaluates the
/// terms of a table scan's WHERE in their order.
class RowidOrder final
{
public:
    /// Notes the next rowid of the walk; false once the order is broken.
    bool see(qint64 rowid)
    {
        if (m_started && rowid <= m_last && !m_broken) {
            m_broken = true;
            m_before = m_last;
            m_offending = rowid;
        }
        m_started = true;
        m_last = rowid;
        return !m_broken;
    }
    bool broken() const { return m_broken; }
    /// What broke the order, for the error message.
    QString detail() const;

    /// A WHERE condition that reports every rowid of the walk to the order bound as parameter
    /// `parameter` (see bind), then tests `condition`. `lastColumn` is read for every row too,
    /// so that SQLite walks each record's header and overflow pages and reports their damage as
    /// a whole read would.
    static QString condition(
        const QString &condition, const QString &rowid, const QString &lastColumn, int parameter);
    /// Binds `order` to parameter `parameter` of `statement`; it must outlive the statement's run.
    static int bind(sqlite3_stmt *statement, int parameter, RowidOrder *order);
    /// Registers `tarnel_in_order` on `db`.
    static void registerFunction(sqlite3 *db);

private:
    qint64 m_last = 0;
    qint64 m_before = 0;
    qint64 m_offending = 0;
    bool m_started = false;
    bool m_broken = false;
};
