// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

/// A table filter as parsed (RowFilter::parseExpression): comparisons of a field with a constant,
/// joined by `and` and `or`. Evaluated in memory by RowFilter::predicate; a storage may also turn
/// it into its own query to leave out rows early (TableStorage::readRows).
struct FilterExpression
{
    enum class Kind {
        All, ///< no condition: every row
        Compare, ///< `field` `op` the constant
        And, ///< every operand
        Or, ///< some operand
    };
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

    Kind kind = Kind::All;

    // Compare: a numeric field against `number` (a blank number matches nothing); any other
    // field's text as shown (a blank is the empty text) against `text`.
    int field = -1;
    Op op = Op::Eq;
    bool numeric = false;
    double number = 0;
    QString text;

    // And, Or.
    std::vector<FilterExpression> operands;
};
