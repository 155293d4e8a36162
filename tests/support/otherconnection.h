// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

/// A second, independent connection to an SQLite file, as another program (the game server)
/// holds one: it changes the file behind the editor's back, keeps it locked, or checks what
/// reached the file. Tests that use it link SQLite::SQLite3.
class OtherConnection
{
public:
    explicit OtherConnection(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~OtherConnection() { sqlite3_close(m_db); }
    OtherConnection(const OtherConnection &) = delete;
    OtherConnection &operator=(const OtherConnection &) = delete;

    int exec(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    /// The first column of the first row of `sql`, or an error marker.
    QString value(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr)
            != SQLITE_OK)
            return QStringLiteral("<error %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        QString text;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            text = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        else if (rc != SQLITE_DONE)
            text = QStringLiteral("<error %1>").arg(rc);
        sqlite3_finalize(statement);
        return text;
    }
    /// Every row of `sql`, columns joined by '|', rows by '\n'.
    QString rows(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr)
            != SQLITE_OK)
            return QStringLiteral("<error %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        QStringList lines;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                cells.append(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
            lines.append(cells.join(QLatin1Char('|')));
        }
        sqlite3_finalize(statement);
        return lines.join(QLatin1Char('\n'));
    }

private:
    sqlite3 *m_db = nullptr;
};
