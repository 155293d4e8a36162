// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exportcommand.h"

#include "cli/clicommands.h"
#include "cli/commandline.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/storage/storageform.h"
#include "data/tabledescriptor.h"
#include "exchange/textexport.h"

#include <QDir>
#include <QTextStream>

namespace ExportCommand {

namespace {

// Writes one table to text files in a folder and lists the files made. run() checks the options,
// opens the table through DumpCommand, creates the folder and passes the dataset with
// TextExportOptions to TextExport. Wrong option values are found before the database is opened and
// give exit code 2; later failures give 1 with a reason. The options are parsed by CommandLine and
// not by DumpCommand::parseOptions(), so the form has to be checked here too.
const QString Prefix = QStringLiteral("dbeditor-cli export: ");

int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli export " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

// Names match exactly and in lower case, so "TXT" gives no format and the caller reports a usage
// error.
std::optional<ExportFormat> formatOf(const QString &name)
{
    const std::pair<const char *, ExportFormat> formats[]
        = {{"txt", ExportFormat::Txt}, {"csv", ExportFormat::Csv}, {"field", ExportFormat::Field},
            {"categories", ExportFormat::Categories}};
    for (const auto &[text, format] : formats) {
        if (name == QLatin1String(text))
            return format;
    }
    return std::nullopt;
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto line = CommandLine::parse(args,
        {QStringLiteral("--dir"), QStringLiteral("--form"), QStringLiteral("--file"),
            QStringLiteral("--table"), QStringLiteral("--format"), QStringLiteral("--sep"),
            QStringLiteral("--field"), QStringLiteral("--before"), QStringLiteral("--after"),
            QStringLiteral("--filter"), QStringLiteral("--out")},
        {QStringLiteral("--all")}, error);
    if (!line)
        return usage(err, error);
    // Only the first absent option is named, in the order of this list.
    if (const auto missing = line->missing({QStringLiteral("--dir"), QStringLiteral("--table"),
            QStringLiteral("--format"), QStringLiteral("--out")}))
        return usage(err, QStringLiteral("%1 is required").arg(*missing));

    DumpCommand::TableOptions table;
    table.directory = line->value(QStringLiteral("--dir"));
    // formNamed is set only for a form that was typed. Setting it for the default would switch off
    // the fallbacks of openStorage().
    if (line->has(QStringLiteral("--form"))) {
        table.form = line->value(QStringLiteral("--form"));
        table.formNamed = true;
    }
    table.table = line->value(QStringLiteral("--table"));
    table.file = line->value(QStringLiteral("--file"));
    table.filter = line->value(QStringLiteral("--filter"));
    // Needed before openTable(), because openStorage() dereferences the looked-up form without a
    // test.
    if (!StorageForms::fromName(table.form))
        return usage(err, QStringLiteral("--form must be paradox, access or sqlite"));

    TextExportOptions options;
    // The name is used twice: as text to open the table, and as a TableId to choose how it is
    // exported.
    const auto kind = tableNamed(table.table);
    if (!kind)
        return usage(err, QStringLiteral("--table must be StdItems, Monster or Magic"));
    options.table = *kind;
    const auto format = formatOf(line->value(QStringLiteral("--format")));
    if (!format)
        return usage(err, QStringLiteral("--format must be txt, csv, field or categories"));
    options.format = *format;
    if (options.format == ExportFormat::Categories && options.table != TableId::Items)
        return usage(err, QStringLiteral("--format categories exports the table StdItems"));
    // Without --sep the default of TextExportOptions stays. The comparison admits only
    // one-character strings, so front() below takes the whole value.
    if (line->has(QStringLiteral("--sep"))) {
        const QString sep = line->value(QStringLiteral("--sep"));
        if (sep != QLatin1String(";") && sep != QLatin1String(","))
            return usage(err, QStringLiteral("--sep must be ; or ,"));
        options.separator = sep.front();
    }
    options.before = line->value(QStringLiteral("--before"));
    options.after = line->value(QStringLiteral("--after"));
    options.allRows = line->flag(QStringLiteral("--all"));
    options.folder = line->value(QStringLiteral("--out"));

    // Declared outside the try block because the default field name and the export itself still
    // need the open table.
    std::unique_ptr<Dataset> dataset;
    try {
        dataset = DumpCommand::openTable(table);
    } catch (const ToolkitError &e) {
        return printFailure(err, u"export", e.kind(), e.message());
    }
    // Without --field the column is the table's name field, looked up by its index in the
    // descriptor. value() gives an empty string instead of failing if the opened table has fewer
    // fields than that.
    options.field = line->has(QStringLiteral("--field"))
        ? line->value(QStringLiteral("--field"))
        : dataset->fieldNames().value(describe(options.table).nameFieldIndex);
    // mkpath() also creates missing parent folders and succeeds if the folder is already there. It
    // runs after the table has been opened, so a refused table leaves no new folder behind.
    if (!QDir().mkpath(options.folder))
        return printFailure(err, u"export", ToolkitError::Kind::General,
            QStringLiteral("cannot create the folder %1")
                .arg(QDir::toNativeSeparators(options.folder)));
    // A failure comes back inside the Outcome, so it must be tested with ok() before value() is
    // read below.
    const Outcome<ExportedFiles> exported = TextExport::run(*dataset, options);
    if (!exported.ok())
        return printFailure(err, u"export", exported.failure());
    // The paths come first, one on each line, and the notice with the row count follows as the
    // last line.
    for (const QString &file : exported.value().files)
        out << QDir::toNativeSeparators(file) << '\n';
    out << TextExport::notice(options) << QStringLiteral(" (%1 rows)").arg(exported.value().rows)
        << '\n';
    return CliExit::Success;
}

} // namespace ExportCommand
