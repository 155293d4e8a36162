// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/backupcommand.h"

#include "cli/clicommands.h"
#include "cli/failurereason.h"
#include "data/serverpaths.h"
#include "data/storage/storageform.h"
#include "data/tabledescriptor.h"
#include "shell/databasebackup.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace BackupCommand {

namespace {

// The command line as given, before paths are resolved. An empty `directory` means it is still
// missing, and an empty `file` stands for the form's default name.
struct Options
{
    QString directory;
    StorageForm form = StorageForm::Paradox;
    QString file;
    QString prefix;
};

// Returns nothing and fills `error` at the first problem. Options are read as name and value
// pairs, so whatever follows a name is its value, even if it starts with dashes; when an option is
// repeated the last value wins.
std::optional<Options> parse(const QStringList &args, QString &error)
{
    Options options;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString &option = args[i];
        // Tested before the value is read, since a lone last option has none: with three
        // arguments, i is 2 at the third and i + 1 is past the end.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        const QString &value = args[i + 1];
        if (option == QLatin1String("--dir")) {
            options.directory = value;
        } else if (option == QLatin1String("--form")) {
            const auto form = StorageForms::fromName(value);
            if (!form) {
                error
                    = QStringLiteral("--form must be paradox, access or sqlite, not %1").arg(value);
                return std::nullopt;
            }
            options.form = *form;
        } else if (option == QLatin1String("--file")) {
            options.file = value;
        } else if (option == QLatin1String("--prefix")) {
            options.prefix = value;
        } else {
            error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
    }
    // Tested on the text, so an empty value after `--dir` is refused like a missing option.
    if (options.directory.isEmpty()) {
        error = QStringLiteral("--dir is required");
        return std::nullopt;
    }
    return options;
}

/// DIR may name the server directory or the database directory itself.
QString databaseDirectory(const QString &dir)
{
    // The path derived from a server directory is tried first and wins if it exists as a
    // directory; otherwise `dir` itself is taken as the database directory, without a check that
    // it exists.
    const QString derived = ServerPaths::findExisting(ServerPaths::databaseDirectory(dir));
    if (QFileInfo(derived).isDir())
        return derived;
    return ServerPaths::normalized(dir);
}

} // namespace

BackupSource sourceFor(const QString &dir, StorageForm form, const QString &file)
{
    BackupSource source;
    source.form = form;
    source.directory = databaseDirectory(dir);
    // A Paradox database is the directory's own table files, so `source.file` stays empty and
    // `file` is not used for that form.
    if (form != StorageForm::Paradox) {
        QString name = file;
        if (name.isEmpty())
            name = QString::fromLatin1(form == StorageForm::Access
                    ? StorageForms::defaultAccessFileName
                    : StorageForms::defaultSqliteFileName);
        QString folder = source.directory;
        // The separator is added only where the directory does not already end in one, so "D:/DB"
        // and "D:/DB/" name the same file.
        if (!folder.endsWith(u'/'))
            folder += u'/';
        source.file = folder + name;
    }
    return source;
}

// Parsing errors end with the usage text before any path is looked at; a failed backup goes
// through `printFailure`, which supplies the exit status.
int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto options = parse(args, error);
    if (!options) {
        err << "dbeditor-cli backup: " << error << '\n'
            << "Usage: dbeditor-cli backup " << QString::fromUtf16(synopsis) << '\n';
        return CliExit::Usage;
    }
    const BackupSource source = sourceFor(options->directory, options->form, options->file);
    const Outcome<BackupFolder> made = DatabaseBackup::AutoBack(source, options->prefix);
    if (!made.ok())
        return printFailure(err, u"backup", made.failure());
    // Standard output gets just this one line, an absolute path in the platform's notation, so a
    // script can take it as it is.
    out << QDir::toNativeSeparators(QFileInfo(made.value().folder).absoluteFilePath()) << '\n';
    return CliExit::Success;
}

} // namespace BackupCommand
