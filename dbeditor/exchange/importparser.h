// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

/// Import text checked: the lines after an optional header and the one separator, taken from
/// the first of them, that splits every line (`ImportParser::split`).
struct ImportText
{
    enum class Status {
        Ready,
        Empty, ///< nothing but blanks, or nothing but a header line
        NoSeparator, ///< the first line after the header holds neither "," nor ";"
    };
    Status status = Status::Empty;
    bool headerRemoved = false;
    QChar separator;
    /// The lines that hold more than blanks and control characters. They are split one by one
    /// as they are stored, so a big import never holds every value at once.
    QStringList lines;
    /// The lines after the header, blank ones included.
    int lineCount = 0;
};

/// Reads delimited import text. Values are split as `SplitList` splits them (blanks before a
/// separator stay, blanks after it go, a final separator adds no value), except that a value
/// that starts with a double quote and is closed by one before the next separator is one value
/// without its quotes and with doubled inner quotes made single; such a value may hold the
/// separator. So the CSV the export writes reads back as it was written. A quote never runs
/// over a line break: a line with a value whose quote it does not close there is read without
/// quoting, as `SplitList` reads it.
namespace ImportParser {

/// The lines of `text`, broken at every CR LF, LF or CR.
QStringList lines(QStringView text);

/// True for a line of nothing but blanks and control characters.
bool isBlank(QStringView line);

/// True when the whole first value of `line` is "magid", "name" or "idx" in any letter case
/// (the first field names of `Magic`, `Monster` and `StdItems`).
bool isHeader(QStringView line);

/// ";" when `line` holds a semicolon outside quoted values, else "," when it holds a comma.
std::optional<QChar> separatorOf(QStringView line);

/// The values of `line`.
QStringList split(QStringView line, QChar separator);
/// The same values as views into `line`, or into `unescaped` for a quoted value whose doubled
/// quotes were made single. Both lists are cleared first and keep their capacity, so a loop
/// over many lines allocates next to nothing. False when a value opens a quote that the line
/// does not close before the value ends, so the whole line was read without quoting.
bool split(QStringView line, QChar separator, QList<QStringView> &values, QStringList &unescaped);

/// False for a value that holds NUL, which some stores cut the value at, or U+FFFD, what a
/// byte that is not GBK decodes to: storing either would store another text than the line's.
bool isStorable(QStringView value);

/// Checks import text as the import starts: header, separator, the lines to store.
ImportText prepare(const QString &text);

/// `prepare(fileText(gbk))` without building the joined text: the import of a file.
ImportText prepareFile(QByteArrayView gbk);

/// The text of an import file (GBK) as the text box takes it: its lines without the blank
/// ones, joined by LF.
QString fileText(QByteArrayView gbk);

} // namespace ImportParser
