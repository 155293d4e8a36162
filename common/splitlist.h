// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

/// Splits `text` at `delimiter`: the part before each delimiter unchanged, the rest trimmed of
/// blanks and control characters before it is split further; a final delimiter adds no empty
/// element ("a, b,,c," gives "a", "b", "", "c").
QStringList SplitList(const QString &text, const QString &delimiter);
