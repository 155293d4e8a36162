// SPDX-License-Identifier: GPL-3.0-or-later
#include "health/healthfinding.h"

#include "common/tabfield.h"

#include <QStringList>

// Joins a finding's parts with tabs; a position of 0 leaves an empty part, so later parts keep
// their place.
QString HealthFinding::line() const
{
    return QStringList {tabField(kind), tabField(place),
        position > 0 ? QString::number(position) : QString(), tabField(field), tabField(value),
        tabField(message)}
        .join(u'\t');
}
