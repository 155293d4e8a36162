// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/filedatesproxy.h"

#include <QFileSystemModel>
#include <QLocale>

QVariant FileDatesProxy::data(const QModelIndex &index, int role) const
{
    // The fourth column of the file system model is the date of the last change.
    constexpr int dateColumn = 3;
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (role == Qt::DisplayRole && index.column() == dateColumn && files) {
        const QDateTime changed = files->lastModified(mapToSource(index));
        return changed.isValid() ? QLocale().toString(changed, QLocale::ShortFormat) : QString();
    }
    return QIdentityProxyModel::data(index, role);
}
