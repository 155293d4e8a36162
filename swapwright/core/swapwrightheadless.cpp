// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/swapwrightheadless.h"

#include "core/resultmodel.h"
#include "core/runcontroller.h"
#include "core/runsetup.h"

#include <QEventLoop>
#include <QHash>
#include <QIODevice>

namespace Headless {

namespace {

// Runs a replace, find or restore from command line words and prints the result as text. `run`
// reads the words against the options of the mode, fills a `RunInput`, lets `RunSetup::prepare`
// check it, and then drives a `RunController` inside a local event loop while a `ResultModel`
// collects the rows. Only when the loop ends are the rows and the count line written to `out`;
// complaints go to `err`. The loop needs a Qt application object to exist, and `run` blocks its
// caller until the worker has finished.
struct Options
{
    QStringList values; // take a value
    QStringList flags; // stand alone
};

// An option that belongs to another mode is missing from the lists, so `run` reports it as
// unknown, for instance "--matches" after "replace".
Options optionsOf(RunMode mode)
{
    switch (mode) {
    case RunMode::Replace:
        return {{QStringLiteral("--dir"), QStringLiteral("--find"), QStringLiteral("--with"),
                    QStringLiteral("--mask"), QStringLiteral("--encoding")},
            {QStringLiteral("--case"), QStringLiteral("--backup"), QStringLiteral("--subdirs")}};
    case RunMode::Find:
        return {{QStringLiteral("--dir"), QStringLiteral("--find"), QStringLiteral("--mask"),
                    QStringLiteral("--encoding")},
            {QStringLiteral("--case"), QStringLiteral("--subdirs"), QStringLiteral("--matches")}};
    case RunMode::Restore:
        break;
    }
    return {{QStringLiteral("--dir")},
        {QStringLiteral("--restore"), QStringLiteral("--delete"), QStringLiteral("--subdirs")}};
}

void writeText(QIODevice &device, const QString &text)
{
    device.write(text.toUtf8());
}

// Returns the exit status so that a caller can complain and leave in one statement. Both texts go
// into one `arg` call, so a "%2" typed by the user is printed as it is.
int optionError(QIODevice &err, const QString &what)
{
    writeText(err, QStringLiteral("Swapwright: %1\n%2").arg(what, usage()));
    return 2;
}

} // namespace

// The comparison is case-sensitive: "Find" is not a mode word.
bool isModeWord(const QString &word)
{
    return word == QLatin1String("replace") || word == QLatin1String("find")
        || word == QLatin1String("restore");
}

bool isHeadlessRequest(const QString &word)
{
    return isModeWord(word) || word == QLatin1String("--help") || word == QLatin1String("-h");
}

// Printed for help as well as after a usage error. The default masks named here are set in `run`,
// so the two must be changed together.
QString usage()
{
    return QStringLiteral(
        "usage: Swapwright replace --dir DIR --find TEXT --with TEXT [--mask *.txt] [--case]\n"
        "                          [--backup] [--subdirs] [--encoding gbk|auto]\n"
        "       Swapwright find    --dir DIR [--find TEXT] [--mask *.*] [--case] [--subdirs]\n"
        "                          [--matches] [--encoding gbk|auto]\n"
        "       Swapwright restore --dir DIR [--restore] [--delete] [--subdirs]\n"
        "Prints one line per file: number, status, name, extension, folder, date and remark,\n"
        "separated by tabs, in UTF-8; then a line with the counts. Exit status 0 after a run,\n"
        "1 when an error cut it short, 2 for a usage error or a refused input.\n"
        "--encoding gbk reads every file as GBK (the default); auto reads a file as UTF-8 when\n"
        "it starts with a byte order mark or is valid UTF-8 with a multi-byte character, and\n"
        "searches and replaces in each file's own encoding. With --encoding or --matches each\n"
        "line of a file also gives the number of occurrences and the file's encoding, and the\n"
        "count line the occurrences in all. --matches prints after each file the lines that\n"
        "hold the text: the file, the line number and the line, separated by tabs.\n");
}

// `args` starts with the mode word, without the program's name.
int run(const QStringList &args, QIODevice &out, QIODevice &err)
{
    // Help in first place counts only when it stands alone; after a mode word the option loop
    // answers it.
    if (args.size() == 1
        && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        writeText(out, usage());
        return 0;
    }
    // The empty list is tested first because `first()` needs an element.
    if (args.isEmpty() || !isModeWord(args.first()))
        return optionError(
            err, QStringLiteral("the first argument must be replace, find or restore"));
    RunInput input;
    const QString &word = args.first();
    input.mode = word == QLatin1String("replace") ? RunMode::Replace
        : word == QLatin1String("find")           ? RunMode::Find
                                                  : RunMode::Restore;
    // A restore gets "*.*" here too, but `prepare` puts its own mask in place of it.
    input.mask = input.mode == RunMode::Replace ? QStringLiteral("*.txt") : QStringLiteral("*.*");

    const Options options = optionsOf(input.mode);
    QHash<QString, QString> values;
    QHash<QString, bool> flags;
    // The word after a value option is taken as it stands, even if it looks like an option:
    // "--find --case" searches for the text "--case" and does not set the flag.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (options.values.contains(arg)) {
            if (i + 1 >= args.size())
                return optionError(err, QStringLiteral("%1 needs a value").arg(arg));
            // `insert` would silently replace the first value. A repeated flag changes nothing and
            // is accepted.
            if (values.contains(arg))
                return optionError(err, QStringLiteral("%1 given twice").arg(arg));
            values.insert(arg, args[++i]);
        } else if (options.flags.contains(arg)) {
            flags.insert(arg, true);
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            writeText(out, usage());
            return 0;
        } else {
            return optionError(err, QStringLiteral("unknown option %1 for %2").arg(arg, word));
        }
    }
    // An omitted replacement must not silently delete the text: --with "" says so on purpose.
    if (input.mode == RunMode::Replace && !values.contains(QStringLiteral("--with")))
        return optionError(err, QStringLiteral("--with is required (give --with \"\" to delete)"));

    // An option not given yields an empty text, so a missing "--dir" ends in the folder refusal of
    // `prepare`, and a missing "--find" is refused for a replace but not for a find.
    input.folder = values.value(QStringLiteral("--dir"));
    input.findText = values.value(QStringLiteral("--find"));
    input.replacement = values.value(QStringLiteral("--with"));
    input.mask = values.value(QStringLiteral("--mask"), input.mask);
    input.caseSensitive = flags.value(QStringLiteral("--case"));
    input.backup = flags.value(QStringLiteral("--backup"));
    input.includeSubfolders = flags.value(QStringLiteral("--subdirs"));
    input.restore = flags.value(QStringLiteral("--restore"));
    input.deleteBackups = flags.value(QStringLiteral("--delete"));
    // Without the new options a run prints what it always did, and reads every file as GBK.
    const bool withMatches = flags.value(QStringLiteral("--matches"));
    // Decides both the two extra columns and the total of matches at the end of the count line.
    const bool extended = withMatches || values.contains(QStringLiteral("--encoding"));
    if (values.contains(QStringLiteral("--encoding"))) {
        const std::optional<EncodingRule> rule
            = Encoding::ruleOfWord(values.value(QStringLiteral("--encoding")));
        if (!rule)
            return optionError(err, QStringLiteral("--encoding must be gbk or auto"));
        input.encoding = *rule;
    }
    // In a find, "--matches" asks for the lines, "--encoding" alone for the count, neither for
    // nothing. `prepare` passes this on for a find only.
    input.detail = withMatches ? MatchDetail::Lines
        : extended             ? MatchDetail::Count
                               : MatchDetail::None;

    const auto prepared = RunSetup::prepare(input);
    if (const auto *refusal = std::get_if<Refusal>(&prepared)) {
        writeText(err, refusal->message + u'\n');
        return 2;
    }
    // A reference into `prepared`, which therefore has to live on past the event loop.
    const RunPlan &plan = std::get<RunPlan>(prepared);

    // Rows are printed when the run is over: the delete pass may still change earlier rows.
    ResultModel rows;
    qsizetype steps = 0;
    RunController controller;
    QEventLoop loop;
    // One report can stand for several files, so the counts are added up rather than the signals.
    QObject::connect(
        &controller, &RunController::stepped, &loop, [&steps](qsizetype count) { steps += count; });
    QObject::connect(&controller, &RunController::rowAdded, &rows, &ResultModel::append);
    QObject::connect(&controller, &RunController::rowUpdated, &rows, &ResultModel::update);
    QObject::connect(&controller, &RunController::finished, &loop, &QEventLoop::quit);
    // The connections must be in place by now. The run cannot finish before `exec` is entered,
    // since the controller applies reports from the event loop; a `quit` before `exec` would be
    // lost and the loop would never end.
    controller.start(plan);
    loop.exec();

    // Only a completed walk that found nothing is refused. A run that an error ended early still
    // prints its rows and returns 1.
    if (controller.ending() == RunReport::Ending::Completed && controller.total() == 0) {
        writeText(err, RunSetup::noFilesRefusal(plan).message + u'\n');
        return 2;
    }
    qsizetype done = 0;
    qsizetype failed = 0;
    qsizetype skipped = 0;
    const QString doneText = ResultRow::done();
    const QString failedText = ResultRow::failed();
    // All lines as one text, made UTF-8 at once: per-row conversions cost more than the rows.
    QString lines;
    // Seven columns (0 to 6), or nine (0 to 8) with the matches and the encoding.
    const int columns = extended ? ResultRow::AllColumnCount : ResultRow::ColumnCount;
    qsizetype matches = 0;
    for (const ResultRow &row : rows.rows()) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                lines += u'\t';
            lines += row.column(column);
        }
        lines += u'\n';
        for (const MatchLine &line : row.findings.lines) {
            lines += row.fullPath;
            lines += u'\t';
            lines += QString::number(line.number);
            lines += u'\t';
            lines += line.text;
            lines += u'\n';
        }
        // A row that was not counted holds -1 and must add nothing: 3, -1 and 2 give 5, not 4.
        matches += qMax<qsizetype>(0, row.findings.matches);
        // Whatever is neither done nor failed counts as skipped, stopped rows included, so the
        // three counts add up to the number of rows.
        if (row.status == doneText)
            ++done;
        else if (row.status == failedText)
            ++failed;
        else
            ++skipped;
    }
    QByteArray text = lines.toUtf8();
    lines.clear();
    // `files` comes from the walk and `rows` from the list, and they can differ, as a row may be
    // about the run itself. If the run ended before the walk did, `files` is -1.
    text += QStringLiteral("files=%1\tsteps=%2\trows=%3\tdone=%4\tfailed=%5\tskipped=%6\n")
                .arg(controller.total())
                .arg(steps)
                .arg(rows.rows().size())
                .arg(done)
                .arg(failed)
                .arg(skipped)
                .toUtf8();
    if (extended) {
        // Takes off the line feed so that the total joins the same line: "skipped=0" is followed
        // by a tab and "matches=5".
        text.chop(1);
        text += QStringLiteral("\tmatches=%1\n").arg(matches).toUtf8();
    }
    out.write(text);
    // Comes after the output, so the rows of the files handled before the run was cut short are
    // printed all the same.
    if (controller.ending() != RunReport::Ending::Completed) {
        writeText(err, ResultRow::runFailed(controller.failure()) + u'\n');
        return 1;
    }
    return 0;
}

} // namespace Headless
