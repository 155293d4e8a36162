// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// A value as one field of a tab-separated line: backslash, tab, CR and LF written as
/// "\\", "\t", "\r" and "\n", so a line always holds its fields whole.
QString tabField(const QString &text);
