// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Dataset;
class QTextStream;
class TableStorage;

/// `dump --dir DIR [--form paradox|access|sqlite] [--table NAME] [--file NAME] [--filter TEXT]`:
/// one table as CSV in UTF-8, streamed: each row is written as it is read.
namespace DumpCommand {

/// The options of a table-reading command (dump, describe).
struct TableOptions
{
    QString directory;
    QString form = QStringLiteral("paradox");
    /// The command line named the form: it is obeyed or refused, never fallen back from.
    bool formNamed = false;
    QString table = QStringLiteral("StdItems");
    QString file;
    QString filter;
};

/// Parses the table options in `args`; `extra` names further value options the caller takes
/// (they are returned in `extraValues`). Gives an error text when the options are wrong.
std::optional<TableOptions> parseOptions(
    const QStringList &args, const QStringList &extra, QStringList &extraValues, QString &error);

/// Opens the storage of the table the options name: in the form named and no other, or, when
/// none is named, as the editor would (with its storage-form fallbacks). A `--file` needs a
/// form named (the Paradox form, one file per table, has no use for it). Throws ToolkitError:
/// Missing when the form's file or table is not there, InvalidValue for a `--file` without a
/// form.
std::unique_ptr<TableStorage> openStorage(const TableOptions &options);

/// Opens the table the options name as a dataset and applies the filter. Throws ToolkitError.
std::unique_ptr<Dataset> openTable(const TableOptions &options);

/// Writes a header of field names, then every row of `storage` that `filter` (filter language)
/// accepts as a CSV line, each as soon as it is read. The storage may narrow its read by the
/// filter (an SQLite file does, in its query). Throws ToolkitError: a bad filter before
/// anything is written, a failed read after the rows before it.
void writeCsv(TableStorage &storage, const QString &filter, QTextStream &out);

/// Runs the command; returns the exit status (0, 1 when the table cannot be read, 2 usage).
int run(const QStringList &args, QTextStream &out, QTextStream &err);

inline constexpr char16_t synopsis[]
    = u"--dir DIR [--form paradox|access|sqlite] [--table StdItems|Monster|Magic] [--file NAME] "
      u"[--filter EXPRESSION]";

} // namespace DumpCommand
