// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// Read access to the current row of an item table, as the item description needs it.
class ItemRow
{
public:
    virtual ~ItemRow() = default;

    /// The text of the field `name` (compared without regard to case); numbers without decimals
    /// when whole. Throws ToolkitError (Missing) when the table has no such field.
    virtual QString text(const QString &name) const = 0;

    /// True when an item table of the program holds a field `name` at a position other than the
    /// first; this decides whether a group of extra lines is shown.
    virtual bool holdsGroupField(const QString &name) const = 0;
};
