// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/versionscommand.h"

#include "cli/clicommands.h"
#include "cli/failurereason.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"
#include "shell/versionlist.h"

#include <QTextStream>

namespace VersionsCommand {

namespace {

const QString Prefix = QStringLiteral("dbeditor-cli versions: ");

// Returns the usage exit code as well as printing, so a caller can end `run` with a single return
// statement.
int usage(QTextStream &err, const QString &problem)
{
    err << Prefix << problem << '\n'
        << "Usage: dbeditor-cli versions " << QString::fromUtf16(synopsis) << '\n';
    return CliExit::Usage;
}

// `index` counts from 0 while the printed number counts from 1, so index 0 prints as 1, the number
// `pick` and `remove` accept.
void print(QTextStream &out, qsizetype index, const VersionList::Entry &entry)
{
    out << index + 1 << '\t' << entry.path << '\t' << entry.name << '\n';
}

} // namespace

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty())
        return usage(err, QStringLiteral("no action given"));
    const QString &action = args.front();
    const bool takesValue = action == QLatin1String("add") || action == QLatin1String("pick")
        || action == QLatin1String("remove");
    if (!takesValue && action != QLatin1String("list"))
        return usage(err, QStringLiteral("unknown action \"%1\"").arg(action));
    // The action itself counts as an argument: `list` needs a size of 1, the other three a size of
    // 2. Every later use of `args[1]` relies on this check.
    if (args.size() != (takesValue ? 2 : 1))
        return usage(err, QStringLiteral("wrong arguments for %1").arg(action));

    // The settings are opened only after the action and argument count have passed, so those usage
    // errors never load the list.
    SettingsStore store;
    VersionList list = VersionList::load(store);
    if (action == QLatin1String("list")) {
        for (qsizetype i = 0; i < list.size(); ++i)
            print(out, i, list.entries()[i]);
        return CliExit::Success;
    }
    if (action == QLatin1String("add")) {
        // Only `Added` leaves the switch. Both refusals return first, with the list not yet handed
        // to the store.
        switch (list.add(args[1])) {
        case VersionList::AddResult::Missing:
            return printFailure(err, u"versions", ToolkitError::Kind::Missing,
                QStringLiteral("版本不存在，请重新选择！ (%1 is no folder)").arg(args[1]));
        case VersionList::AddResult::Duplicate:
            return printFailure(err, u"versions", ToolkitError::Kind::InvalidValue,
                QStringLiteral("请勿重复添加！ (%1 is listed already)").arg(args[1]));
        case VersionList::AddResult::Added:
            break;
        }
        list.ADDXZ(store);
        // The size is taken after the add: with two entries before, the new one is at index 2 and
        // prints as 3.
        print(out, list.size() - 1, list.entries().back());
        return CliExit::Success;
    }

    bool ok = false;
    // Text that is no number, or one too large for the type, clears `ok` and counts as a usage
    // error. "0" and "-1" do parse and are refused by the range check below as missing entries.
    const qsizetype number = args[1].toLongLong(&ok);
    if (!ok)
        return usage(err, QStringLiteral("N must be a whole number, not \"%1\"").arg(args[1]));
    // Keeps `number - 1` a valid index for both `pick` and `remove`; an empty list refuses every
    // number.
    if (number < 1 || number > list.size())
        return printFailure(err, u"versions", ToolkitError::Kind::Missing,
            QStringLiteral("no entry %1 (the list has %2 entries)").arg(args[1]).arg(list.size()));
    if (action == QLatin1String("pick")) {
        const VersionList::Entry entry = list.pick(number - 1);
        list.ADDXZ(store);
        // What the editor's quick switch does next: load this server, which stores it.
        store.writeText(Setting::serverDirectory, entry.path);
        out << entry.path << '\n';
    } else {
        // Only `remove` can get here: `list` and `add` have returned and unknown actions were
        // refused.
        list.remove(number - 1);
        list.ADDXZ(store);
    }
    return CliExit::Success;
}

} // namespace VersionsCommand
