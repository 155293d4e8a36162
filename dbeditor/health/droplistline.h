// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

/// One line of a monster's drop list as the game server splits it: parts separated by blanks
/// or tabs, a chance "1/N", an item name and, for gold ("金币"), an amount. A line whose first
/// part starts with ";" is a comment; blank lines are allowed.
struct DropListLine
{
    enum class Shape { Blank, Comment, Entry, Malformed };

    Shape shape = Shape::Blank;
    QString chance;
    QString item;
    QString amount; ///< gold only
    /// Why a malformed line is no entry, a sentence for the user.
    QString problem;

    static DropListLine parse(QStringView line);
    /// True for "1/N" with N a whole number of at least 1.
    static bool isValidChance(QStringView chance);
    /// The name the server takes for gold, followed by an amount.
    static QString goldName();
};
