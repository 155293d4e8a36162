// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QString>

/// The texts that more than one storage form, or storage and the layers above it, word the
/// same way. Paths are given as they are shown (native separators).
namespace StorageMessages {

/// A write refused because `what` ("文件 X", "数据表 T 的这一行") no longer holds what was read:
/// another program changed it. Kind Conflict.
ToolkitError changedElsewhere(const QString &what);

/// Why a value does not fit its field.
enum class Refusal {
    NotWhole,
    OutOfRange,
    NotNumber,
    NoGbkForm,
    NotEditable,
    NotLogical,
    NotIsoDate, ///< text that is no "yyyy-MM-dd" date
    NotValidDate, ///< a stored value that is no date
};
/// "字段 F 不能接受值 'V'：<why>". Kind InvalidValue.
ToolkitError refusedValue(const QString &field, const QString &value, Refusal why);

/// "表 T 中没有字段 F".
QString noField(const QString &table, const QString &field);
/// "Access数据库 P 中没有数据表 T".
QString noAccessTable(const QString &path, const QString &table);
/// "找不到数据库文件：P".
QString noDatabaseFile(const QString &path);
/// "数据表 T 的这一行", for changedElsewhere.
QString rowOf(const QString &table);
/// A row handed to table `table` with `given` values where it has `fields`.
QString wrongValueCount(const QString &table, qsizetype fields, qsizetype given);

/// The headline of a file database that another program holds locked.
QString lockedDatabase(const QString &path);
/// A write after a failed one in the same group, which was taken back whole.
QString groupUndone(const QString &path);

/// What a file database was doing when its engine failed, for the error message.
QString openingDatabase();
QString preparingStatement();
QString runningStatement();
QString committing();
QString readingTableList();
QString readingFields(const QString &table);
QString readingTable(const QString &table);
QString insertingRow(const QString &table);
QString updatingRow(const QString &table);
QString deletingRow(const QString &table);

/// A Paradox file that is read-only or held by another program, with the system's `detail`.
QString fileHeld(const QString &path, const QString &detail);
/// A write to a Paradox file that failed, with the system's `detail`.
QString writeFailed(const QString &path, const QString &detail);

} // namespace StorageMessages
