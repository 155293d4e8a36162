// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// How wide a grid column is made: its title always fits, and it is at least as wide as its
/// widest value among the rows in view, up to a cap so that one long text does not push every
/// other column out of sight. Widths are in pixels, measured by the caller.
class ColumnWidthPolicy final
{
public:
    /// The widest a column grows for its values (a title may be wider).
    static constexpr int defaultCap = 240;

    explicit ColumnWidthPolicy(int cap = defaultCap)
        : m_cap(cap)
    {
    }

    /// The width that shows `titleWidth` whole and `valueWidth` up to the cap.
    int fitted(int titleWidth, int valueWidth) const;
    /// The width after a change of title or rows in view: never narrower than `current`, so a
    /// column widened by hand or by a value met earlier keeps its width.
    int grown(int current, int titleWidth, int valueWidth) const;

private:
    int m_cap;
};
