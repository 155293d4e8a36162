// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/checkcommand.h"

#include "cli/clicommands.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "data/serverpaths.h"
#include "data/tabledescriptor.h"
#include "health/healthcheck.h"
#include "health/healthkinds.h"
#include "shell/textresources.h"

#include <QTextStream>

namespace CheckCommand {

namespace {

const QString Prefix = QStringLiteral("dbeditor-cli check: ");

/// The kinds of a "--kinds" value; the first unknown name goes to `unknown`.
QStringList kindsOf(const QString &text, QString &unknown)
{
    // An empty result has two meanings, told apart by `unknown`: filled, it holds the name that
    // was not recognised; empty, the text named no kind, as "," does. Spaces around names are
    // dropped.
    QStringList kinds;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString kind = part.trimmed();
        if (HealthKinds::order(kind) < 0) {
            unknown = kind;
            return {};
        }
        kinds << kind;
    }
    return kinds;
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    QStringList extra;
    auto options = DumpCommand::parseOptions(args, {QStringLiteral("--kinds")}, extra, error);
    QStringList kinds;
    // `parseOptions` is shared with the dump command and accepts these two options, so they are
    // refused here by looking at the raw arguments.
    if (options
        && (args.contains(QStringLiteral("--table")) || args.contains(QStringLiteral("--filter"))))
        error = QStringLiteral("check takes no --table or --filter: it checks every table");
    else if (options && args.contains(QStringLiteral("--kinds"))) {
        QString unknown;
        // `--kinds` is the one extra option asked for, so its value is at the front of `extra`.
        kinds = kindsOf(extra.front(), unknown);
        if (!unknown.isEmpty())
            error = QStringLiteral("unknown kind %1; the kinds are %2")
                        .arg(unknown, HealthKinds::all().join(QStringLiteral(", ")));
        else if (kinds.isEmpty())
            error = QStringLiteral("--kinds names no kind");
    }
    // Catches both a failed parse and the checks above, which set `error` while `options` holds a
    // value.
    if (!options || !error.isEmpty()) {
        err << Prefix << error << '\n'
            << "Usage: dbeditor-cli check " << QString::fromUtf16(synopsis) << '\n';
        return CliExit::Usage;
    }
    try {
        // Each table is read as it streams; none is held in memory.
        HealthCheck::Input input;
        // Declared outside the loop so that the storages stay open until the check has run: the
        // health tables are made from them and read their rows later.
        std::unique_ptr<TableStorage> storages[3];
        // Pairs the inputs with `allTables` by index, so the order here must match the order
        // there; otherwise a table would be checked as another.
        std::optional<HealthTable> *tables[] = {&input.items, &input.monsters, &input.skills};
        for (int i = 0; i < 3; ++i) {
            // One set of parsed options serves the three tables, with the table name replaced
            // before each opening.
            options->table = describe(allTables[i]).tableName;
            storages[i] = DumpCommand::openStorage(*options);
            *tables[i] = HealthTable::fromStorage(*storages[i]);
        }
        input.serverRoot = ServerPaths::serverRoot(options->directory);
        input.catalogue = StdModeCatalogue(LoadTextResource(QStringLiteral("STDMODE")));
        // Stays empty when `--kinds` was not given.
        input.kinds = kinds;
        const HealthCheck::Report report = HealthCheck::run(input);
        for (const HealthFinding &finding : report.findings)
            out << finding.line() << '\n';
        // Findings count as failure, so a script can tell from the exit status alone whether the
        // data passed; they have been printed by then.
        return report.findings.isEmpty() ? CliExit::Success : CliExit::Failure;
    } catch (const ToolkitError &e) {
        return printFailure(err, u"check", e.kind(), e.message());
    }
}

} // namespace CheckCommand
