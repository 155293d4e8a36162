// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/filetimetext.h"
#include "core/nativepath.h"

struct FileStatus;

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
    QString status; ///< `done()`, `failed()`, `skipped()` or `stopped()`
    QString fileName; ///< without folder, lower case
    QString extension; ///< with its ".", lower case
    QString folder; ///< with its trailing separator, lower case
    QString date; ///< last-write time after the operation
    QString remark; ///< empty, an error text or the deletion failure
    QString fullPath; ///< the file as found, as text
    NativePath path; ///< the file as the system names it, for the delete pass and the viewer

    /// A folder as the rows show it, worked out once for all its files.
    struct FolderText
    {
        NativePath path; ///< with its trailing separator
        QString text;
        QString lower;

        static FolderText of(const NativePath &path);
    };

    /// The row for `folder` + `fileName` at 1-based position `number`; its date from `now`, else
    /// from the file as it is, made by `times` (the caller's, kept from one row to the next).
    static ResultRow forFile(FileTimeText &times, qsizetype number, const FolderText &folder,
        const NativePath &fileName, const QString &status, const QString &remark = {},
        const FileStatus *now = nullptr);
    /// A row about the run rather than a file: only its number, status and remark.
    static ResultRow note(qsizetype number, const QString &status, const QString &remark);

    /// The text of one column.
    QString column(int column) const;
    /// The seven columns in order.
    QStringList columns() const;

    /// "完成"
    static QString done();
    /// "失败"
    static QString failed();
    /// "跳过": a file not handled on purpose (a second name, a binary file)
    static QString skipped();
    /// "停止": the run was stopped
    static QString stopped();
    /// The remark of a second name of a file handled earlier in the run.
    static QString sameFileAs(const QString &firstName);
    /// The remark of a binary file that replace mode leaves alone.
    static QString binaryFile();
    /// The remark of a file with several hard links, which replace mode leaves alone.
    static QString hardLinked();
    /// The remark of the row that ends a stopped run.
    static QString runStopped();
    /// The remark of the row that ends a run cut short by an error.
    static QString runFailed(const QString &error);
    /// "文件删除失败."
    static QString deletionFailed();
    /// A time in the system's short date and long time format.
    static QString formatTime(const QDateTime &time);
};

Q_DECLARE_TYPEINFO(ResultRow, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(ResultRow)
