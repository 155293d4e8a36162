// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QString>

/// Errors that every storage form words the same way.
namespace StorageErrors {

/// A write refused because `what` ("文件 X", "数据表 T 的这一行") no longer holds what was read:
/// another program changed it. Kind Conflict.
ToolkitError changedElsewhere(const QString &what);

} // namespace StorageErrors
