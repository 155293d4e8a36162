// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

/// A stretch of a shown line: where an occurrence (or its replacement) lies.
struct TextSpan
{
    qsizetype start = 0; ///< in UTF-16 units of the line's text
    qsizetype length = 0;

    friend bool operator==(const TextSpan &a, const TextSpan &b)
    {
        return a.start == b.start && a.length == b.length;
    }
};

/// One line of a file's text that holds the find text, decoded in the file's encoding.
struct MatchLine
{
    qsizetype number = 0; ///< 1-based
    QString text; ///< without its line end
    QList<TextSpan> found; ///< the occurrences that start on this line, in order
    QString after; ///< in a preview: the line as it reads once replaced
    QList<TextSpan> replaced; ///< in a preview: where the replacements lie in `after`
};
