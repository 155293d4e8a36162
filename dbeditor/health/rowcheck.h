// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "health/healthfinding.h"

#include <QList>
#include <QVariant>

/// One check over the rows of a table, fed every row in file order.
class RowCheck
{
public:
    virtual ~RowCheck() = default;
    /// The fields the check reads.
    virtual QList<int> fields() const = 0;
    /// Checks the row at the 1-based `position`; appends what it finds to `out`.
    virtual void check(const QList<QVariant> &row, qint64 position, QList<HealthFinding> &out) = 0;
};
