// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/storageerrors.h"

#include <QCoreApplication>

namespace StorageErrors {

// Builds the conflict error for a refused write; it returns the error without throwing it, so the
// caller must throw.
ToolkitError changedElsewhere(const QString &what)
{
    return ToolkitError(QCoreApplication::translate("StorageErrors",
                            "%1 在读取之后已被其他程序修改，本次修改没有写入，请重新打开后再试")
                            .arg(what),
        ToolkitError::Kind::Conflict);
}

} // namespace StorageErrors
