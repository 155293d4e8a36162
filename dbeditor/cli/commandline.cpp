// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commandline.h"

// Turns an argument list into flags and option-value pairs, stopping at the first bad argument
// with an error text. The word after a valued option is taken as its value even when it starts
// with dashes, and a repeated option keeps its last value.
std::optional<CommandLine> CommandLine::parse(
    const QStringList &args, const QStringList &valued, const QStringList &flags, QString &error)
{
    CommandLine line;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args[i];
        if (flags.contains(option)) {
            line.m_flags.insert(option);
        } else if (valued.contains(option)) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(option);
                return std::nullopt;
            }
            line.m_values.insert(option, args[++i]);
        } else {
            error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
    }
    return line;
}

std::optional<QString> CommandLine::missing(const QStringList &options) const
{
    for (const QString &option : options) {
        // An option given with an empty value counts as missing too.
        if (!has(option) || m_values.value(option).isEmpty())
            return option;
    }
    return std::nullopt;
}
