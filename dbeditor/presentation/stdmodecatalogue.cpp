// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/stdmodecatalogue.h"

#include "common/toolkiterror.h"

#include <QStringList>

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

/// Splits like the editor's list splitter: each part before a delimiter unchanged, the rest
/// trimmed of blanks and control characters before it is split further, no empty last part.
/// That trimming is why lines without remark carry a full-width space: it survives as a part.
QStringList splitParts(const QString &text, QChar delimiter)
{
    QStringList parts;
    QString rest = text;
    qsizetype at;
    while ((at = rest.indexOf(delimiter)) >= 0) {
        parts << rest.left(at);
        rest = rest.mid(at + 1);
        qsizetype begin = 0;
        qsizetype end = rest.size();
        while (begin < end && isBlankOrControl(rest[begin]))
            ++begin;
        while (end > begin && isBlankOrControl(rest[end - 1]))
            --end;
        rest = rest.mid(begin, end - begin);
    }
    if (!rest.isEmpty())
        parts << rest;
    return parts;
}

/// The lines of a text as a string list takes them: CR LF, LF or CR end a line, and a final
/// line break adds no empty line.
QStringList textLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

} // namespace

StdModeCatalogue::StdModeCatalogue(const QString &text)
{
    const QStringList lines = textLines(text);
    m_entries.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList parts = splitParts(lines[i], u',');
        if (parts.size() < 4) {
            throw ToolkitError(
                QStringLiteral("StdMode catalogue line %1 has fewer than four parts: %2")
                    .arg(i + 1)
                    .arg(lines[i]),
                ToolkitError::Kind::Damaged);
        }
        m_entries.append({int(i), parts[1], parts[2], parts[3]});
    }
}

const StdModeCatalogue::Entry *StdModeCatalogue::find(int number) const
{
    if (number < 0 || number >= m_entries.size())
        return nullptr;
    return &m_entries[number];
}

QString StdModeCatalogue::upperLatin(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

QString StdModeCatalogue::GetUppText(int column, int row) const
{
    const Entry *entry = find(row);
    if (!entry)
        return {};
    switch (column) {
    case 0:
        return QString::number(entry->number);
    case 1:
        return upperLatin(entry->gomName);
    case 2:
        return upperLatin(entry->geeName);
    case 3:
        return upperLatin(entry->remark);
    default:
        return {};
    }
}

bool StdModeCatalogue::isVisible(int row, const QString &text, SearchMode mode) const
{
    if (text.isEmpty())
        return true;
    const QString wanted = upperLatin(text);
    const bool inGom = mode != SearchMode::Gee && GetUppText(1, row).contains(wanted);
    const bool inGee = mode != SearchMode::Gom && GetUppText(2, row).contains(wanted);
    return inGom || inGee;
}

QList<bool> StdModeCatalogue::search(const QString &text, SearchMode mode) const
{
    QList<bool> visible;
    visible.reserve(m_entries.size());
    for (int row = 0; row < size(); ++row)
        visible << isVisible(row, text, mode);
    return visible;
}

bool StdModeCatalogue::modeChangeSearches(const QString &text)
{
    for (const QChar c : text) {
        if (!isBlankOrControl(c))
            return true;
    }
    return false;
}
