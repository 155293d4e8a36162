// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIdentityProxyModel>

/// Qt's own file dialog shows a file's date in the system's locale ("1 Jan 2027" where that is
/// English); through this proxy it shows it in the program's (Chinese), as every other date.
class FileDatesProxy final : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileDatesProxy)
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
