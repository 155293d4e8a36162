// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Dataset;
class QTextStream;

/// `dump --dir DIR [--form paradox|access|sqlite] [--table NAME] [--file NAME] [--filter TEXT]`:
/// one table as CSV in UTF-8.
namespace DumpCommand {

/// The options of a table-reading command (dump, describe).
struct TableOptions
{
    QString directory;
    QString form = QStringLiteral("paradox");
    QString table = QStringLiteral("StdItems");
    QString file;
    QString filter;
};

/// Parses the table options in `args`; `extra` names further value options the caller takes
/// (they are returned in `extraValues`). Gives an error text when the options are wrong.
std::optional<TableOptions> parseOptions(const QStringList &args, const QStringList &extra,
                                         QStringList &extraValues, QString &error);

/// Opens the table the options name, as the editor would (with its storage-form fallbacks), and
/// applies the filter. Throws ToolkitError.
std::unique_ptr<Dataset> openTable(const TableOptions &options);

/// Writes the dataset's visible rows as CSV with a header of field names.
void writeCsv(const Dataset &dataset, QTextStream &out);

/// Runs the command; returns the exit status (0, 1 when the table cannot be read, 2 usage).
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[] =
    u"--dir DIR [--form paradox|access|sqlite] [--table StdItems|Monster|Magic] [--file NAME] "
    u"[--filter EXPRESSION]";

} // namespace DumpCommand
