// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generatecommand.h"

#include "cli/backupcommand.h"
#include "cli/clicommands.h"
#include "cli/commandline.h"
#include "cli/failurereason.h"
#include "data/serverpaths.h"
#include "exchange/databasegenerator.h"
#include "shell/databasebackup.h"

#include <QDir>
#include <QTextStream>

namespace GenerateCommand {

namespace {

// Generates a database for a chosen engine and storage form, on request filled with the rows of
// the server's Paradox tables. The options are checked and gathered into GenerationOptions, along
// with a callback that prints progress and, if asked for, one that makes a backup.
// DatabaseGenerator then does the work, and the status of its result decides between exit code 0
// and 1.
const QString Prefix = QStringLiteral("dbeditor-cli generate: ");

int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli generate " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void printProgress(QTextStream &out, const GenerationProgress &progress)
{
    using Step = GenerationProgress::Step;
    switch (progress.step) {
    case Step::TableCreated:
        out << "created " << progress.table << " in " << native(progress.path) << '\n';
        break;
    case Step::BackupMade:
        out << "backed up before replacing " << progress.table << '\n';
        break;
    case Step::TableFilled:
        out << "copied " << progress.rows << " rows into " << progress.table << '\n';
        break;
    case Step::LiveReplaced:
        out << "replaced " << native(progress.path) << '\n';
        break;
    // Other steps print nothing, so they leave before the flush.
    default:
        return;
    }
    // Sends each line on at once; otherwise it could sit in the stream's buffer until much later
    // in a long run.
    out.flush();
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const QStringList required = {QStringLiteral("--dir"), QStringLiteral("--engine"),
        QStringLiteral("--form"), QStringLiteral("--tables")};
    const auto line = CommandLine::parse(
        args, required, {QStringLiteral("--convert"), QStringLiteral("--backup")}, error);
    if (!line)
        return usage(err, error);
    if (const auto missing = line->missing(required))
        return usage(err, QStringLiteral("%1 is required").arg(*missing));

    GenerationOptions options;
    options.serverDirectory = line->value(QStringLiteral("--dir"));
    const QString engine = line->value(QStringLiteral("--engine"));
    if (engine.compare(QLatin1String("gee"), Qt::CaseInsensitive) == 0)
        options.engine = Engine::Gee;
    else if (engine.compare(QLatin1String("gom"), Qt::CaseInsensitive) == 0)
        options.engine = Engine::Gom;
    else
        return usage(err, QStringLiteral("--engine must be gee or gom, not %1").arg(engine));
    const QString form = line->value(QStringLiteral("--form"));
    const auto storage = StorageForms::fromName(form);
    if (!storage)
        return usage(
            err, QStringLiteral("--form must be paradox, sqlite or access, not %1").arg(form));
    options.form = *storage;
    for (const QString &table :
        line->value(QStringLiteral("--tables")).split(u',', Qt::SkipEmptyParts)) {
        if (!TableLayouts::tableNames().contains(table.trimmed(), Qt::CaseInsensitive))
            return usage(err,
                QStringLiteral("--tables takes StdItems, Monster and Magic, not %1").arg(table));
        options.tables.append(table.trimmed());
    }
    const bool convert = line->flag(QStringLiteral("--convert"));
    const bool backup = line->flag(QStringLiteral("--backup"));
    if (backup && !convert)
        return usage(err, QStringLiteral("--backup goes with --convert"));

    // The rows come from the server's Paradox tables, as the editor converts its open ones.
    options.importExisting = convert;
    options.backupFirst = backup;
    options.source.form = StorageForm::Paradox;
    options.source.databaseDirectory
        = ServerPaths::findExisting(ServerPaths::databaseDirectory(options.serverDirectory));
    if (backup) {
        const BackupSource source
            = BackupCommand::sourceFor(options.serverDirectory, StorageForm::Paradox, QString());
        options.backup = [source](const QString &prefix) -> Outcome<> {
            const Outcome<BackupFolder> made = DatabaseBackup::AutoBack(source, prefix);
            return made.ok() ? Outcome<>::success() : Outcome<>::failed(made.failure());
        };
    }
    options.progress = [&out](const GenerationProgress &progress) { printProgress(out, progress); };

    const Outcome<GeneratedDatabase> generated = DatabaseGenerator(std::move(options)).run();
    if (!generated.ok())
        return printFailure(err, u"generate", generated.failure());
    out << generated.value().notice << '\n';
    return CliExit::Success;
}

} // namespace GenerateCommand
