// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/outcome.h"
#include "data/tabledescriptor.h"
#include "exchange/importparser.h"

#include <QString>
#include <QStringList>

#include <functional>

class Dataset;

/// The backup taken before an import changes anything.
using ImportBackup = std::function<Outcome<>()>;

struct TextImportOptions
{
    TableId table = TableId::Items;
    /// Deletes every row of the table first (ignored with `overwriteByIdx`).
    bool emptyFirst = false;
    /// Items only: a line whose `Idx` (first value) matches a stored row updates that row; the
    /// other lines are appended keeping their `Idx`.
    bool overwriteByIdx = false;
    /// Runs before anything changes; a failure stops the import. Empty: no backup.
    ImportBackup backup;
};

/// What an import that ran to its end stored.
struct ImportedRows
{
    int appended = 0;
    int updated = 0;
    /// The values the table rejected (ImportErrorList lines).
    QStringList errorLines;
};

/// Which loop an import is in, for the button caption.
enum class ImportPhase { Emptying, Importing };
/// Called with the phase, the position in its loop and the loop's length.
using ImportProgress = std::function<void(ImportPhase phase, qint64 done, qint64 total)>;

/// Stores prepared import text in a table, value by value through the dataset.
///
/// Values go to the fields by position, each converted from text by its field. A skill or
/// monster line with a rejected value is not stored; an item line is stored without the
/// rejected values. A value holding NUL or a byte that was not GBK is rejected in every storage
/// form. A line read without quoting (a quote it opens does not close on it) whose value count
/// is not the table's field count is stored as read and named in the error lines. Items get as
/// `Idx` the number of rows the table holds (all of them, whatever the filter shows) before the
/// line is added. The backup, the emptying and the rows form one group: when anything fails the
/// table is left as it was before the import. Filter and search are lifted during the import and
/// put back after it. A failed import (the reason with its kind) leaves the table as it was.
namespace TextImport {

Outcome<ImportedRows> run(Dataset &dataset, const ImportText &text,
    const TextImportOptions &options, const ImportProgress &progress = {});

/// "导入物品成功", "导入怪物成功" or "导入技能成功".
QString successNotice(TableId table);

/// The notice of a failed import: what failed (`reason`) and that nothing was stored.
QString failureNotice(TableId table, const QString &reason);

} // namespace TextImport
