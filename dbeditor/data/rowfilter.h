// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"
#include "data/filterexpression.h"
#include "data/rowvalues.h"

#include <QList>
#include <QString>

#include <functional>

/// A test on the values of one row.
using RowPredicate = std::function<bool(const RowValues &row)>;

/// The filter language of the editor's table filters: a field compared with a number or a quoted
/// string ('' inside the quotes is one quote) by = <> < > <= >=, joined by `and` (binding tighter)
/// and `or`, with parentheses. Field names and the two words are matched without regard to case.
namespace RowFilter {

/// Parses `text` against `fields`. Empty text gives Kind::All. Throws ToolkitError for an unknown
/// field or text that is not in the language.
FilterExpression parseExpression(const QString &text, const QList<Field> &fields);

/// The predicate that evaluates `expression` on rows of `fields`.
RowPredicate predicate(const FilterExpression &expression, const QList<Field> &fields);

/// parseExpression and predicate in one step.
RowPredicate parse(const QString &text, const QList<Field> &fields);

/// The grid's search: some cell's text contains `needle`, ASCII letters compared without regard
/// to case. An empty needle accepts every row.
RowPredicate contains(const QString &needle, const QList<Field> &fields);

} // namespace RowFilter
