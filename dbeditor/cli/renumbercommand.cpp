// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/renumbercommand.h"

#include "cli/clicommands.h"
#include "cli/dumpcommand.h"
#include "cli/failurereason.h"
#include "data/dataset.h"
#include "presentation/itemrenumbering.h"

#include <QTextStream>

namespace RenumberCommand {

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString prefix = QStringLiteral("dbeditor-cli renumber: ");
    QString error;
    QStringList unused;
    auto options = DumpCommand::parseOptions(args, {}, unused, error);
    if (options
        && (args.contains(QStringLiteral("--table")) || args.contains(QStringLiteral("--filter"))))
        error = QStringLiteral("renumber takes no --table or --filter: it numbers every item");
    if (!options || !error.isEmpty()) {
        err << prefix << error << '\n'
            << "Usage: dbeditor-cli renumber " << QString::fromUtf16(synopsis) << '\n';
        return CliExit::Usage;
    }
    options->table = QStringLiteral("StdItems");
    try {
        const auto dataset = DumpCommand::openTable(*options);
        const qint64 rows = ItemRenumbering(*dataset).run();
        out << dataset->tableName() << ": " << rows << " rows numbered"
            << (rows > 0 ? QStringLiteral(" 0 to %1").arg(rows - 1) : QString()) << '\n';
        return CliExit::Success;
    } catch (const ToolkitError &e) {
        return printFailure(err, u"renumber", e.kind(), e.message());
    }
}

} // namespace RenumberCommand
