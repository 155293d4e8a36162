// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/rowscommand.h"

#include "cli/clicommands.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "data/dataset.h"
#include "shell/rowcommands.h"

#include <QTextStream>

#include <array>
#include <optional>

namespace RowsCommand {

namespace {

// Carries out one row command per run: copy, delete or insert a blank row. The options are first
// checked for exactly one command with fitting companions, and the row numbers are parsed before
// the table is opened. Each branch then checks its row against the table, moves the dataset to it
// and calls RowCommands, which works on the current row. The entries of `extra`, `values` and
// `numbers` share one index order, which the code relies on throughout.
const QString Prefix = QStringLiteral("dbeditor-cli rows: ");

int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli rows " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

// Gives nothing for text that is no number, is below 1 or does not fit an int; the upper limit
// waits until the table is open.
std::optional<int> rowNumber(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number >= 1 ? std::optional<int>(number) : std::nullopt;
}

/// Row `number` of all stored rows; `end` allows the place after the last row.
void checkRow(const Dataset &dataset, int number, bool end)
{
    const int count = dataset.recordCount();
    if (number > count + (end ? 1 : 0))
        throw ToolkitError(QStringLiteral("table %1 has no row %2 (it has %3 rows)")
                               .arg(dataset.tableName())
                               .arg(number)
                               .arg(count),
            ToolkitError::Kind::Missing);
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // --append is a switch; every other option takes a value.
    QStringList rest = args;
    const bool append = rest.removeAll(QStringLiteral("--append")) > 0;
    const QStringList extra {QStringLiteral("--copy"), QStringLiteral("--paste-before"),
        QStringLiteral("--delete"), QStringLiteral("--insert-blank")};
    QString error;
    QStringList values;
    const auto options = DumpCommand::parseOptions(rest, extra, values, error);
    if (!options)
        return usage(err, error);
    if (!rest.contains(QStringLiteral("--table")))
        return usage(err, QStringLiteral("--table is required"));
    if (!options->filter.isEmpty())
        return usage(err, QStringLiteral("rows takes no --filter"));
    const auto given = [&](int i) { return rest.contains(extra[i]); };
    const int commands = int(given(0)) + int(given(2)) + int(given(3));
    if (commands != 1)
        return usage(err, QStringLiteral("give one of --copy, --delete or --insert-blank"));
    if (given(0) && given(1) == append)
        return usage(err, QStringLiteral("--copy needs either --paste-before or --append"));
    if (!given(0) && (given(1) || append))
        return usage(err, QStringLiteral("--paste-before and --append go with --copy"));
    std::array<std::optional<int>, 4> numbers;
    for (int i = 0; i < 4; ++i) {
        if (!given(i))
            continue;
        numbers[i] = rowNumber(values[i]);
        if (!numbers[i])
            return usage(err,
                QStringLiteral("%1 must be a row number from 1, not \"%2\"")
                    .arg(extra[i], values[i]));
    }

    try {
        const auto dataset = DumpCommand::openTable(*options);
        const bool items
            = dataset->tableName().compare(QStringLiteral("StdItems"), Qt::CaseInsensitive) == 0;
        RowCommands commands(*dataset, items);
        if (numbers[0]) {
            checkRow(*dataset, *numbers[0], false);
            dataset->setRecNo(*numbers[0]);
            const RowBuffer buffer = RowBuffer::ofCurrentRow(*dataset);
            if (append || *numbers[1] > dataset->recordCount()) {
                checkRow(*dataset, append ? 1 : *numbers[1], true);
                commands.YJSJ_BDE(buffer, true, items);
            } else {
                dataset->setRecNo(*numbers[1]);
                commands.YJSJ_BDE(buffer, false, false);
            }
        } else if (numbers[2]) {
            checkRow(*dataset, *numbers[2], false);
            dataset->setRecNo(*numbers[2]);
            commands.deleteRow();
        } else {
            checkRow(*dataset, *numbers[3], true);
            const bool atEnd = *numbers[3] > dataset->recordCount();
            if (!atEnd)
                dataset->setRecNo(*numbers[3]);
            commands.insertBlank(atEnd);
            dataset->post();
        }
        out << dataset->tableName() << ": " << dataset->storedRowCount() << " rows\n";
        return CliExit::Success;
    } catch (const ToolkitError &e) {
        return printFailure(err, u"rows", e.kind(), e.message());
    }
}

} // namespace RowsCommand
