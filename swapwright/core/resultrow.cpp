// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resultrow.h"

#include "core/filetimetext.h"
#include "core/filewalk.h"
#include "core/nativefile.h"

#include <QLocale>

// Builds the rows of the result list and supplies the fixed texts shown in them. `forFile` joins a
// file name to a `FolderText`, whose texts are worked out beforehand and can serve many files,
// while `note` makes a row that belongs to no file. `column` turns a column number into the text
// of its field. The status texts also act as values: the restore worker and the model compare a
// row's status with them, so a status must come from these functions and not be spelled out
// elsewhere.
ResultRow::FolderText ResultRow::FolderText::of(const NativePath &path)
{
    FolderText folder {path, path.toText(), {}};
    folder.lower = folder.text.toLower();
    return folder;
}

ResultRow ResultRow::forFile(FileTimeText &times, qsizetype number, const FolderText &folder,
    const NativePath &fileName, const QString &status, const QString &remark, const FileStatus *now)
{
    const QString name = fileName.toText();
    ResultRow row;
    row.number = QString::number(number);
    row.status = status;
    // Only the displayed name, extension and folder are lowered; `fullPath` and `path` keep their
    // case, since a case-sensitive file system would not find the file otherwise.
    row.fileName = name.toLower();
    row.extension = extensionOf(name).toLower();
    row.folder = folder.lower;
    // No separator is added, so the folder's text must already end in one.
    row.fullPath = folder.text + name;
    row.path = folder.path + fileName;
    // A caller's status takes precedence over a lookup: `ReplaceThread` adds its row before the
    // new file is in place, when the path would still give the old file's date. If the lookup
    // fails, the date stays empty.
    if (now)
        row.date = times.text(now->lastWriteMSecs());
    else if (const std::optional<FileStatus> status = NativeFile::statusOf(row.path))
        row.date = times.text(status->lastWriteMSecs());
    row.remark = remark;
    return row;
}

ResultRow ResultRow::note(qsizetype number, const QString &status, const QString &remark)
{
    // The path stays empty, by which `RestoreThread::afterWalk` knows there is no file to delete.
    ResultRow row;
    row.number = QString::number(number);
    row.status = status;
    row.remark = remark;
    return row;
}

QString ResultRow::column(int column) const
{
    switch (column) {
    case Number:
        return number;
    case Status:
        return status;
    case FileName:
        return fileName;
    case Extension:
        return extension;
    case Folder:
        return folder;
    case Date:
        return date;
    case Remark:
        return remark;
    case Matches:
        // A negative count means there is none to show: -1, set for a failed replacement, gives an
        // empty cell, while 0 is shown as "0".
        return findings.matches < 0 ? QString() : QString::number(findings.matches);
    case Encoding:
        return findings.encoding;
    default:
        return {};
    }
}

QStringList ResultRow::columns() const
{
    QStringList out;
    // Stops at `ColumnCount`, not at the `AllColumnCount` that the model uses.
    for (int c = 0; c < ColumnCount; ++c)
        out << column(c);
    return out;
}

QString ResultRow::done()
{
    return tr("完成");
}

QString ResultRow::failed()
{
    return tr("失败");
}

QString ResultRow::skipped()
{
    return tr("跳过");
}

QString ResultRow::stopped()
{
    return tr("停止");
}

QString ResultRow::sameFileAs(const QString &firstName)
{
    // A translation must keep the %1, or the first name is lost from the remark.
    return tr("与[%1]是同一个文件,已处理过,本次不再处理").arg(firstName);
}

QString ResultRow::binaryFile()
{
    return tr("二进制文件(含有NUL字节),不做替换");
}

QString ResultRow::hardLinked()
{
    return tr("文件有多个硬链接(同一文件的多个名称),替换会把它们拆开,不做替换");
}

QString ResultRow::replacementNotGbk()
{
    return tr("GBK编码的文件,替换的内容含有GBK编码以外的字符,不做替换");
}

QString ResultRow::runStopped()
{
    return tr("操作已被用户停止,其余文件未处理");
}

QString ResultRow::runFailed(const QString &error)
{
    return tr("操作意外中止:%1").arg(error);
}

QString ResultRow::deletionFailed()
{
    return tr("文件删除失败.");
}

QString ResultRow::formatTime(const QDateTime &time)
{
    // Otherwise an invalid time would come out as a lone space.
    if (!time.isValid())
        return {};
    // The formats do not change during a run: worked out once, for every thread. The default
    // locale: the programs make it Chinese at start-up, whatever the system says. Not a
    // thread_local: MinGW frees a thread's storage before it runs such destructors, which
    // corrupted the heap whenever a worker thread ended.
    struct Formats
    {
        // Must stay the first member: members are initialised in the order declared, and both
        // formats are made from it.
        QLocale locale;
        QString date = FileTimeText::dateFormat(locale);
        QString time = FileTimeText::clockFormat(locale);
    };
    // Built at the first call, so a default locale set after that no longer has an effect here.
    static const Formats formats;
    return formats.locale.toString(time.date(), formats.date) + u' '
        + formats.locale.toString(time.time(), formats.time);
}
