// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/versionlist.h"

#include "data/serverpaths.h"
#include "shell/serverconfig.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

// Control characters such as tab and line break count as blanks too.
bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

// Covers what `parseStored` would otherwise change: a comma splits, a quote may open a quoted
// value, and blanks at the ends can be dropped. Blanks inside a value need no quotes, nor does an
// empty value.
bool needsQuotes(const QString &value)
{
    return value.contains(u',') || value.contains(u'"')
        || (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())));
}

/// Reads a quoted value at `pos` (on the opening quote) that ends the text or is followed by
/// ","; moves `pos` past that comma. Nothing when the quotes do not close that way, so that an
/// old unquoted value that merely starts with a quote is read as it always was.
std::optional<QString> quotedValue(const QString &text, qsizetype &pos)
{
    QString value;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            value += text[i];
            continue;
        }
        // Must be tested before the closing quote: two quotes in a row stand for one in the value.
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            value += u'"';
            ++i;
            continue;
        }
        if (i + 1 == text.size() || text[i + 1] == u',') {
            // For "a,b" in quotes followed by ,c the closing quote is at 4 and `pos` becomes 6, on
            // the c. When the quote ends the text, `pos` lands one past the end, which the
            // caller's `<` test allows for.
            pos = i + 2;
            return value;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Walks the text once, with `pos` at the start of the next value. Empty values between commas are
// kept, "a,,b" giving three, because paths and names are matched by position.
QStringList VersionList::parseStored(const QString &text)
{
    QStringList values;
    qsizetype pos = 0;
    bool first = true;
    while (pos < text.size()) {
        // As the editor always split: blanks after a comma are not part of the next value.
        if (!first) {
            while (pos < text.size() && isBlank(text[pos]))
                ++pos;
            // Blanks after the last comma make no further value.
            if (pos == text.size())
                break;
        }
        first = false;
        if (text[pos] == u'"') {
            // `pos` moves on only when the quotes close properly; otherwise the same text is read
            // below as an unquoted value, quote included.
            qsizetype next = pos;
            if (auto value = quotedValue(text, next)) {
                values << *value;
                pos = next;
                continue;
            }
        }
        const qsizetype comma = text.indexOf(u',', pos);
        if (comma < 0) {
            // A last value without its comma; the split trimmed it unless it was the only one.
            QString rest = text.mid(pos);
            while (pos > 0 && !rest.isEmpty() && isBlank(rest.back()))
                rest.chop(1);
            if (!rest.isEmpty())
                values << rest;
            break;
        }
        // Blanks before the comma stay part of the value.
        values << text.mid(pos, comma - pos);
        pos = comma + 1;
    }
    return values;
}

// The inverse of `parseStored`. The comma follows the last value too: {"x", ""} becomes "x,," and
// reads back as two values, where "x," would lose the empty one.
QString VersionList::storedForm(const QStringList &values)
{
    QString out;
    for (const QString &value : values) {
        if (needsQuotes(value))
            out += u'"' + QString(value).replace(u'"', QLatin1String("\"\"")) + u'"';
        else
            out += value;
        out += u',';
    }
    return out;
}

VersionList VersionList::load(const SettingsStore &store)
{
    VersionList list;
    const QString paths = store.readText(Setting::versionListPaths);
    // Without paths the names are not looked at.
    if (paths.trimmed().isEmpty())
        return list;
    const QStringList pathValues = parseStored(paths);
    const QStringList nameValues = parseStored(store.readText(Setting::versionListNames));
    // The paths set the length of the list; surplus names are dropped.
    for (qsizetype i = 0; i < pathValues.size(); ++i)
        list.m_entries.append({pathValues[i], i < nameValues.size() ? nameValues[i] : QString()});
    return list;
}

// Both texts are built in one pass, so position i means the same entry in each. `add`, `pick` and
// `remove` change only the list in memory until this is called.
void VersionList::ADDXZ(SettingsStore &store) const
{
    QStringList paths;
    QStringList names;
    for (const Entry &entry : m_entries) {
        paths << entry.path;
        names << entry.name;
    }
    store.writeText(Setting::versionListPaths, storedForm(paths));
    store.writeText(Setting::versionListNames, storedForm(names));
}

bool VersionList::samePath(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity platformCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity platformCase = Qt::CaseSensitive;
#endif
    // `cleanPath` works on the text alone: it drops a final separator and resolves "..", but does
    // not follow links, so a link and its target count as different folders.
    return QDir::cleanPath(ServerPaths::normalized(a))
               .compare(QDir::cleanPath(ServerPaths::normalized(b)), platformCase)
        == 0;
}

qsizetype VersionList::indexOf(const QString &path) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (samePath(m_entries[i].path, path))
            return i;
    }
    return -1;
}

VersionList::AddResult VersionList::add(const QString &path)
{
    // Tested before the duplicate check, so a listed folder that has since gone gives `Missing`.
    if (path.isEmpty() || !QFileInfo(ServerPaths::normalized(path)).isDir())
        return AddResult::Missing;
    if (indexOf(path) >= 0)
        return AddResult::Duplicate;
    // The path is kept as given, not normalised. The name is read only now and is empty when
    // "Config.ini" lacks it; later changes there do not reach the entry.
    m_entries.append({path, ServerConfig::read(path).gameName});
    return AddResult::Added;
}

// `index` must be within the list; it is not checked. Picking 2 from A, B, C gives C, A, B, so
// indexes taken before the call no longer fit.
VersionList::Entry VersionList::pick(qsizetype index)
{
    const Entry entry = m_entries.takeAt(index);
    m_entries.prepend(entry);
    return entry;
}

// `index` must be valid here as well.
void VersionList::remove(qsizetype index)
{
    m_entries.removeAt(index);
}
