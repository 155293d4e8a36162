// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/dumpcommand.h"

#include "data/dataset.h"
#include "data/serverpaths.h"
#include "data/storage/storageform.h"
#include "common/csvfield.h"
#include "common/toolkiterror.h"

#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace DumpCommand {

std::optional<TableOptions> parseOptions(const QStringList &args, const QStringList &extra,
                                         QStringList &extraValues, QString &error)
{
    TableOptions options;
    extraValues = QStringList(extra.size());
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        const QString value = args[++i];
        if (option == QLatin1String("--dir"))
            options.directory = value;
        else if (option == QLatin1String("--form"))
            options.form = value;
        else if (option == QLatin1String("--table"))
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
    if (!StorageForms::fromName(options.form)) {
        error = QStringLiteral("--form must be paradox, access or sqlite, not %1").arg(options.form);
        return std::nullopt;
    }
    return options;
}

namespace {
/// DIR may name the server directory or the database directory itself.
QString databaseDirectory(const QString &dir)
{
    const QString derived = ServerPaths::findExisting(ServerPaths::databaseDirectory(dir));
    if (QFileInfo(derived).isDir())
        return derived;
    return ServerPaths::normalized(dir);
}
} // namespace

std::unique_ptr<Dataset> openTable(const TableOptions &options)
{
    const StorageForm form = *StorageForms::fromName(options.form);
    const QString accessName = form == StorageForm::Access && !options.file.isEmpty()
        ? options.file
        : QString::fromLatin1(StorageForms::defaultAccessFileName);
    const QString sqliteName = form == StorageForm::Sqlite && !options.file.isEmpty()
        ? options.file
        : QString::fromLatin1(StorageForms::defaultSqliteFileName);
    const auto database =
        StorageForms::open(form, databaseDirectory(options.directory), accessName, sqliteName);
    auto dataset = std::make_unique<Dataset>(StorageForms::openTable(database, options.table));
    if (!options.filter.isEmpty()) {
        dataset->setFilter(options.filter);
        dataset->setFiltered(true);
    }
    return dataset;
}

void writeCsv(const Dataset &dataset, QTextStream &out)
{
    QStringList line;
    for (const QString &name : dataset.fieldNames())
        line << csvField(name);
    out << line.join(u',') << '\n';
    const int fields = dataset.fieldCount();
    for (int row = 0; row < dataset.recordCount(); ++row) {
        line.clear();
        for (int f = 0; f < fields; ++f)
            line << csvField(dataset.textAt(row, f));
        out << line.join(u',') << '\n';
    }
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    QStringList unused;
    const auto options = parseOptions(args, {}, unused, error);
    if (!options) {
        err << "dbeditor-cli dump: " << error << '\n'
            << "Usage: dbeditor-cli dump " << QString::fromUtf16(synopsis) << '\n';
        return 2;
    }
    try {
        writeCsv(*openTable(*options), out);
        return 0;
    } catch (const ToolkitError &e) {
        err << "dbeditor-cli dump: " << e.message() << '\n';
        return 1;
    }
}

} // namespace DumpCommand
