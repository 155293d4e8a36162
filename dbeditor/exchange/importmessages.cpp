// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/importmessages.h"

#include <QCoreApplication>

namespace ImportMessages {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ImportMessages", text);
}

} // namespace

QString emptyText()
{
    return tr("请导入或粘贴数据后再进行操作！");
}

QString noSeparator()
{
    return tr("内含非标准的分隔符，请检查后再导入！");
}

QString changeSeparator()
{
    return tr("请修改分隔符，再进行导入");
}

QString unreadableFile(const QString &shownPath, const QString &reason)
{
    return tr("无法读取文件 %1：%2").arg(shownPath, reason);
}

QString errorListNotSaved(const QString &reason)
{
    return tr("错误信息未能保存：%1").arg(reason);
}

} // namespace ImportMessages
