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
        Step, ///< advance the progress by `count`
        Counted, ///< the walk is over: `count` files in all (the progress bar's range)
        NewRow, ///< append `row`
        RowUpdate, ///< row `index` (0-based) gets `row.status` and `row.remark`
        Finished, ///< always the last report of a run; `ending` says how it ended
    };

    /// How a run ended.
    enum class Ending {
        Completed, ///< every file handled
        Stopped, ///< the user stopped it; the files handled stay handled
        Failed, ///< an error no file step handles ended it; `text` is the error
    };

    Kind kind = Kind::Finished;
    QString text;
    ResultRow row;
    qsizetype index = -1;
    qsizetype count = 0;
    Ending ending = Ending::Completed;

    /// The folder now being walked.
    static RunReport currentFolder(const QString &folder)
    {
        RunReport r;
        r.kind = Kind::CurrentFolder;
        r.text = folder;
        return r;
    }
    /// `count` file steps done.
    static RunReport step(qsizetype count = 1)
    {
        RunReport r;
        r.kind = Kind::Step;
        r.count = count;
        return r;
    }
    /// The number of files of the run, known when the walk is over.
    static RunReport counted(qsizetype total)
    {
        RunReport r;
        r.kind = Kind::Counted;
        r.count = total;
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
    static RunReport finished(Ending ending = Ending::Completed, const QString &error = {})
    {
        RunReport r;
        r.ending = ending;
        r.text = error;
        return r;
    }
};

Q_DECLARE_TYPEINFO(RunReport, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(RunReport)
