// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/errorrouting.h"

#include <QCoreApplication>

namespace ErrorRouting {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ErrorRouting", text);
}

/// A word saying what became of the user's action, by the kind of error.
QString outcome(ToolkitError::Kind kind)
{
    switch (kind) {
    case ToolkitError::Kind::InvalidValue:
        return tr("输入未被接受：");
    case ToolkitError::Kind::ReadOnly:
    case ToolkitError::Kind::Conflict:
    case ToolkitError::Kind::Locked:
        return tr("修改没有保存：");
    case ToolkitError::Kind::Missing:
    case ToolkitError::Kind::Damaged:
    case ToolkitError::Kind::Unsupported:
    case ToolkitError::Kind::General:
        break;
    }
    return tr("操作失败：");
}

} // namespace

Route route(const QString &message, ToolkitError::Kind kind)
{
    Route result;
    result.box = EngineErrors::explain(message, kind);
    // Line breaks of a multi-line message would not show in one status line.
    QString line = message.simplified();
    if (line.isEmpty())
        line = tr("未知错误");
    result.status = outcome(kind) + line;
    return result;
}

QString withTable(const QString &message, const QString &table)
{
    if (table.isEmpty() || message.contains(table, Qt::CaseInsensitive))
        return message;
    return tr("表 %1：%2").arg(table, message);
}

} // namespace ErrorRouting
