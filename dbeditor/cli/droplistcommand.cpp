// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/droplistcommand.h"

#include "cli/clicommands.h"
#include "cli/failurereason.h"
#include "common/toolkiterror.h"
#include "data/serverpaths.h"
#include "exchange/droplistfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include <optional>

namespace DropListCommand {

namespace {

// Prints, replaces or creates the drop list of one monster. parse() turns the arguments into
// Options and allows at most one of the two writing modes. run() then locates the file from the
// server root and the monster name, checks its folder and carries out the one mode chosen.
// Refusals from the file layer arrive as ToolkitError and end as a reason on the error stream with
// exit code 1.
const QString Prefix = QStringLiteral("dbeditor-cli droplist: ");

// An empty saveFrom means that nothing is to be saved; with create false as well, the command
// prints the list.
struct Options
{
    QString directory;
    QString monster;
    QString saveFrom;
    bool create = false;
};

// The error text doubles as the failure flag at the end, so the caller must pass in an empty
// string.
std::optional<Options> parse(const QStringList &args, QString &error)
{
    Options options;
    // Tells an omitted --monster from an empty one: the first is a usage error here, the second
    // goes on to DropListFile::locate().
    bool monsterGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        if (option == QLatin1String("--create")) {
            options.create = true;
            continue;
        }
        // The name is tested before its value, so an unknown option in last place is called
        // unknown and not short of a value.
        if (option != QLatin1String("--dir") && option != QLatin1String("--monster")
            && option != QLatin1String("--save")) {
            error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        // The next argument is taken as it stands, even if it looks like an option: "--dir
        // --create" sets the directory to "--create". A repeated option keeps its last value.
        const QString &value = args[++i];
        if (option == QLatin1String("--dir")) {
            options.directory = value;
        } else if (option == QLatin1String("--monster")) {
            options.monster = value;
            monsterGiven = true;
        } else {
            options.saveFrom = value;
        }
    }
    // Only the first problem found is reported, in the order directory, monster, conflicting
    // modes.
    if (options.directory.isEmpty())
        error = QStringLiteral("--dir is required");
    else if (!monsterGiven)
        error = QStringLiteral("--monster is required");
    else if (options.create && !options.saveFrom.isEmpty())
        error = QStringLiteral("--save and --create exclude each other");
    if (!error.isEmpty())
        return std::nullopt;
    return options;
}

/// The UTF-8 text of `path`; throws ToolkitError when it cannot be read or is not UTF-8.
QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolkitError(QStringLiteral("cannot read %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()),
            QFileInfo::exists(path) ? ToolkitError::Kind::General : ToolkitError::Kind::Missing);
    // The decoder object is used because it remembers invalid input; the text is returned only
    // after hasError() has been asked, so no replacement characters reach the list.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw ToolkitError(
            QStringLiteral("%1 is not UTF-8 text").arg(QDir::toNativeSeparators(path)),
            ToolkitError::Kind::InvalidValue);
    return text;
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString error;
    const auto options = parse(args, error);
    if (!options) {
        err << Prefix << error << '\n'
            << "Usage: dbeditor-cli droplist " << QString::fromUtf16(synopsis) << '\n';
        return CliExit::Usage;
    }
    try {
        const DropListFile file
            = DropListFile::locate(ServerPaths::serverRoot(options->directory), options->monster);
        const QString path = QDir::toNativeSeparators(file.path());
        // Checked ahead of the three modes, so that a missing folder gives the same reason whether
        // the list is to be printed, saved or created.
        if (!file.folderExists())
            return printFailure(err, u"droplist", ToolkitError::Kind::Missing,
                QStringLiteral("the drop-list folder does not exist: %1")
                    .arg(QDir::toNativeSeparators(file.folder())));
        if (options->create) {
            file.create();
            out << "created " << path << '\n';
        } else if (!options->saveFrom.isEmpty()) {
            // The source text is read and checked before save() is entered, so a FILE that is
            // missing or not UTF-8 leaves the present list as it was.
            file.save(readUtf8(options->saveFrom));
            out << "saved " << path << '\n';
        } else if (!file.exists()) {
            return printFailure(err, u"droplist", ToolkitError::Kind::Missing,
                QStringLiteral("no drop list for %1: %2").arg(options->monster, path));
        } else {
            // The text goes out as read() returns it, with no line end added.
            out << file.read();
        }
    } catch (const ToolkitError &e) {
        return printFailure(err, u"droplist", e.kind(), e.message());
    }
    return CliExit::Success;
}

} // namespace DropListCommand
