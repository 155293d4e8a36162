// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The texts of an import that the import dialog and the command line both give.
namespace ImportMessages {

/// "请导入或粘贴数据后再进行操作！": the text holds no data.
QString emptyText();
/// "内含非标准的分隔符，请检查后再导入！": the first data line holds neither "," nor ";".
QString noSeparator();
/// "请修改分隔符，再进行导入": what follows noSeparator when the import is started.
QString changeSeparator();
/// The import file at `shownPath` cannot be read, for the system's `reason`.
QString unreadableFile(const QString &shownPath, const QString &reason);
/// The rows are stored, but the list of rejected values could not be saved, for `reason`.
QString errorListNotSaved(const QString &reason);

} // namespace ImportMessages
