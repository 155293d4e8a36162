// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

/// The options of one headless command: "--name value" pairs and "--flag" switches, each known
/// beforehand; anything else is a usage error.
class CommandLine final
{
public:
    /// Parses `args`; `valued` and `flags` name the options the command takes.
    static std::optional<CommandLine> parse(const QStringList &args, const QStringList &valued,
        const QStringList &flags, QString &error);

    QString value(const QString &option) const { return m_values.value(option); }
    bool has(const QString &option) const { return m_values.contains(option); }
    bool flag(const QString &option) const { return m_flags.contains(option); }
    /// The first of `options` that is missing, if any.
    std::optional<QString> missing(const QStringList &options) const;

private:
    QHash<QString, QString> m_values;
    QSet<QString> m_flags;
};
