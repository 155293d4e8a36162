// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/resultrow.h"

#include <QMetaType>
#include <QString>

/// One report of a worker to the result window, applied on the GUI thread in the order sent.
struct RunReport
{
    enum class Kind {
        CurrentFolder, ///< `text` is the folder now being walked
        Step, ///< advance the progress by one
        NewRow, ///< append `row`
        RowUpdate, ///< row `index` (0-based) gets `row.status` and `row.remark`
        Finished, ///< always the last report of a run
    };

    Kind kind = Kind::Finished;
    QString text;
    ResultRow row;
    qsizetype index = -1;

    /// The folder now being walked.
    static RunReport currentFolder(const QString &folder)
    {
        RunReport r;
        r.kind = Kind::CurrentFolder;
        r.text = folder;
        return r;
    }
    /// One file step done.
    static RunReport step()
    {
        RunReport r;
        r.kind = Kind::Step;
        return r;
    }
    /// A new row for the list.
    static RunReport newRow(const ResultRow &row)
    {
        RunReport r;
        r.kind = Kind::NewRow;
        r.row = row;
        return r;
    }
    /// A new status and remark for an earlier row.
    static RunReport rowUpdate(qsizetype index, const QString &status, const QString &remark)
    {
        RunReport r;
        r.kind = Kind::RowUpdate;
        r.index = index;
        r.row.status = status;
        r.row.remark = remark;
        return r;
    }
    /// The end of the run.
    static RunReport finished() { return {}; }
};

Q_DECLARE_METATYPE(RunReport)
