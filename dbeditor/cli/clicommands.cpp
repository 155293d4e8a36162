// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/clicommands.h"

#include "cli/backupcommand.h"
#include "cli/backupscommand.h"
#include "cli/checkcommand.h"
#include "cli/describecommand.h"
#include "cli/droplistcommand.h"
#include "cli/dumpcommand.h"
#include "cli/exportcommand.h"
#include "cli/failurereason.h"
#include "cli/generatecommand.h"
#include "cli/importcommand.h"
#include "cli/reloadcommand.h"
#include "cli/renumbercommand.h"
#include "cli/rowscommand.h"
#include "cli/setcommand.h"
#include "cli/versionscommand.h"
#include "presentation/unitexpcalc.h"

#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace {

/// Runs a command on the arguments after its name; returns the exit code.
using CommandFunction = int (*)(const QStringList &arguments, QTextStream &out, QTextStream &err);

/// One headless command: its name, the arguments it takes and what it does.
struct CliCommand
{
    // The views refer to string literals and to the commands' constexpr synopsis arrays, which
    // live for the whole program, so an entry owns nothing and cannot dangle.
    QStringView name;
    QStringView synopsis; // the arguments as shown in the usage text
    qsizetype argumentCount; // checked before running; -1 when the command checks them itself
    QStringView summary;
    CommandFunction run;
};

// Prints the value in the evaluator's own 15-digit form, so the text equals what the editor shows.
int runCalc(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // front() needs at least one argument. The table entry for calc asks for exactly one and
    // dispatch() checks that before calling, so there is no test here.
    double result = 0;
    QString message;
    if (!CalcExpression(arguments.front(), result, message)) {
        // Run-time faults such as an overflow carry no message of their own.
        return printFailure(err, u"calc", ToolkitError::Kind::InvalidValue,
            message.isEmpty() ? QStringLiteral("the expression cannot be evaluated") : message);
    }
    out << formatGeneral15(result) << Qt::endl;
    return CliExit::Success;
}

// New commands are added here; the usage text is built from this table. Not constexpr: GCC 12
// with -fsanitize=null (the sanitizer build) refuses the views of these arrays as constants.
const CliCommand Commands[] = {
    {u"calc", u"EXPRESSION", 1, u"evaluate an arithmetic expression and print the result", runCalc},
    {u"dump", DumpCommand::synopsis, -1, u"print a table as CSV (UTF-8)", DumpCommand::run},
    {u"describe", DescribeCommand::synopsis, -1,
        u"print the description lines of the item whose Idx is N (UTF-8)", DescribeCommand::run},
    {u"backup", BackupCommand::synopsis, -1,
        u"copy the database into a new time-stamped folder under Back and print that folder",
        BackupCommand::run},
    {u"backups", BackupsCommand::synopsis, -1,
        u"list the backups under Back newest first (tab-separated, UTF-8); diff prints what "
        u"differs "
        u"between a backup's table and the live one, a row a line; restore puts back the backup, "
        u"one table or chosen rows after a \"恢复前_\" backup of the live database",
        BackupsCommand::run},
    {u"droplist", DropListCommand::synopsis, -1,
        u"print a monster's drop list (UTF-8), save FILE (UTF-8) as it, or create it empty",
        DropListCommand::run},
    {u"versions", VersionsCommand::synopsis, -1,
        u"list, add to, pick from or remove from the stored server version list",
        VersionsCommand::run},
    {u"reload", ReloadCommand::synopsis, -1,
        u"ask the running game server of DIR to reload a table; names the windows looked for",
        ReloadCommand::run},
    {u"export", ExportCommand::synopsis, -1,
        u"write a table as TXT, CSV, one field or item categories (GBK files)", ExportCommand::run},
    {u"import", ImportCommand::synopsis, -1,
        u"store the lines of a delimited GBK text file in a table", ImportCommand::run},
    {u"generate", GenerateCommand::synopsis, -1,
        u"make the engine's empty tables in DIR/Gee or DIR/Gom; --convert copies the rows of DIR's "
        u"Paradox tables into them, --backup then backs up and replaces the live Paradox tables",
        GenerateCommand::run},
    {u"set", SetCommand::synopsis, -1,
        u"write one cell as the editor does; with --expect only while it still holds OLD",
        SetCommand::run},
    {u"renumber", RenumberCommand::synopsis, -1,
        u"number the Idx of every item 0, 1, 2, ... in file order, as the item sorting does",
        RenumberCommand::run},
    {u"rows", RowsCommand::synopsis, -1,
        u"copy a row before another or to the end, delete a row or add a blank one, as the row "
        u"menu does (StdItems renumbered)",
        RowsCommand::run},
    {u"check", CheckCommand::synopsis, -1,
        u"list what the game server would ignore or misread in the tables and drop lists, one "
        u"finding a line (tab-separated, UTF-8); exit 1 when something is found",
        CheckCommand::run},
};

