// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The item categories of the items page: each a check box on a notebook page with a filter
/// expression, joined in list order into the category filter of the item table.
namespace ItemCategories {

struct Category
{
    const char *action; ///< the action's name ("Wuqi")
    const char16_t *caption; ///< the check box caption ("武器")
    const char16_t *filter; ///< the filter expression ("Stdmode=5 or Stdmode=6")
    int page; ///< index into `pageCaptions()`
    const char *checkBox; ///< the check box's name ("ZB1")
};

/// The 46 categories in list order.
const QList<Category> &all();
/// The seven notebook pages, in order.
QStringList pageCaptions();

/// The category filter (`FieldSeach`): the expressions of the checked categories in list order,
/// joined by " or " without parentheses; empty when none is checked. `checked` has one flag per
/// category.
QString filterText(const QList<bool> &checked);

} // namespace ItemCategories
