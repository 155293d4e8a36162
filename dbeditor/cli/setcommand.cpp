// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/setcommand.h"

#include "cli/clicommands.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"

#include <QTextStream>

#include <optional>

namespace SetCommand {

namespace {

// Writes one cell of one row and prints nothing on success. The options decide how the row is
// named, rowOf turns that into a 0-based row, and the dataset is then placed on it, compared with
// --expect and written. Refusals, whether found here or thrown as ToolkitError by the dataset,
// leave through refused(), which puts the reason word first.
const QString Prefix = QStringLiteral("dbeditor-cli set: ");

int refused(QTextStream &err, ToolkitError::Kind kind, const QString &message)
{
    return printFailure(err, u"set", kind, message);
}

int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli set " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

// Negative numbers pass, so "--row -1" is refused later as a missing row and not as wrong usage.
// Text that does not fit 64 bits gives nothing.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

/// The 0-based row that --row or --idx names. Throws ToolkitError (Missing) when there is none,
/// or several rows carry that Idx: a script's write must not land on a guess.
int rowOf(const Dataset &dataset, std::optional<qint64> recNo, std::optional<qint64> idx)
{
    // run() makes sure that exactly one of the two is set, so `idx` has a value whenever this
    // branch is not taken.
    if (recNo) {
        if (*recNo < 1 || *recNo > dataset.recordCount())
            throw ToolkitError(QStringLiteral("table %1 has no row %2 (it has %3 rows)")
                                   .arg(dataset.tableName())
                                   .arg(*recNo)
                                   .arg(dataset.recordCount()),
                ToolkitError::Kind::Missing);
        return int(*recNo - 1);
    }
    const int field = dataset.fieldIndex(QStringLiteral("Idx"));
    if (field < 0)
        throw ToolkitError(QStringLiteral("table %1 has no field Idx").arg(dataset.tableName()),
            ToolkitError::Kind::Missing);
    // The cells are compared as text with the plain decimal form: "--idx 007" becomes 7 and
    // matches a cell reading "7", but not one reading "007".
    const QString wanted = QString::number(*idx);
    int found = -1;
    for (int row = 0; row < dataset.recordCount(); ++row) {
        if (dataset.textAt(row, field) != wanted)
            continue;
        // The scan goes on after the first match to find a second one. If rows 2 and 7 both have
        // Idx 5, the search stops at row 7 with an error and nothing is written.
        if (found >= 0)
            throw ToolkitError(QStringLiteral("several rows of table %1 have Idx %2; use --row")
                                   .arg(dataset.tableName(), wanted),
                ToolkitError::Kind::Missing);
        found = row;
    }
    if (found < 0)
        throw ToolkitError(
            QStringLiteral("no row with Idx %1 in table %2").arg(wanted, dataset.tableName()),
            ToolkitError::Kind::Missing);
    return found;
}

} // namespace

int run(const QStringList &args, QTextStream &, QTextStream &err)
{
    const QStringList extra {QStringLiteral("--row"), QStringLiteral("--idx"),
        QStringLiteral("--field"), QStringLiteral("--value"), QStringLiteral("--expect")};
    QString error;
    QStringList values;
    const auto options = DumpCommand::parseOptions(args, extra, values, error);
    if (!options)
        return usage(err, error);
    // An empty --value (a blank cell) or --expect is a value too: presence is what counts.
    const auto given = [&args](const QString &option) {
        for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == option)
                return true;
        }
        return false;
    };
    if (!given(QStringLiteral("--table")))
        return usage(err, QStringLiteral("--table is required"));
    if (given(extra[0]) == given(extra[1]))
        return usage(err, QStringLiteral("give either --row or --idx"));
    if (!given(extra[2]) || !given(extra[3]))
        return usage(err, QStringLiteral("--field and --value are required"));
    if (!options->filter.isEmpty())
        return usage(err, QStringLiteral("set takes no --filter"));
    std::optional<qint64> recNo;
    std::optional<qint64> idx;
    if (given(extra[0]) && !(recNo = wholeNumber(values[0])))
        return usage(
            err, QStringLiteral("--row must be a whole number, not \"%1\"").arg(values[0]));
    if (given(extra[1]) && !(idx = wholeNumber(values[1])))
        return usage(
            err, QStringLiteral("--idx must be a whole number, not \"%1\"").arg(values[1]));
    const QString &fieldName = values[2];
    const QString &value = values[3];
    const std::optional<QString> expected
        = given(extra[4]) ? std::optional<QString>(values[4]) : std::nullopt;

    try {
        const auto dataset = DumpCommand::openTable(*options);
        const int row = rowOf(*dataset, recNo, idx);
        const int field = dataset->fieldIndex(fieldName);
        if (field < 0)
            throw ToolkitError(
                QStringLiteral("table %1 has no field %2").arg(dataset->tableName(), fieldName),
                ToolkitError::Kind::Missing);
        dataset->setRecNo(row + 1);
        // The cell as read; the storage then writes only while the row is still as read.
        const QString current = dataset->fieldText(field);
        if (expected && current != *expected)
            return refused(err, ToolkitError::Kind::Conflict,
                QStringLiteral("%1 of row %2 holds \"%3\", not \"%4\"")
                    .arg(dataset->fields().at(field).name)
                    .arg(row + 1)
                    .arg(current, *expected));
        dataset->setFieldText(field, value);
        dataset->post();
        return CliExit::Success;
    } catch (const ToolkitError &e) {
        return refused(err, e.kind(), e.message());
    }
}

} // namespace SetCommand
