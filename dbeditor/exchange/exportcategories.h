// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The item categories of the category export: one file per category, an item belonging by the
/// text of its `StdMode`.
namespace ExportCategories {

struct Category
{
    QString name; ///< the file name without ".txt"
    QStringList stdModes; ///< the `StdMode` texts that belong; empty for "其他"
};

/// The categories in file order, "其他" (every class not listed before it) last. The two
/// fashion-weapon classes 68 and 69 share one category, so their items share one file.
const QList<Category> &all();

/// The position in `all()` of the category of an item whose `StdMode` reads `stdMode`
/// (compared without regard to letter case).
qsizetype categoryOf(const QString &stdMode);

} // namespace ExportCategories
