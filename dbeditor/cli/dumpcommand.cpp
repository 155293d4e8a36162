// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/dumpcommand.h"

#include "cli/clicommands.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/serverpaths.h"
#include "data/storage/storageform.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace DumpCommand {

// Reads one table and writes it as CSV, and lends its option parsing and table opening to other
// commands. parseOptions() fills TableOptions, openStorage() turns them into a storage and
// openTable() wraps that storage in a dataset with the filter switched on. The dump itself skips
// the dataset: run() hands the storage straight to writeCsv(), which filters and formats row by
// row. The form name must be validated before openStorage(), which relies on it.
std::optional<TableOptions> parseOptions(
    const QStringList &args, const QStringList &extra, QStringList &extraValues, QString &error)
{
    TableOptions options;
    // One empty entry for each extra name, at the same index, so a caller may read its entry even
    // if the option was not given.
    extraValues = QStringList(extra.size());
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        // Every option here takes a value, so this one test serves them all, before the name is
        // looked at.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        const QString value = args[++i];
        if (option == QLatin1String("--dir"))
            options.directory = value;
        else if (option == QLatin1String("--form")) {
            options.form = value;
            // Recorded because the form text alone cannot tell a typed "--form paradox" from the
            // default, and openStorage() treats the two differently.
            options.formNamed = true;
        } else if (option == QLatin1String("--table"))
            options.table = value;
        else if (option == QLatin1String("--file"))
            options.file = value;
        else if (option == QLatin1String("--filter"))
            options.filter = value;
        else if (const qsizetype at = extra.indexOf(option); at >= 0)
            extraValues[at] = value;
        else {
            error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
    }
    if (options.directory.isEmpty()) {
        error = QStringLiteral("--dir is required");
        return std::nullopt;
    }
    // openStorage() dereferences the result of the same lookup without a test, so a wrong name has
    // to be stopped here.
    if (!StorageForms::fromName(options.form)) {
        error
            = QStringLiteral("--form must be paradox, access or sqlite, not %1").arg(options.form);
        return std::nullopt;
    }
    return options;
}

namespace {
/// DIR may name the server directory or the database directory itself.
QString databaseDirectory(const QString &dir)
{
    // The database folder derived from DIR is preferred if it exists; otherwise DIR itself is
    // taken as the database folder.
    const QString derived = ServerPaths::findExisting(ServerPaths::databaseDirectory(dir));
    if (QFileInfo(derived).isDir())
        return derived;
    return ServerPaths::normalized(dir);
}
} // namespace

std::unique_ptr<TableStorage> openStorage(const TableOptions &options)
{
    // The form name must be known already; an unknown one would dereference an empty optional.
    const StorageForm form = *StorageForms::fromName(options.form);
    // A script that names what to open gets that or a refusal, never another form's tables. A
    // file without its form could be either file form's, or be passed over for the tables.
    if (!options.file.isEmpty() && !options.formNamed)
        throw ToolkitError(QStringLiteral("--file %1 names an Access or SQLite file; give --form "
                                          "access or --form sqlite with it")
                               .arg(options.file),
            ToolkitError::Kind::InvalidValue);
    const QString directory = databaseDirectory(options.directory);
    // --file replaces only the name that belongs to the chosen form. With "--form sqlite --file
    // a.db" the SQLite name is a.db and the Access name stays the default.
    const QString accessName = form == StorageForm::Access && !options.file.isEmpty()
        ? options.file
        : QString::fromLatin1(StorageForms::defaultAccessFileName);
    const QString sqliteName = form == StorageForm::Sqlite && !options.file.isEmpty()
        ? options.file
        : QString::fromLatin1(StorageForms::defaultSqliteFileName);
    // A named form is opened exactly or refused. Without one, open() gets both file names, since
    // its fallbacks may settle on another form.
    const auto database = options.formNamed
        ? StorageForms::openExactly(
            form, directory, form == StorageForm::Access ? accessName : sqliteName)
        : StorageForms::open(form, directory, accessName, sqliteName);
    return StorageForms::openTable(database, options.table);
}

std::unique_ptr<Dataset> openTable(const TableOptions &options)
{
    auto dataset = std::make_unique<Dataset>(openStorage(options));
    if (!options.filter.isEmpty()) {
        dataset->setFilter(options.filter);
        dataset->setFiltered(true);
    }
    return dataset;
}

