// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/importcommand.h"
#include "common/systemerror.h"

#include "cli/backupcommand.h"

#include "cli/clicommands.h"
#include "cli/commandline.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/dataset.h"
#include "data/storage/storageform.h"
#include "data/tabledescriptor.h"
#include "exchange/gbktextfile.h"
#include "exchange/importerrorlist.h"
#include "exchange/importmessages.h"
#include "exchange/writablefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ImportCommand {

namespace {

// Brings the lines of a delimited text file into one table from the command line. The options are
// checked first, then the input is read and prepared, and only then is the table opened, so wrong
// options or unusable text end the run before any database is touched. TextImport does the storing
// and reports back in a result, from which the notice and the exit code are made. Values it
// rejected are written to an error file afterwards and do not make the run fail.
const QString Prefix = QStringLiteral("dbeditor-cli import: ");

int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli import " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

int failure(QTextStream &err, ToolkitError::Kind kind, const QString &reason)
{
    return printFailure(err, u"import", kind, reason);
}

} // namespace

ImportBackup backupStep(const DumpCommand::TableOptions &table)
{
    // The import's backup is the editor's: a time-stamped folder under Back, prefix "导入_".
    const BackupSource source = BackupCommand::sourceFor(table.directory,
        StorageForms::fromName(table.form).value_or(StorageForm::Paradox), table.file);
    return [source]() -> Outcome<> {
        const Outcome<BackupFolder> made
            = DatabaseBackup::AutoBack(source, QStringLiteral("导入_"));
        return made.ok() ? Outcome<>::success() : Outcome<>::failed(made.failure());
    };
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto line = CommandLine::parse(args,
        {QStringLiteral("--dir"), QStringLiteral("--form"), QStringLiteral("--file"),
            QStringLiteral("--table"), QStringLiteral("--input"), QStringLiteral("--errors")},
        {QStringLiteral("--empty"), QStringLiteral("--overwrite-idx"), QStringLiteral("--backup")},
        error);
    if (!line)
        return usage(err, error);
    if (const auto missing = line->missing(
            {QStringLiteral("--dir"), QStringLiteral("--table"), QStringLiteral("--input")}))
        return usage(err, QStringLiteral("%1 is required").arg(*missing));

    DumpCommand::TableOptions table;
    table.directory = line->value(QStringLiteral("--dir"));
    if (line->has(QStringLiteral("--form"))) {
        table.form = line->value(QStringLiteral("--form"));
        table.formNamed = true;
    }
    table.table = line->value(QStringLiteral("--table"));
    table.file = line->value(QStringLiteral("--file"));
    if (!StorageForms::fromName(table.form))
        return usage(err, QStringLiteral("--form must be paradox, access or sqlite"));
    const auto kind = tableNamed(table.table);
    if (!kind)
        return usage(err, QStringLiteral("--table must be StdItems, Monster or Magic"));

    TextImportOptions options;
    options.table = *kind;
    options.emptyFirst = line->flag(QStringLiteral("--empty"));
    options.overwriteByIdx = line->flag(QStringLiteral("--overwrite-idx"));
    if (options.overwriteByIdx && options.table != TableId::Items)
        return usage(err, QStringLiteral("--overwrite-idx applies to the table StdItems only"));
    if (options.overwriteByIdx && options.emptyFirst)
        return usage(err, QStringLiteral("--overwrite-idx and --empty cannot be used together"));

    const QString inputPath = line->value(QStringLiteral("--input"));
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return failure(err,
            QFileInfo::exists(inputPath) ? ToolkitError::Kind::General
                                         : ToolkitError::Kind::Missing,
            ImportMessages::unreadableFile(
                QDir::toNativeSeparators(inputPath), SystemError::explained(input.errorString())));
    const ImportText text = ImportParser::prepareFile(input.readAll());
    if (text.status == ImportText::Status::Empty)
        return failure(err, ToolkitError::Kind::InvalidValue, ImportMessages::emptyText());
    if (text.status == ImportText::Status::NoSeparator)
        return failure(err, ToolkitError::Kind::InvalidValue,
            ImportMessages::noSeparator() + u' ' + ImportMessages::changeSeparator());

    std::unique_ptr<Dataset> dataset;
    try {
        dataset = DumpCommand::openTable(table);
    } catch (const ToolkitError &e) {
        return failure(err, e.kind(), e.message());
    }
    if (line->flag(QStringLiteral("--backup")))
        options.backup = backupStep(table);

    const Outcome<ImportedRows> result = TextImport::run(*dataset, text, options);
    if (!result.ok())
        return failure(
            err, result.kind(), TextImport::failureNotice(options.table, result.message()));
    const ImportedRows &stored = result.value();
    out << TextImport::successNotice(options.table)
        << QStringLiteral(": %1 appended, %2 updated, %3 values rejected")
               .arg(stored.appended)
               .arg(stored.updated)
               .arg(stored.errorLines.size())
        << '\n';
    if (stored.errorLines.isEmpty())
        return CliExit::Success;

    QString errorsPath = line->value(QStringLiteral("--errors"));
    if (errorsPath.isEmpty())
        errorsPath = QDir(WritableFolder::defaultFolder().folder)
                         .filePath(ImportErrorList::fileName(options.table));
    try {
        ImportErrorList::save(errorsPath, stored.errorLines);
    } catch (const ToolkitError &e) {
        return failure(err, e.kind(), ImportMessages::errorListNotSaved(e.message()));
    }
    out << QStringLiteral("errors: ") << GbkTextFile::shown(errorsPath) << '\n';
    return CliExit::Success;
}

} // namespace ImportCommand
