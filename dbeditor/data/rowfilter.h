// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/field.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

/// A test on the values of one row.
using RowPredicate = std::function<bool(const QList<QVariant> &values)>;

/// The filter language of the editor's table filters: a field compared with a number or a quoted
/// string ('' inside the quotes is one quote) by = <> < > <= >=, joined by `and` (binding tighter)
/// and `or`, with parentheses. Field names and the two words are matched without regard to case.
namespace RowFilter {

/// Parses `text` against `fields` into a predicate. Empty text accepts every row. Throws
/// ToolkitError for an unknown field or text that is not in the language.
RowPredicate parse(const QString &text, const QList<Field> &fields);

/// The grid's search: some cell's text contains `needle`, ASCII letters compared without regard
/// to case. An empty needle accepts every row.
RowPredicate contains(const QString &needle, const QList<Field> &fields);

} // namespace RowFilter
