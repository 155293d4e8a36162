// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/describecommand.h"

#include "cli/clicommands.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "presentation/datasetitemrow.h"
#include "presentation/integertext.h"
#include "presentation/itemdescription.h"

#include <QTextStream>

namespace DescribeCommand {

namespace {

// Finds one item by its Idx and prints the description lines built for it. The command takes its
// table options and its opened, filtered dataset from DumpCommand, looks up the row, makes it the
// current record and only then wraps the dataset as an item row for ItemDescription. A filter
// therefore also limits which items can be found. Failures up to the lookup print no lines, while
// one during rendering still lets the finished lines out.
const QString Prefix = QStringLiteral("dbeditor-cli describe: ");

/// The visible row whose Idx is `idx`, or -1. Throws ToolkitError when the table has no Idx.
int rowOfIdx(const Dataset &dataset, int idx)
{
    const int field = dataset.fieldIndex(QStringLiteral("Idx"));
    if (field < 0) {
        throw ToolkitError(QStringLiteral("table %1 has no field Idx").arg(dataset.tableName()),
            ToolkitError::Kind::Missing);
    }
    // The search compares text, so the number is first put into plain decimal form. If several
    // visible rows share the Idx, the first one is taken.
    const QString wanted = QString::number(idx);
    for (int row = 0; row < dataset.recordCount(); ++row) {
        if (dataset.textAt(row, field) == wanted)
            return row;
    }
    return -1;
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    QStringList extraValues;
    const auto options
        = DumpCommand::parseOptions(args, {QStringLiteral("--idx")}, extraValues, error);
    // parseOptions() sizes extraValues to the one extra name, so front() is valid here. An omitted
    // --idx and an empty one look the same and are both refused.
    if (!options || extraValues.front().isEmpty()) {
        err << Prefix << (options ? QStringLiteral("--idx is required") : error) << '\n'
            << "Usage: dbeditor-cli describe " << QString::fromUtf16(synopsis) << '\n';
        return CliExit::Usage;
    }

    const QString idxText = extraValues.front();
    int idx = 0;
    try {
        // Caught apart from the table errors so that the message can name the option and quote
        // what was typed.
        idx = integerFromText(idxText);
    } catch (const ToolkitError &) {
        return printFailure(err, u"describe", ToolkitError::Kind::InvalidValue,
            QStringLiteral("--idx must be a whole number, not \"%1\"").arg(idxText));
    }

    // Declared outside the try block because the item row below is built on this dataset, which
    // must live until the lines are printed.
    std::unique_ptr<Dataset> dataset;
    try {
        dataset = DumpCommand::openTable(*options);
        const int row = rowOfIdx(*dataset, idx);
        if (row < 0)
            return printFailure(err, u"describe", ToolkitError::Kind::Missing,
                QStringLiteral("no item with Idx %1 in table %2")
                    .arg(QString::number(idx), dataset->tableName()));
        // Rows count from 0 and record numbers from 1, so row 0 becomes record 1.
        dataset->setRecNo(row + 1);
    } catch (const ToolkitError &e) {
        return printFailure(err, u"describe", e.kind(), e.message());
    }

    const DatasetItemRow itemRow(*dataset);
    ItemDescription description(itemRow);
    int exitCode = CliExit::Success;
    try {
        description.RenderItemDescription(ItemDescription::stdModeOf(itemRow));
    } catch (const ToolkitError &e) {
        // As in the editor, the lines built before the error stay and are printed.
        exitCode = printFailure(err, u"describe", e.kind(), e.message());
    }
    for (const QString &line : description.lines())
        out << line << '\n';
    return exitCode;
}

} // namespace DescribeCommand
