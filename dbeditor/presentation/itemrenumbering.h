// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class Dataset;

/// Renumbers the item index of every row 0, 1, 2, ... in file order, whatever filter or search
/// is in force, as one bulk group: one rewrite of a Paradox table, one SQLite transaction.
///
/// A failure drops the whole group, so the table stays as stored before, and the filters are
/// put back either way. GUI thread only; `progress` may let events through, but nothing may
/// load, switch or close the dataset meanwhile.
class ItemRenumbering final
{
    Q_DECLARE_TR_FUNCTIONS(ItemRenumbering)
public:
    /// Called with the rows done and the rows in all, after every row.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    static inline const QString IndexField = QStringLiteral("Idx");

    explicit ItemRenumbering(Dataset &dataset, Progress progress = {});

    /// Whether the rows' display follows the walk (the Access form shows each row as it goes).
    void setDisplaySuspended(bool suspended) { m_suspended = suspended; }

    /// Lifts the filters, renumbers inside one group, puts the filters back and leaves the
    /// cursor on the first row. Throws ToolkitError: ReadOnly before anything is lifted, Missing
    /// when the table has no such field, else what the storage refused (nothing stored then).
    /// Returns the number of rows numbered.
    qint64 run(const QString &fieldName = IndexField);

    /// `RenumberItems`: writes 0, 1, 2, ... into `fieldName` of every visible row, skipping rows
    /// that hold their number already, and ends on the first row. Callers lift the filters and
    /// hold the group; a write that fails throws with the rows before it in the group.
    void RenumberItems(const QString &fieldName);

private:
    Dataset &m_dataset;
    Progress m_progress;
    bool m_suspended = true;
};
