// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/columnwidthpolicy.h"

#include <algorithm>

// Caps only the value width: with cap 240, title 80 and value 500 give 240, title 300 gives 300.
int ColumnWidthPolicy::fitted(int titleWidth, int valueWidth) const
{
    return std::max({titleWidth, std::min(valueWidth, m_cap), 0});
}

int ColumnWidthPolicy::grown(int current, int titleWidth, int valueWidth) const
{
    return std::max(current, fitted(titleWidth, valueWidth));
}
