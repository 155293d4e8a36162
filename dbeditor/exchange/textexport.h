// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/outcome.h"
#include "data/tabledescriptor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Dataset;

/// The four exports of the export dialog.
enum class ExportFormat {
    Txt, ///< the shown fields of each row, each followed by the separator
    Csv, ///< every field, comma-separated, with a header line of field names
    Field, ///< one field of each row between the before and after texts
    Categories, ///< item names, one file per item category, in the subfolder "分类导出"
};

/// What to export and where.
struct TextExportOptions
{
    TableId table = TableId::Items;
    ExportFormat format = ExportFormat::Txt;
    /// The export folder; it must exist (the category export makes its subfolder).
    QString folder;
    /// TXT only: ";" or ",".
    QChar separator = u';';
    /// TXT only: true for each field whose grid column is hidden; fields past its end are shown.
    QList<bool> hiddenFields;
    /// The field export's field, by name.
    QString field;
    /// Put around each value of the field export and each name of the category export.
    QString before;
    QString after;
    /// Every stored row, whatever filter and search hide; otherwise the rows the table shows.
    bool allRows = false;
};

/// What a finished export wrote.
struct ExportedFiles
{
    QStringList files; ///< the files written, in order
    int rows = 0; ///< the rows exported
};

/// Called with the rows done and the rows in all, now and then during an export.
using ExportProgress = std::function<void(qint64 done, qint64 total)>;

/// Writes a table's rows as GBK text files with CR LF line ends and no byte-order mark.
///
/// Rows are read by position: the dataset's cursor, an open edit and the display stay as they
/// are; a row being inserted and not yet posted is not exported. Each file is written whole or
/// not at all: a failure leaves an earlier file of that name as it was, and the files finished
/// before it stay.
namespace TextExport {

/// The file an export writes, without its folder: "物品.txt", "物品.CSV", "物品Name字段.txt";
/// for the category export the subfolder "分类导出".
QString fileName(const TextExportOptions &options);

/// Runs the export. Fails naming the file when a file cannot be written, a field is missing or
/// unusable in a file name, or a text has no GBK form or holds CR, LF or NUL, which the import
/// could not read back (naming row and field).
Outcome<ExportedFiles> run(
    const Dataset &dataset, const TextExportOptions &options, const ExportProgress &progress = {});

/// The notice of a finished export: "导出所有的物品数据成功", "导出物品【CSV格式】成功",
/// "导出的物品Name字段名字成功" or "导出物品分类成功".
QString notice(const TextExportOptions &options);

} // namespace TextExport
