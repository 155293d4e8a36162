// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The evaluator's function table and arithmetic, private to the presentation library. All
// computation is done in long double; the caller rounds each result to double.
namespace ExpFunctions {

/// The result of one evaluation step: a value, an error shown to the user, or a silent fault.
struct Outcome
{
    enum class Kind { Value, Error, Fault };

    Kind kind = Kind::Fault;
    long double value = 0;
    /// Untranslated source text (context "UnitExpCalc") when kind is Error.
    const char *message = nullptr;

    /// A successful step.
    static Outcome ok(long double value) { return {Kind::Value, value, nullptr}; }
    /// A step that raises `text` for the user.
    static Outcome error(const char *text) { return {Kind::Error, 0, text}; }
    /// A run-time fault (overflow, division by zero, ...): the call fails without a message.
    static Outcome fault() { return {}; }
};

/// Arity of the function `name` (0: one or more arguments), or -1 if `name` is no function.
int arity(const QString &name);

/// Applies the function `name` to `arguments`; for fixed arities of 1 and 2 exactly that many.
Outcome apply(const QString &name, const QList<long double> &arguments);

/// Raises `base` to `exponent`: whole exponents by multiplication (negative bases allowed), others
/// through exp and ln.
Outcome power(long double base, long double exponent);

/// Whether `value` has no fractional part.
bool isWhole(long double value);

} // namespace ExpFunctions
