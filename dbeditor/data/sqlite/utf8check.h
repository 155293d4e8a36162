// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace Utf8Check {

/// True when the `n` bytes at `p` are valid UTF-8 (no overlong forms, no surrogates) made of
/// sequences of at most `longest` bytes: 4 allows every character, 3 only those up to U+FFFF.
bool isValid(const unsigned char *p, qsizetype n, int longest = 4);

} // namespace Utf8Check
