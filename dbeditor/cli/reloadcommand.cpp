// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/reloadcommand.h"

#include "cli/clicommands.h"
#include "cli/failurereason.h"
#include "data/tabledescriptor.h"
#include "shell/serverreloader.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace ReloadCommand {

namespace {

// Asks a running game server to reload one table and explains on the way what it looked for. The
// options are read in pairs and the first problem found is the one reported. The configuration and
// window titles are printed before the first test that can fail with exit 1, so a failed run still
// shows what the search was based on. The command is posted only when GameName is not blank.
const QString Prefix = QStringLiteral("dbeditor-cli reload: ");

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString directory;
    QString table;
    QString error;
    for (qsizetype i = 0; i < args.size() && error.isEmpty(); i += 2) {
        if (i + 1 >= args.size())
            error = QStringLiteral("%1 needs a value").arg(args[i]);
        else if (args[i] == QLatin1String("--dir"))
            directory = args[i + 1];
        else if (args[i] == QLatin1String("--table"))
            table = args[i + 1];
        else
            error = QStringLiteral("unknown option %1").arg(args[i]);
    }
    if (error.isEmpty() && directory.isEmpty())
        error = QStringLiteral("--dir is required");
    const std::optional<TableId> page = tableNamed(table);
    if (error.isEmpty() && !page)
        error = QStringLiteral("--table must be StdItems, Monster or Magic");
    if (!error.isEmpty()) {
        err << Prefix << error << '\n'
            << "Usage: dbeditor-cli reload " << QString::fromUtf16(synopsis) << '\n';
        return CliExit::Usage;
    }

    using ServerReload::Variant;
    const ServerReloader reloader(directory);
    const QString config = QDir::toNativeSeparators(reloader.configPath());
    out << "Config.ini: " << config
        << (QFileInfo(reloader.configPath()).isFile() ? "" : " (missing)") << '\n'
        << "GameName: " << reloader.config().gameName << '\n'
        << "GameDirectory: " << reloader.config().gameDirectory << '\n';
    for (const Variant variant : {Variant::Gee, Variant::Gom}) {
        const QString name = QString::fromStdWString(ServerReload::variantName(variant));
        out << name << " console window: \"" << reloader.consoleTitle(variant) << "\"\n"
            << name << " server window: \"" << reloader.serverTitle(variant) << "\" (class "
            << QString::fromStdWString(ServerReload::serverWindowClass) << ")\n";
    }
    out << "preferred executable: " << reloader.serverExecutable() << '\n';

    if (reloader.config().gameName.trimmed().isEmpty())
        return printFailure(err, u"reload", ToolkitError::Kind::Missing,
            QStringLiteral("GameName is empty in %1; %2")
                .arg(config, ServerReloader::notSupportedNotice()));
    const ServerReload::Outcome outcome = reloader.reload(*page);
    if (!outcome.posted)
        return printFailure(err, u"reload", ToolkitError::Kind::Missing,
            QStringLiteral("no server window found; %1").arg(ServerReloader::notSupportedNotice()));
    out << "posted command " << ServerReload::reloadCommand(int(*page)) << " to the "
        << QString::fromStdWString(ServerReload::variantName(outcome.variant)) << " server window"
        << (outcome.byExecutable ? " of the preferred executable" : "") << '\n';
    return CliExit::Success;
}

} // namespace ReloadCommand
