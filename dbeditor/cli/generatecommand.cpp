// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generatecommand.h"

#include "data/serverpaths.h"
#include "exchange/databasegenerator.h"

#include <QDir>
#include <QTextStream>

namespace GenerateCommand {

namespace {

Backup &installedBackup()
{
    static Backup backup;
    return backup;
}

struct Options
{
    GenerationOptions generation;
    bool backup = false;
};

std::optional<Options> parse(const QStringList &args, QString &error)
{
    Options options;
    GenerationOptions &g = options.generation;
    QString engine;
    QString form;
    QString tables;
    bool convert = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        if (option == QLatin1String("--convert")) {
            convert = true;
            continue;
        }
        if (option == QLatin1String("--backup")) {
            options.backup = true;
            continue;
        }
        QString *target = option == QLatin1String("--dir") ? &g.serverDirectory
            : option == QLatin1String("--engine")          ? &engine
            : option == QLatin1String("--form")            ? &form
            : option == QLatin1String("--tables")          ? &tables
                                                           : nullptr;
        if (!target) {
            error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        *target = args[++i];
    }
    if (g.serverDirectory.isEmpty() || engine.isEmpty() || form.isEmpty() || tables.isEmpty()) {
        error = QStringLiteral("--dir, --engine, --form and --tables are required");
        return std::nullopt;
    }
    if (engine.compare(QLatin1String("gee"), Qt::CaseInsensitive) == 0)
        g.engine = Engine::Gee;
    else if (engine.compare(QLatin1String("gom"), Qt::CaseInsensitive) == 0)
        g.engine = Engine::Gom;
    else {
        error = QStringLiteral("--engine must be gee or gom, not %1").arg(engine);
        return std::nullopt;
    }
    const auto storage = StorageForms::fromName(form);
    if (!storage) {
        error = QStringLiteral("--form must be paradox, sqlite or access, not %1").arg(form);
        return std::nullopt;
    }
    g.form = *storage;
    for (const QString &table : tables.split(u',', Qt::SkipEmptyParts)) {
        if (!TableLayouts::tableNames().contains(table.trimmed(), Qt::CaseInsensitive)) {
            error = QStringLiteral("--tables takes StdItems, Monster and Magic, not %1").arg(table);
            return std::nullopt;
        }
        g.tables.append(table.trimmed());
    }
    if (options.backup && !convert) {
        error = QStringLiteral("--backup goes with --convert");
        return std::nullopt;
    }
    g.importExisting = convert;
    g.backupFirst = options.backup;
    return options;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

void setBackup(Backup backup)
{
    installedBackup() = std::move(backup);
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    auto options = parse(args, error);
    if (!options) {
        err << "dbeditor-cli generate: " << error << '\n'
            << "Usage: dbeditor-cli generate " << QString::fromUtf16(synopsis) << '\n';
        return 2;
    }
    GenerationOptions &g = options->generation;
    // The rows come from the server's Paradox tables, as the editor converts its open ones.
    g.source.form = StorageForm::Paradox;
    g.source.databaseDirectory
        = ServerPaths::findExisting(ServerPaths::databaseDirectory(g.serverDirectory));
    if (options->backup && installedBackup()) {
        const QString server = g.serverDirectory;
        g.backup = [server](const QString &prefix) { return installedBackup()(server, prefix); };
    }
    g.progress = [&out](const GenerationProgress &progress) {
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
        default:
            return;
        }
        out.flush();
    };

    const GenerationResult result = DatabaseGenerator(std::move(g)).run();
    if (result.status == GenerationResult::Status::Done) {
        out << result.message << '\n';
        return 0;
    }
    err << "dbeditor-cli generate: " << result.message << '\n';
    return 1;
}

} // namespace GenerateCommand
