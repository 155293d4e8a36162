// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/importparser.h"

#include "common/gbkcodec.h"

#include <algorithm>

namespace ImportParser {

namespace {

// Turns delimited import text into checked lines, and lines into values. `prepare` takes text and
// `prepareFile` GBK bytes; both break it with `lines` and pass the result to `prepareLines`, which
// drops a header, takes the separator from the first remaining line and removes blank lines.
// `split` then cuts a line at that separator. Line breaking, header test, separator search and
// splitting all use `quotedEnd` to tell a quoted value from a stray quote. No state is kept
// between calls.
bool isBlankChar(QChar c)
{
    return c.unicode() <= u' ';
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool isAnySeparator(QChar c)
{
    return c == u',' || c == u';';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankChar(text[begin]))
        ++begin;
    while (end > begin && isBlankChar(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

/// The position of the quote that closes the one at `open` on its line, skipping doubled
/// quotes; -1 when none does before the line ends. A quote never runs over a line break: one
/// stray quote would otherwise swallow every line up to the next.
qsizetype closingQuote(QStringView text, qsizetype open)
{
    qsizetype i = open + 1;
    while (i < text.size()) {
        if (isLineBreak(text[i]))
            return -1;
        if (text[i] == u'"') {
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return -1;
}

/// Where a quoted value opened at `open` ends (just after its closing quote), when the quote
/// is followed by nothing but blanks up to a character that `ends` accepts or the end of the
/// text; otherwise -1, and the quote is an ordinary character of the value.
template<typename Ends>
qsizetype quotedEnd(QStringView text, qsizetype open, Ends ends)
{
    const qsizetype close = closingQuote(text, open);
    if (close < 0)
        return -1;
    qsizetype k = close + 1;
    // CR and LF count as blanks too, so they are excluded here; otherwise the scan would run past
    // the line's end into the next line.
    while (k < text.size() && isBlankChar(text[k]) && !isLineBreak(text[k]))
        ++k;
    // `"a" ,b` gives 3, the position after the closing quote; `"a"b,c` gives -1 because text
    // follows the quote.
    if (k == text.size() || ends(text[k]))
        return close + 1;
    return -1;
}

QString unquoted(QStringView quoted)
{
    // Expects a quote at both ends, as `quotedEnd` has established, so the length is at least 2.
    QString value = quoted.sliced(1, quoted.size() - 2).toString();
    value.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return value;
}

/// Walks the values of one line the way `split` reads quoted ones, for any of the two
/// separators, and calls `found` with each separator character met outside quoted values.
/// False, having stopped, at a value that opens a quote the line does not close there: the
/// line then has no quoting.
template<typename Found>
bool walkQuotedSeparators(QStringView line, Found found)
{
    const auto ends = [](QChar c) { return isAnySeparator(c) || isLineBreak(c); };
    qsizetype i = 0;
    bool valueStart = true;
    bool afterSeparator = false;
    while (i < line.size()) {
        const QChar c = line[i];
        if (valueStart && afterSeparator && isBlankChar(c)) {
            ++i;
            continue;
        }
        if (valueStart && c == u'"') {
            const qsizetype end = quotedEnd(line, i, ends);
            if (end < 0)
                return false;
            i = end;
            valueStart = false;
            continue;
        }
        valueStart = false;
        if (isAnySeparator(c)) {
            found(c);
            valueStart = afterSeparator = true;
        }
        ++i;
    }
    return true;
}

/// The values of `line` with quoted values read; false, with `values` incomplete, at a value
/// that opens a quote the line does not close before the value's end.
bool splitQuoted(
    QStringView line, QChar separator, QList<QStringView> &values, QStringList &unescaped)
{
    const auto ends = [separator](QChar c) { return c == separator; };
    QStringView rest = line;
    for (;;) {
        if (rest.startsWith(u'"')) {
            const qsizetype end = quotedEnd(rest, 0, ends);
            if (end < 0)
                return false;
            const QStringView inner = rest.sliced(1, end - 2);
            if (inner.contains(u'"')) {
                unescaped << unquoted(rest.first(end));
                values << QStringView(unescaped.constLast());
            } else {
                values << inner;
            }
            const qsizetype at = rest.indexOf(separator, end);
            if (at < 0)
                return true;
            rest = trimBlanks(rest.sliced(at + 1));
            if (rest.isEmpty())
                return true;
            continue;
        }
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) {
            if (!rest.isEmpty())
                values << rest;
            return true;
        }
        values << rest.first(at);
        rest = trimBlanks(rest.sliced(at + 1));
    }
}

/// The values of `line` as `SplitList` takes them: no quoting.
void splitPlain(QStringView line, QChar separator, QList<QStringView> &values)
{
    QStringView rest = line;
    for (qsizetype at; (at = rest.indexOf(separator)) >= 0;) {
        values << rest.first(at);
        rest = trimBlanks(rest.sliced(at + 1));
    }
    if (!rest.isEmpty())
        values << rest;
}

} // namespace

QStringList lines(QStringView text)
{
    QStringList out;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (!isLineBreak(c)) {
            ++i;
            continue;
        }
        out << text.sliced(lineStart, i - lineStart).toString();
        i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        lineStart = i;
    }
    if (lineStart < text.size())
        out << text.sliced(lineStart).toString();
    return out;
}

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), isBlankChar);
}

bool isHeader(QStringView line)
{
    QString first;
    const auto ends = [](QChar c) { return isAnySeparator(c) || isLineBreak(c); };
    // A first value with an unclosed quote is read as plain text up to the first separator of
    // either kind.
    if (const qsizetype end = line.startsWith(u'"') ? quotedEnd(line, 0, ends) : -1; end >= 0) {
        first = unquoted(line.first(end));
    } else {
        const auto at = std::find_if(line.begin(), line.end(), isAnySeparator);
        first = line.first(at - line.begin()).toString();
    }
    const QStringView name = trimBlanks(first);
    for (const char *header : {"magid", "name", "idx"}) {
        if (name.compare(QLatin1String(header), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QChar> separatorOf(QStringView line)
{
    bool comma = false;
    bool semicolon = false;
    if (!walkQuotedSeparators(line, [&](QChar c) { (c == u';' ? semicolon : comma) = true; })) {
        semicolon = line.contains(u';');
        comma = line.contains(u',');
    }
    if (semicolon)
        return u';';
    if (comma)
        return u',';
    return std::nullopt;
}

bool split(QStringView line, QChar separator, QList<QStringView> &values, QStringList &unescaped)
{
    values.clear();
    unescaped.clear();
    if (splitQuoted(line, separator, values, unescaped))
        return true;
    values.clear();
    unescaped.clear();
    splitPlain(line, separator, values);
    return false;
}

QStringList split(QStringView line, QChar separator)
{
    QList<QStringView> views;
    QStringList unescaped;
    split(line, separator, views, unescaped);
    QStringList values;
    // Copies are needed because some views point into the local `unescaped`.
    values.reserve(views.size());
    for (const QStringView view : std::as_const(views))
        values << view.toString();
    return values;
}

bool isStorable(QStringView value)
{
    return std::none_of(value.begin(), value.end(),
        [](QChar c) { return c.unicode() == 0 || c.unicode() == 0xFFFD; });
}

namespace {

/// The checks of `prepare` on the text's lines.
ImportText prepareLines(QStringList all)
{
    ImportText result;
    if (!all.isEmpty() && isHeader(all.first())) {
        all.removeFirst();
        result.headerRemoved = true;
    }
    // Also true for an empty list, so a lone header line leaves the status Empty with
    // `headerRemoved` set.
    if (std::all_of(all.cbegin(), all.cend(), [](const QString &l) { return isBlank(l); }))
        return result;
    // The first line decides, blank or not: a text that starts with a blank line is refused.
    const auto separator = separatorOf(all.first());
    if (!separator) {
        result.status = ImportText::Status::NoSeparator;
        return result;
    }
    result.status = ImportText::Status::Ready;
    result.separator = *separator;
    // Counted before the blank lines are removed below.
    result.lineCount = int(all.size());
    all.removeIf([](const QString &line) { return isBlank(line); });
    result.lines = std::move(all);
    return result;
}

QStringList nonBlankLines(QByteArrayView gbk)
{
    QStringList all = lines(Gbk::decode(gbk));
    all.removeIf([](const QString &line) { return isBlank(line); });
    return all;
}

} // namespace

ImportText prepare(const QString &text)
{
    if (trimBlanks(text).isEmpty())
        return {};
    return prepareLines(lines(text));
}

ImportText prepareFile(QByteArrayView gbk)
{
    // Blank lines go before the checks, so a file that starts with one is accepted where `prepare`
    // reports NoSeparator, and `lineCount` leaves them out.
    return prepareLines(nonBlankLines(gbk));
}

QString fileText(QByteArrayView gbk)
{
    return nonBlankLines(gbk).join(u'\n');
}

} // namespace ImportParser
