// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/filetimetext.h"
#include "core/matchline.h"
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
    /// The result list's columns: the seven of every row, then what a search found.
    enum Column {
        Number,
        Status,
        FileName,
        Extension,
        Folder,
        Date,
        Remark,
        ColumnCount, ///< the seven columns every run prints
        Matches = ColumnCount, ///< the number of occurrences, when counted
        Encoding, ///< the encoding the file was read in
        AllColumnCount,
    };

    /// What the search learned of the row's file.
    struct Findings
    {
        qsizetype matches = -1; ///< occurrences found or replaced; -1 when not counted
        QString encoding; ///< `Encoding::name` of the file's encoding; empty when not known
        QList<MatchLine> lines; ///< the lines that hold them, when asked for
    };

    QString number; ///< 1-based position in the list
    QString status; ///< `done()`, `failed()`, `skipped()` or `stopped()`
    QString fileName; ///< without folder, lower case
    QString extension; ///< with its ".", lower case
    QString folder; ///< with its trailing separator, lower case
    QString date; ///< last-write time after the operation
    QString remark; ///< empty, an error text or the deletion failure
    QString fullPath; ///< the file as found, as text
    NativePath path; ///< the file as the system names it, for the delete pass and the viewer
    Findings findings;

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

    /// The text of one column (of all `AllColumnCount`).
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
    /// The remark of a GBK file that holds the text when the replacement has no GBK form.
    static QString replacementNotGbk();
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