// Joins name and arguments, for example "calc EXPRESSION". The command list, the help of one
// command and the wrong-arguments message all use it, so the three show the same call.
QString callOf(const CliCommand &command)
{
    return command.name.toString() + u' ' + command.synopsis.toString();
}

// The caller picks the stream: requested help goes to the output with exit code 0, while
// usageError() sends the same text to the error stream.
void printUsage(QTextStream &stream)
{
    stream << "Usage: dbeditor-cli COMMAND [ARGUMENTS]" << Qt::endl;
    stream << "       dbeditor-cli [COMMAND] --help" << Qt::endl;
    stream << "Commands:" << Qt::endl;
    // Walks the table in its own order, so the position of an entry there is also its position in
    // the help.
    for (const CliCommand &command : Commands)
        stream << "  " << callOf(command) << Qt::endl << "      " << command.summary << Qt::endl;
    stream << "Exit codes: 0 done, 1 refused or failed (the reason word first on stderr), 2 usage."
           << Qt::endl;
}

// The problem comes first and the whole usage after it, both on the error stream, so a script that
// reads standard output gets nothing from a mistyped call. Returning the code lets dispatch()
// report and leave in one statement.
int usageError(QTextStream &err, const QString &problem)
{
    err << "dbeditor-cli: " << problem << Qt::endl;
    printUsage(err);
    return CliExit::Usage;
}

// Matches the two spellings exactly. The bare word "help" is left to dispatch(), which accepts it
// only in place of a command name, because further on it can be an ordinary value, as in
// "--monster help".
bool asksForHelp(const QString &argument)
{
    return argument == u"--help" || argument == u"-h";
}

// Settles general help, the command name, help for one command and the argument count, in that
// order, and only then runs the command. Each earlier step returns without touching a database.
int dispatch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty())
        return usageError(err, QStringLiteral("no command given"));
    const QString &name = args.front();
    // Tested before the lookup, since none of these words is in the table and they would be
    // reported as unknown commands. Whatever follows them is ignored: "help dump" prints the
    // general usage.
    if (asksForHelp(name) || name == u"help") {
        printUsage(out);
        return CliExit::Success;
    }
    // The comparison is exact and case-sensitive, so "Dump" is not found. With two entries of the
    // same name the first would win, so names in the table must stay distinct.
    const auto command = std::find_if(std::cbegin(Commands), std::cend(Commands),
        [&name](const CliCommand &c) { return c.name == name; });
    if (command == std::cend(Commands))
        return usageError(err, QStringLiteral("unknown command \"%1\"").arg(name));
    // The command name is dropped here; the commands parse their list from index 0 and would take
    // the name for an unknown option.
    const QStringList arguments = args.mid(1);
    // A help word at any position wins, even where a value is expected: "droplist --monster -h"
    // prints the help and exits with 0. This stands before the count check so that "calc --help 1"
    // is answered with help and not with an error about two arguments.
    if (std::any_of(arguments.cbegin(), arguments.cend(), asksForHelp)) {
        out << "Usage: dbeditor-cli " << callOf(*command) << Qt::endl
            << "  " << command->summary << Qt::endl;
        return CliExit::Success;
    }
    // A negative count skips the check and leaves it to the command's own parser. For calc, an
    // unquoted 1 + 2 arrives from the shell as three arguments and is refused, while "1 + 2" in
    // quotes is one and passes.
    if (command->argumentCount >= 0 && arguments.size() != command->argumentCount) {
        return usageError(
            err, QStringLiteral("wrong arguments; expected: %1").arg(callOf(*command)));
    }
    return command->run(arguments, out, err);
}

} // namespace

// Wraps dispatch() so that its many return paths share one place where both streams are flushed.
int runCli(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // The code is kept in a variable because the flushes must come after the command has written
    // its text and before the caller gets the result.
    const int exitCode = dispatch(args, out, err);
    out.flush();
    err.flush();
    return exitCode;
}
