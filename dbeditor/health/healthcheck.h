// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "health/healthfinding.h"
#include "health/healthtable.h"
#include "presentation/stdmodecatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The health check of a server's data: what the game server would silently ignore or misread
/// in its three tables and its monsters' drop lists. Reads only; one pass over each table, so a
/// big table costs about one read of it.
namespace HealthCheck {

struct Input
{
    /// The tables; a table not given leaves out the checks that need it.
    std::optional<HealthTable> items;
    std::optional<HealthTable> monsters;
    std::optional<HealthTable> skills;
    /// The server root whose "Mir200/Envir/MonItems" holds the drop lists; empty for none.
    QString serverRoot;
    /// The item classes `StdMode` may name.
    StdModeCatalogue catalogue;
    /// The kinds to look for (HealthKinds); empty for every kind.
    QStringList kinds;
    /// Told how far the work is (rows and drop lists done, of the total known) as it goes.
    std::function<void(qint64 done, qint64 total)> progress;
};

struct Report
{
    /// In the order of HealthKinds::all, then tables (StdItems, Monster, Magic) before drop
    /// lists in name order, then row or line.
    QList<HealthFinding> findings;
    /// The drop-list folder that was checked; empty when the server has none.
    QString dropListFolder;
};

/// Runs the checks. Throws ToolkitError when a table cannot be read; a drop list that cannot
/// be read is a finding.
Report run(const Input &input);

} // namespace HealthCheck
