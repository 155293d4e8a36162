// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/resultrow.h"

#include "core/filewalk.h"

#include <QFileInfo>
#include <QLocale>

ResultRow ResultRow::forFile(qsizetype number, const QString &folder, const QString &fileName,
    const QString &status, const QString &remark)
{
    ResultRow row;
    row.number = QString::number(number);
    row.status = status;
    row.fileName = fileName.toLower();
    row.extension = extensionOf(fileName).toLower();
    row.folder = folder.toLower();
    row.fullPath = folder + fileName;
    row.date = formatTime(QFileInfo(row.fullPath).lastModified());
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
    default:
        return {};
    }
}

QStringList ResultRow::columns() const
{
    QStringList out;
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

QString ResultRow::deletionFailed()
{
    return tr("文件删除失败.");
}

QString ResultRow::formatTime(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    // The default locale: the programs make it Chinese at start-up, whatever the system says.
    const QLocale locale;
    // Qt's long time format may carry the time zone ("t"); the list shows the local clock only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1String(" t")).remove(QLatin1String("t ")).remove(u't');
    return locale.toString(time.date(), QLocale::ShortFormat) + u' '
        + locale.toString(time.time(), timeFormat.trimmed());
}
