// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "health/healthfinding.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

/// The monsters' drop lists, checked against the tables the way the game server reads them: a
/// file whose name no monster has is never used, and a line whose item name no row of
/// `StdItems` has exactly never drops anything. Nothing is reported for what the server reads
/// as meant.
class DropListCheck final
{
public:
    /// The names the lists are checked against; a table not given leaves its check out.
    struct Names
    {
        /// Every item's `Name`, compared exactly.
        std::optional<QSet<QString>> items;
        /// Every monster's `Name`, case-folded: the server opens "<name>.txt", and the file
        /// systems it runs on find files without regard to case.
        std::optional<QSet<QString>> foldedMonsters;
        /// Every skill's `MagName`, to say so when a list names a skill.
        QSet<QString> skills;
    };

    /// `kinds` are the kinds to report (see HealthKinds).
    DropListCheck(Names names, const QSet<QString> &kinds);

    /// The drop lists in `folder`: its files ending with ".txt" without regard to case, in
    /// name order.
    static QStringList files(const QString &folder);

    /// Checks the list `fileName` ("鸡.txt") whose bytes are `bytes`. A file that is not GBK
    /// is reported once, at the first line that is not, and its lines are not checked: what
    /// the server reads from it is not what its author wrote.
    void checkFile(const QString &fileName, QByteArrayView bytes, QList<HealthFinding> &out);

private:
    void checkLine(
        const QString &fileName, qint64 number, const QString &text, QList<HealthFinding> &out);
    QString unknownItemHint(const QString &name);
    bool wants(const char16_t *kind) const;

    Names m_names;
    QSet<QString> m_kinds;
    /// Folded item name to the name, made at the first unknown item.
    std::optional<QHash<QString, QString>> m_foldedItems;
};
