// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>

/// One file a worker reports, in the result list's column order.
struct ResultRow
{
    Q_DECLARE_TR_FUNCTIONS(ResultRow)
public:
    /// The result list's columns.
    enum Column { Number, Status, FileName, Extension, Folder, Date, Remark, ColumnCount };

    QString number; ///< 1-based position in the list
    QString status; ///< `done()` or `failed()`
    QString fileName; ///< without folder, lower case
    QString extension; ///< with its ".", lower case
    QString folder; ///< with its trailing separator, lower case
    QString date; ///< last-write time after the operation
    QString remark; ///< empty, an error text or the deletion failure
    QString fullPath; ///< the file as found, for the delete pass and the viewer

    /// The row for `path` at 1-based position `number`.
    static ResultRow forFile(qsizetype number, const QString &folder, const QString &fileName,
        const QString &status, const QString &remark = {});

    /// The text of one column.
    QString column(int column) const;
    /// The seven columns in order.
    QStringList columns() const;

    /// "完成"
    static QString done();
    /// "失败"
    static QString failed();
    /// "文件删除失败."
    static QString deletionFailed();
    /// A time in the system's short date and long time format.
    static QString formatTime(const QDateTime &time);
};

Q_DECLARE_METATYPE(ResultRow)
