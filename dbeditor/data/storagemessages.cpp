// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storagemessages.h"

#include <QCoreApplication>

namespace StorageMessages {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StorageMessages", text);
}

} // namespace

ToolkitError changedElsewhere(const QString &what)
{
    return ToolkitError(
        tr("%1 在读取之后已被其他程序修改，本次修改没有写入，请重新打开后再试").arg(what),
        ToolkitError::Kind::Conflict);
}

ToolkitError refusedValue(const QString &field, const QString &value, Refusal why)
{
    QString reason;
    switch (why) {
    case Refusal::NotWhole:
        reason = tr("不是整数");
        break;
    case Refusal::OutOfRange:
        reason = tr("超出字段范围");
        break;
    case Refusal::NotNumber:
        reason = tr("不是数值");
        break;
    case Refusal::NoGbkForm:
        reason = tr("含有GBK无法表示的字符");
        break;
    case Refusal::NotEditable:
        reason = tr("该字段不能编辑");
        break;
    case Refusal::NotLogical:
        reason = tr("不是逻辑值");
        break;
    case Refusal::NotIsoDate:
        reason = tr("不是日期 (yyyy-MM-dd)");
        break;
    case Refusal::NotValidDate:
        reason = tr("不是有效日期");
        break;
    }
    return ToolkitError(tr("字段 %1 不能接受值 '%2'：%3").arg(field, value, reason),
        ToolkitError::Kind::InvalidValue);
}

QString noField(const QString &table, const QString &field)
{
    return tr("表 %1 中没有字段 %2").arg(table, field);
}

QString noAccessTable(const QString &path, const QString &table)
{
    return tr("Access数据库 %1 中没有数据表 %2").arg(path, table);
}

QString noDatabaseFile(const QString &path)
{
    return tr("找不到数据库文件：%1").arg(path);
}

QString rowOf(const QString &table)
{
    return tr("数据表 %1 的这一行").arg(table);
}

QString wrongValueCount(const QString &table, qsizetype fields, qsizetype given)
{
    return tr("数据表 %1 的一行应有 %2 个值，却有 %3 个").arg(table).arg(fields).arg(given);
}

QString lockedDatabase(const QString &path)
{
    return tr("数据库文件正被其他程序使用（已锁定）：%1").arg(path);
}

QString groupUndone(const QString &path)
{
    return tr("本组修改因前面的错误已全部撤销，其余修改不再写入：%1").arg(path);
}

QString openingDatabase()
{
    return tr("打开数据库");
}

QString preparingStatement()
{
    return tr("准备SQL语句");
}

QString runningStatement()
{
    return tr("执行SQL语句");
}

QString committing()
{
    return tr("提交事务");
}

QString readingTableList()
{
    return tr("读取数据表列表");
}

QString readingFields(const QString &table)
{
    return tr("读取数据表 %1 的字段").arg(table);
}

QString readingTable(const QString &table)
{
    return tr("读取数据表 %1").arg(table);
}

QString insertingRow(const QString &table)
{
    return tr("在数据表 %1 中插入一行").arg(table);
}

QString updatingRow(const QString &table)
{
    return tr("修改数据表 %1 的一行").arg(table);
}

QString deletingRow(const QString &table)
{
    return tr("删除数据表 %1 的一行").arg(table);
}

QString fileHeld(const QString &path, const QString &detail)
{
    return tr("不能写入文件 %1：它是只读的或正被其他程序使用（%2）").arg(path, detail);
}

QString writeFailed(const QString &path, const QString &detail)
{
    return tr("写入文件 %1 失败：%2").arg(path, detail);
}

} // namespace StorageMessages
