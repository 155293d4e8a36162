// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The calculator behind the item description. Every value passes between evaluation steps as
// text with 15 significant digits, so each step's rounding shows in the result (1/3*3 gives
// 0.999999999999999). The function and constant tables are built on first use; call these on the
// GUI thread only, since AddConstants writes the shared constant table.

/// Evaluates `expression`; on success sets `result` and returns true, else returns false with
/// `result` untouched and every raised error in `message`, each followed by ";".
bool CalcExpression(const QString &expression, double &result, QString &message);

/// Checks the syntax of `expression` (a copy is examined); errors go to `message`.
bool CheckExpression(const QString &expression, QString &message);

/// Replaces whole-word constant names in `expression` by their 15-digit values.
void ReplaceConstants(QString &expression);

/// Registers or updates named constants; returns the pairs handled, or 0 if any name is invalid.
int AddConstants(const QStringList &names, const QList<double> &values);

/// Writes `value` with 15 significant digits, fixed from 1E-5 up to 1E15, else scientific (1E20).
QString formatGeneral15(double value);
