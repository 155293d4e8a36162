// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

/// The item class catalogue: for each StdMode number its name under the GOM and the GEE engine
/// and a remark, as the StdMode drop-down editor lists and searches them.
class StdModeCatalogue final
{
public:
    /// Which names the search looks in.
    enum class SearchMode { All, Gom, Gee };

    /// One line of the catalogue. A line without remark holds a full-width space (U+3000) there.
    struct Entry
    {
        int number = 0; ///< the line's position, which the built-in text also writes first
        QString gomName;
        QString geeName;
        QString remark;

        bool operator==(const Entry &) const = default;
    };

    StdModeCatalogue() = default;

    /// Parses the catalogue text (the decoded "STDMODE" resource): one entry per line, each
    /// line split at "," into number, GOM name, GEE name and remark. Throws ToolkitError
    /// (Damaged) naming the line when a line has fewer than four parts.
    explicit StdModeCatalogue(const QString &text);

    const QList<Entry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }

    /// The entry numbered `number`, or nullptr when the catalogue has none.
    const Entry *find(int number) const;

    /// The text of list column `column` (0 number, 1 GOM, 2 GEE, 3 remark) of row `row`, with
    /// Latin letters upper-cased; empty outside the catalogue.
    QString GetUppText(int column, int row) const;

    /// `text` with the Latin letters a-z upper-cased and every other character kept.
    static QString upperLatin(const QString &text);

    /// Whether row `row` stays visible for the search text `text` (used untrimmed) in `mode`.
    bool isVisible(int row, const QString &text, SearchMode mode) const;

    /// The visibility of every row for the search text and mode, in catalogue order.
    QList<bool> search(const QString &text, SearchMode mode) const;

    /// Whether choosing another mode runs the search again: only for a search text that is not
    /// empty once blanks and control characters are trimmed.
    static bool modeChangeSearches(const QString &text);

private:
    QList<Entry> m_entries;
};
