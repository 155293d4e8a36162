// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/backupscommand.h"

#include "backups/backupcatalog.h"
#include "backups/backuprestore.h"
#include "backups/tablecomparison.h"
#include "cli/backupcommand.h"
#include "cli/clicommands.h"
#include "cli/commandline.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/storage/storageform.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace BackupsCommand {

namespace {

const QString Prefix = QStringLiteral("dbeditor-cli backups: ");

// Returns the exit status so that a failed argument check can print and leave `run` in one
// statement.
int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli backups " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

int refused(QTextStream &err, ToolkitError::Kind kind, const QString &message)
{
    return printFailure(err, u"backups", kind, message);
}

/// Stable words for scripts, whatever the interface language.
QString kindWord(BackupKind kind)
{
    // There is no default label, so a compiler can warn when a kind is added without a word here.
    // Periodic leaves the switch and takes the return below it.
    switch (kind) {
    case BackupKind::Manual:
        return QStringLiteral("manual");
    case BackupKind::BeforeImport:
        return QStringLiteral("before-import");
    case BackupKind::BeforeGeneration:
        return QStringLiteral("before-generation");
    case BackupKind::BeforeRestore:
        return QStringLiteral("before-restore");
    case BackupKind::Periodic:
        break;
    }
    return QStringLiteral("periodic");
}

/// The live database: the form named, or the one the editor would open (Paradox first).
BackupSource liveSource(const CommandLine &line)
{
    // Relies on `run` having checked `--form` already: the result of `fromName` is dereferenced
    // without a test, and an unknown name would be undefined behaviour here.
    const QString dir = line.value(QStringLiteral("--dir"));
    if (line.has(QStringLiteral("--form")))
        return BackupCommand::sourceFor(dir,
            *StorageForms::fromName(line.value(QStringLiteral("--form"))),
            line.value(QStringLiteral("--file")));
    // Built for its resolved directory, in which the forms present are then looked for.
    const BackupSource paradox = BackupCommand::sourceFor(dir, StorageForm::Paradox, {});
    const auto present = StorageForms::findForms(paradox.directory,
        QLatin1String(StorageForms::defaultAccessFileName),
        QLatin1String(StorageForms::defaultSqliteFileName));
    const auto form = StorageForms::chooseForm(StorageForm::Paradox, present);
    // With no form to choose, Paradox is assumed, so the caller gets a usable source even for a
    // directory without a database.
    return BackupCommand::sourceFor(dir, form.value_or(StorageForm::Paradox), {});
}

// Writes six tab-separated columns per backup: name, kind, time, form, tables joined by commas,
// and size. The closing total line is printed for an empty list as well.
void printList(const QList<BackupEntry> &entries, QTextStream &out)
{
    for (const BackupEntry &entry : entries) {
        out << entry.name << '\t' << kindWord(entry.kind) << '\t'
            << entry.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << '\t'
            << StorageForms::name(entry.form) << '\t' << entry.tables.join(u',') << '\t'
            << entry.size << '\n';
    }
    out << "total\t" << BackupCatalog::totalSize(entries) << '\n';
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The action is optional and must come first: "diff --dir D" has one, "--dir D" has none and
    // lists the backups. An empty `action` stands for listing from here on.
    QString action;
    QStringList options = args;
    if (!options.isEmpty() && !options.front().startsWith(u'-'))
        action = options.takeFirst();
    if (!action.isEmpty() && action != u"diff" && action != u"restore")
        return usage(err, QStringLiteral("unknown action %1").arg(action));

    QString error;
    const auto line = CommandLine::parse(options,
        {QStringLiteral("--dir"), QStringLiteral("--form"), QStringLiteral("--file"),
            QStringLiteral("--backup"), QStringLiteral("--table"), QStringLiteral("--rows")},
        {}, error);
    if (!line)
        return usage(err, error);
    // What is required grows with the action: listing needs the directory, restore also a backup,
    // and diff a backup and a table. Restore may go without a table because that means the whole
    // backup.
    QStringList required {QStringLiteral("--dir")};
    if (!action.isEmpty())
        required.append(QStringLiteral("--backup"));
    if (action == u"diff")
        required.append(QStringLiteral("--table"));
    if (const auto missing = line->missing(required))
        return usage(err, QStringLiteral("%1 is required").arg(*missing));
    // Has to stay ahead of the call to `liveSource`, which takes the form name as valid.
    if (line->has(QStringLiteral("--form"))
        && !StorageForms::fromName(line->value(QStringLiteral("--form"))))
        return usage(err, QStringLiteral("--form must be paradox, access or sqlite"));
    // `liveSource` reads `--file` only when a form is named; otherwise the value would be dropped
    // without notice.
    if (line->has(QStringLiteral("--file")) && !line->has(QStringLiteral("--form")))
        return usage(err, QStringLiteral("--file needs --form"));
    if (action != u"restore" && line->has(QStringLiteral("--rows")))
        return usage(err, QStringLiteral("--rows is for restore"));
    if (action.isEmpty()
        && (line->has(QStringLiteral("--backup")) || line->has(QStringLiteral("--table"))))
        return usage(err, QStringLiteral("--backup and --table need diff or restore"));
    // Keys are meaningful within one table only. This check also lets the restore branch below
    // test `--rows` first and count on a table being there.
    if (line->has(QStringLiteral("--rows")) && !line->has(QStringLiteral("--table")))
        return usage(err, QStringLiteral("--rows needs --table"));

    const BackupSource live = liveSource(*line);
    // A wrong directory is reported as missing, before the backups are listed or a file is opened.
    if (!QFileInfo(live.directory).isDir())
        return refused(err, ToolkitError::Kind::Missing,
            QStringLiteral("no database directory %1")
                .arg(QDir::toNativeSeparators(live.directory)));
    // The catalogue, the table openings, the comparison and the restore may throw ToolkitError;
    // catching it here turns the failure into a message and an exit status.
    try {
        const QList<BackupEntry> entries = BackupCatalog::list(live.directory);
        if (action.isEmpty()) {
            printList(entries, out);
            return CliExit::Success;
        }
        const QString name = line->value(QStringLiteral("--backup"));
        const BackupEntry *backup = BackupCatalog::find(entries, name);
        if (!backup)
            return refused(err, ToolkitError::Kind::Missing,
                QStringLiteral("no backup %1 under %2")
                    .arg(name, QDir::toNativeSeparators(live.directory + QLatin1String("Back"))));
        const QString table = line->value(QStringLiteral("--table"));
        // Only the source is set. No editor has the database open in this command, so `dataset`,
        // `release` and `reopen` stay empty and the restore opens its own dataset.
        LiveDatabase database;
        database.source = live;
        // Diff opens the table from the backup and from the live database, prints the differences
        // and returns before the restore code. Its exit status is success whether or not anything
        // differs, so a script has to look at the output.
        if (action == u"diff") {
            const auto from = BackupCatalog::openTable(*backup, table);
            StorageForms::OpenedDatabase opened;
            opened.form = live.form;
            opened.directory = live.directory;
            // Access and SQLite keep their tables in one file that must be opened first; for
            // Paradox the directory is enough to find the table.
            if (live.form != StorageForm::Paradox)
                opened.file = StorageForms::openFile(live.form, live.file);
            const auto now = StorageForms::openTable(opened, table);
            const TableComparison comparison = TableComparer::compare(table, *from, *now);
            for (const QString &text : TableComparer::lines(comparison))
                out << text << '\n';
            return CliExit::Success;
        }
        RestoreResult result;
        // The narrowest request is tested first. `--rows` comes together with `--table`, so
        // testing the table first would replace the whole table when a few rows were asked for.
        // Empty parts are dropped: "3,,7#2" asks for the keys "3" and "7#2", the latter being the
        // second row with key 7.
        if (line->has(QStringLiteral("--rows")))
            result = BackupRestore::restoreRows(*backup, table,
                line->value(QStringLiteral("--rows")).split(u',', Qt::SkipEmptyParts), database);
        else if (line->has(QStringLiteral("--table")))
            result = BackupRestore::restoreTable(*backup, table, database);
        else
            result = BackupRestore::restoreAll(*backup, database);
        // The safety backup's path goes on the first line, so the user knows what to restore from
        // to undo this; the second holds the tables and the row count.
        out << QDir::toNativeSeparators(result.safetyBackup) << '\n'
            << "restored\t" << result.tables.join(u',') << '\t' << result.rows << '\n';
        return CliExit::Success;
    } catch (const ToolkitError &e) {
        return refused(err, e.kind(), e.message());
    }
}

} // namespace BackupsCommand