namespace {

/// Appends `text` as a CSV field (see csvField) without making a copy of it first.
void appendField(QString &line, QStringView text)
{
    // A space also causes quoting, beyond the comma, quote and line ends that would break the row.
    // Iron Sword becomes "Iron Sword", and a"b becomes "a""b".
    const bool quote = std::any_of(text.begin(), text.end(),
        [](QChar c) { return c == u',' || c == u' ' || c == u'"' || c == u'\r' || c == u'\n'; });
    if (!quote) {
        line.append(text);
        return;
    }
    line.append(u'"');
    for (QChar c : text) {
        if (c == u'"')
            line.append(u'"');
        line.append(c);
    }
    line.append(u'"');
}

void appendWhole(QString &line, qint64 number)
{
    // The longest qint64, -9223372036854775808, has 20 characters, so 24 are enough and to_chars()
    // cannot run out of room. It writes no terminator, hence the explicit length below.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line.append(QLatin1StringView(digits, end - digits));
}

/// Appends a value as the editor shows it (valueText), whole numbers without a text of their own.
void appendValue(QString &line, const QVariant &value, FieldType type)
{
    // An invalid variant adds nothing, which leaves an empty field between the commas. A value
    // whose type does not fit its field leaves the switch and is formatted by valueText().
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return;
    case QMetaType::QString:
        // Reads the string inside the variant in place; toString() would make another QString for
        // each cell.
        appendField(line, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::LongLong:
        if (isInteger(type)) {
            appendWhole(line, value.toLongLong());
            return;
        }
        break;
    case QMetaType::Double:
        if (isNumeric(type) && !isInteger(type)) {
            const double number = value.toDouble();
            // 3.0 is written as 3, while 2.5 goes on to valueText(). The limit keeps the cast
            // within qint64 and turns away infinity, which equals its own trunc(); NaN fails the
            // first comparison.
            if (number == std::trunc(number) && std::fabs(number) < 1e15) {
                appendWhole(line, qint64(number));
                return;
            }
        }
        break;
    default:
        break;
    }
    appendField(line, valueText(value, type));
}

} // namespace

void writeCsv(TableStorage &storage, const QString &filter, QTextStream &out)
{
    const QList<Field> fields = storage.fields();
    // Parsed before the header is written, so that a bad filter throws while the output is still
    // empty.
    const FilterExpression expression = RowFilter::parseExpression(filter, fields);
    // An empty predicate stands for "accept everything" and saves a call for each row when there
    // is no condition.
    const RowPredicate accepts = expression.kind == FilterExpression::Kind::All
        ? RowPredicate()
        : RowFilter::predicate(expression, fields);

    QString line;
    for (const Field &field : fields) {
        if (!line.isEmpty())
            line.append(u',');
        appendField(line, field.name);
    }
    line.append(u'\n');
    out << line;

    QList<FieldType> types;
    for (const Field &field : fields)
        types.append(field.type);
    storage.readRows(
        [&](const QList<QVariant> &values, qint64) {
            // Rows are tested here even though the storage also gets the expression, because
            // narrowing the read is optional for it.
            if (accepts && !accepts(values))
                return;
            // One buffer serves all rows; resize(0) empties it and keeps its memory.
            line.resize(0);
            for (qsizetype f = 0; f < types.size(); ++f) {
                // The comma depends on the index and not on whether the line is empty: a row with
                // an empty first value and x second must give ",x".
                if (f > 0)
                    line.append(u',');
                appendValue(line, values.at(f), types[f]);
            }
            line.append(u'\n');
            out << line;
        },
        &expression);
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    QStringList unused;
    const auto options = parseOptions(args, {}, unused, error);
    if (!options) {
        err << "dbeditor-cli dump: " << error << '\n'
            << "Usage: dbeditor-cli dump " << QString::fromUtf16(synopsis) << '\n';
        return CliExit::Usage;
    }
    try {
        // The temporary storage lives until the end of this statement, which covers the whole
        // read. If reading fails midway, the rows already written stay on the output and the exit
        // code is 1.
        writeCsv(*openStorage(*options), options->filter, out);
        return CliExit::Success;
    } catch (const ToolkitError &e) {
        return printFailure(err, u"dump", e.kind(), e.message());
    }
}

} // namespace DumpCommand
