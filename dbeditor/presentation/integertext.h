// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The 32-bit signed integer written in `text`: an optional sign and decimal digits, nothing
/// else. Throws ToolkitError (InvalidValue) otherwise; `field` names the source in the message.
int integerFromText(const QString &text, const QString &field = QString());

/// As integerFromText, but an empty text gives 0.
int integerOrZero(const QString &text, const QString &field = QString());
