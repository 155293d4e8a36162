// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The system's errors as the user reads them: the conditions the programs meet (no space,
/// access denied, not a folder, in use, a disk fault, missing, ...) in Chinese, with the
/// system's own text after it for the record: "磁盘空间不足（No space left on device）".
/// A system text that is Chinese already (a Chinese Windows) is kept as it is.
namespace SystemError {

/// The text of an errno value (Windows: of a GetLastError value).
QString text(int code);

/// The text of the calling thread's last error (errno; Windows: GetLastError()).
QString last();

/// `systemText` (such as QFile::errorString, which carries the system's text) with the
/// Chinese words of its condition before it; unchanged when the condition is not one we know.
QString explained(const QString &systemText);

} // namespace SystemError
