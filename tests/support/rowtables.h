// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small item tables in the Paradox form (StdItems.DB) or the SQLite form (GEEM2.DB) for the row
// command tests, and reads of them through paths independent of ours: pxlib on its own and the
// sqlite3 shell.

#include "common/gbkcodec.h"
#include "data/databasefile.h"
#include "data/dataset.h"
#include "data/paradox/paradoxtable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <optional>

// Debian's paradox.h includes iconv.h, which belongs outside the extern "C" block below.
#if __has_include(<iconv.h>)
#include <iconv.h>
#endif
extern "C" {
#include <paradox.h>
}

namespace RowTables {

inline QList<Field> itemFields(bool sqlite)
{
    if (sqlite)
        return {{QStringLiteral("Idx"), FieldType::Integer, 0, false},
            {QStringLiteral("Name"), FieldType::Text, 30, false},
            {QStringLiteral("StdMode"), FieldType::Integer, 0, false}};
    return {{QStringLiteral("Idx"), FieldType::Long, 0, false},
        {QStringLiteral("Name"), FieldType::Alpha, 30, false},
        {QStringLiteral("StdMode"), FieldType::Short, 0, false}};
}

/// A row of the item tables: Idx, Name, StdMode.
inline Row item(qint64 idx, const QString &name, qint64 stdMode)
{
    return Row {{idx, name, stdMode}, 0};
}

/// Creates `table` (fields Idx, Name, StdMode) with `rows` in `folder`, in the form "paradox"
/// or "sqlite" (one GEEM2.DB file for every table).
inline void make(
    const QString &folder, const QString &form, const QString &table, const QList<Row> &rows)
{
    std::unique_ptr<TableStorage> storage;
    std::shared_ptr<DatabaseFile> file;
    if (form == QLatin1String("paradox")) {
        const QString path = folder + u'/' + table + QStringLiteral(".DB");
        Paradox::createTable(path, table, itemFields(false));
        storage = Paradox::openTable(path);
    } else {
        file = openSqliteFile(folder + QStringLiteral("/GEEM2.DB"), true);
        file->execute(QStringLiteral("Create table %1(Idx integer,Name string(30),StdMode integer)")
                          .arg(table));
        storage = file->openTable(table);
    }
    storage->beginBulk();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row row = rows[i];
        storage->insertRow(i, row);
    }
    storage->endBulk();
}

/// Creates GEEM2.DB in `folder` with a StdItems table of two rows (Idx 7 StdMode 5, Idx 8
/// StdMode 1) that no row of can be addressed (no rowid), so the table opens read only.
inline std::shared_ptr<DatabaseFile> makeReadOnlySqliteItems(const QString &folder)
{
    const auto file = openSqliteFile(folder + QStringLiteral("/GEEM2.DB"), true);
    file->execute(QStringLiteral("CREATE TABLE StdItems(Idx integer PRIMARY KEY, Name text, "
                                 "StdMode integer) WITHOUT ROWID"));
    file->execute(QStringLiteral("INSERT INTO StdItems VALUES (7, 'a', 5), (8, 'b', 1)"));
    return file;
}

inline std::unique_ptr<TableStorage> storage(
    const QString &folder, const QString &form, const QString &table = QStringLiteral("StdItems"))
{
    if (form == QLatin1String("paradox"))
        return Paradox::openTable(folder + u'/' + table + QStringLiteral(".DB"));
    return openSqliteFile(folder + QStringLiteral("/GEEM2.DB"))->openTable(table);
}

inline std::unique_ptr<Dataset> open(
    const QString &folder, const QString &form, const QString &table = QStringLiteral("StdItems"))
{
    return std::make_unique<Dataset>(storage(folder, form, table));
}

inline void ignorePxlibError(pxdoc_t *, int, const char *, void *) { }

/// Every row of a Paradox table as pxlib alone reads it, each as "Idx|Name|StdMode" (null
/// fields empty); nothing when pxlib cannot read it.
inline std::optional<QStringList> pxlibRows(const QString &path)
{
    pxdoc_t *doc = PX_new2(ignorePxlibError, nullptr, nullptr, nullptr);
    if (PX_open_file(doc, QFile::encodeName(path).constData()) < 0) {
        PX_delete(doc);
        return std::nullopt;
    }
    QStringList rows;
    const int fields = PX_get_num_fields(doc);
    const int records = PX_get_num_records(doc);
    for (int i = 0; i < records; ++i) {
        pxval_t **values = PX_retrieve_record(doc, i);
        if (!values) {
            PX_delete(doc);
            return std::nullopt;
        }
        QStringList texts;
        for (int f = 0; f < fields; ++f) {
            const pxval_t *value = values[f];
            // pxlib reads a null Long Integer (all bytes zero) as the one value the type
            // cannot hold.
            if (value->isnull || (value->type == pxfLong && value->value.lval == -2147483648L))
                texts << QString();
            else if (value->type == pxfAlpha)
                texts << Gbk::decode(QByteArray(value->value.str.val,
                    int(qstrnlen(value->value.str.val, uint(value->value.str.len)))));
            else
                texts << QString::number(value->value.lval);
            if (value->type == pxfAlpha && value->value.str.val)
                doc->free(doc, value->value.str.val);
            doc->free(doc, values[f]);
        }
        doc->free(doc, values);
        rows << texts.join(u'|');
    }
    PX_close(doc);
    PX_delete(doc);
    return rows;
}

/// The output of the sqlite3 shell for `sql` on `path`, lines without their end; nothing when the
/// shell is not installed or failed.
inline std::optional<QStringList> sqliteShell(const QString &path, const QString &sql)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(shell, {QStringLiteral("-readonly"), path, sql});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return std::nullopt;
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    out.chop(out.endsWith(u'\n') ? 1 : 0);
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

/// Every row of `table` in file order as "Idx|Name|StdMode", read by pxlib or the sqlite3 shell;
/// nothing when that reader is missing (the caller skips).
inline std::optional<QStringList> independentRows(
    const QString &folder, const QString &form, const QString &table = QStringLiteral("StdItems"))
{
    if (form == QLatin1String("paradox"))
        return pxlibRows(folder + u'/' + table + QStringLiteral(".DB"));
    return sqliteShell(folder + QStringLiteral("/GEEM2.DB"),
        QStringLiteral("SELECT Idx, Name, StdMode FROM %1 ORDER BY rowid").arg(table));
}

/// The rows of `dataset` in file order, as independentRows writes them.
inline QStringList datasetRows(const Dataset &dataset)
{
    QStringList rows;
    for (int i = 0; i < dataset.storedRowCount(); ++i) {
        QStringList texts;
        for (int f = 0; f < dataset.fieldCount(); ++f)
            texts << dataset.storedTextAt(i, f);
        rows << texts.join(u'|');
    }
    return rows;
}

} // namespace RowTables
