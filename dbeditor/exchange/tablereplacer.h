// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/generationoptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

/// Puts a new table file in place of a live Paradox table so that, wherever the work stops (an
/// error, a crash, a killed process), the live path holds the old table or the whole new one.
namespace TableReplacer {

/// The index and memo files beside the Paradox table at `path` (".PX", ".MB", ".Xnn", ".Ynn"):
/// they belong to the old table, so such a table is not replaced by a ".DB" alone.
QStringList companionFiles(const QString &path);

/// A digest of the file's bytes, to tell later whether another program wrote it meanwhile.
QByteArray digest(const QString &path);

/// The name under which this run's new table waits beside the live one until it replaces it:
/// "<live file>.<run mark>.converting" (see RunMark). Never a table name the editor opens.
QString pendingPath(const QString &livePath);

struct Request
{
    QString table;
    QString livePath;
    QString newPath; ///< the filled table (in the engine's folder); it stays there
    qsizetype rows = 0; ///< the rows the new table must hold
    QStringList fields; ///< its field names
    QByteArray liveDigest; ///< digest of the live file when its rows were read
    std::function<void()> release;
    std::function<void()> reopen;
    ProgressFunction progress;
};

/// Removes the copies that killed conversions left beside the live tables, copies the new table
/// beside the live one, checks the copy, lets the editor release the live table and renames the
/// copy over it in one step, then lets the editor reopen it. Throws
/// ToolkitError, leaving the live table as it was, when the copy cannot be written or does not
/// check, when the live file changed since it was read, or when the rename fails (saying too when
/// the old table could not be reopened after it); and, the table replaced, when the editor
/// cannot reopen it, saying so with the reopen's reason and kind.
void replace(const Request &request);

} // namespace TableReplacer
