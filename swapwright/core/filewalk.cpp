// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filewalk.h"

#include <QList>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#ifdef Q_OS_WIN
#include <QDirIterator>
#include <QFileInfo>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {
#ifdef Q_OS_WIN
// Walks a folder tree depth first and hands the files whose extension fits a filter to a callback;
// counting is the same walk with a callback that adds one. A folder's entries are listed and
// sorted before the first is handled, and the walk calls itself for each sub-folder. Paths are
// made by plain appending, so every folder passed down ends in a separator. A stop request comes
// back as false through all the levels.
constexpr QChar separator = u'\\';
constexpr QChar foreignSeparator = u'/';
constexpr char separatorText[] = "\\";
#else
constexpr QChar separator = u'/';
constexpr QChar foreignSeparator = u'\\';
constexpr char separatorText[] = "/";
#endif

#ifndef Q_OS_WIN
bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// ASCII case-insensitive: the other bytes of a GBK name never fold.
bool sameAsciiInsensitive(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Adding 32 turns an ASCII capital into its small letter: 'R' is 82 and 'r' is 114.
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}
#endif

enum class EntryKind { File, Folder, Other };

struct Entry
{
    NativePath name;
    EntryKind kind;
};

// A folder's entries, read at once, without "." and "..".
QList<Entry> listFolder(const NativePath &folder)
{
    QList<Entry> entries;
#ifdef Q_OS_WIN
    QDirIterator it(
        folder.native(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        EntryKind kind = EntryKind::Other;
        if (info.isDir())
            kind = info.isSymLink() ? EntryKind::Other : EntryKind::Folder;
        else if (info.isFile())
            kind = EntryKind::File;
        entries.append({NativePath(info.fileName()), kind});
    }
#else
    DIR *dir = ::opendir(folder.c_str());
    // An unreadable folder gives an empty list, so the walk goes on with its siblings.
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Entering "." or ".." would walk the same folders again without end.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        EntryKind kind = EntryKind::Other;
        switch (entry->d_type) {
        case DT_REG:
            kind = EntryKind::File;
            break;
        case DT_DIR:
            kind = EntryKind::Folder;
            break;
        case DT_LNK:
        // Some file systems do not report the type in the directory entry, so an unknown one is
        // looked up just as a link is.
        case DT_UNKNOWN: {
            // A link to a file is a file; a link to a folder is not entered.
            const QByteArray path = folder.native() + name;
            struct stat own;
            struct stat target;
            // This leaves the switch with the kind still Other, so an entry that vanished
            // meanwhile is dropped below.
            if (::lstat(path.constData(), &own) != 0)
                break;
            // lstat describes the link itself, so only a real folder passes here. stat then
            // follows a link to its target; a broken link fails there and stays Other.
            if (S_ISDIR(own.st_mode))
                kind = EntryKind::Folder;
            else if (S_ISREG(own.st_mode))
                kind = EntryKind::File;
            else if (S_ISLNK(own.st_mode) && ::stat(path.constData(), &target) == 0
                && S_ISREG(target.st_mode))
                kind = EntryKind::File;
            break;
        }
        default:
            break;
        }
        if (kind != EntryKind::Other)
            entries.append({NativePath(QByteArray(name)), kind});
    }
    ::closedir(dir);
#endif
    // One order on every system (a Linux folder lists in the file system's own order): by the
    // name as shown.
#ifndef Q_OS_WIN
    // ASCII names sort as their bytes do, with no text made of them.
    if (std::all_of(entries.cbegin(), entries.cend(),
            [](const Entry &entry) { return NativePath::isAscii(entry.name.native()); })) {
        // Capitals come before small letters: "B.txt" sorts ahead of "a.txt", as 66 is less than
        // 97.
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            const QByteArray &x = a.name.native();
            const QByteArray &y = b.name.native();
            return std::string_view(x.constData(), size_t(x.size()))
                < std::string_view(y.constData(), size_t(y.size()));
        });
        return entries;
    }
#endif
    // Each name is converted to text once, not at every comparison. The index breaks ties, so
    // names that show alike keep the order they were listed in.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        keys.append({entries.at(i).name.toText(), i});
    std::sort(keys.begin(), keys.end());
    QList<Entry> sorted;
    sorted.reserve(entries.size());
    // Each index occurs once in the keys, so no entry is moved from twice.
    for (const auto &key : std::as_const(keys))
        sorted.append(std::move(entries[key.second]));
    return sorted;
}

} // namespace

QString NormalizePath(const QString &path)
{
    // Adding a separator to an empty path would turn it into the root folder on POSIX systems.
    if (path.trimmed().isEmpty())
        return path;
    QString out = path;
    out.replace(foreignSeparator, separator);
    if (!out.endsWith(separator))
        out += separator;
    return out;
}

qsizetype CountFiles(
    const QString &folder, bool includeSubfolders, const QString &extension, bool skipBackups)
{
    if (folder.trimmed().isEmpty())
        return 0;
    qsizetype count = 0;
    // The extension goes in as given, so it must be ".txt" and not "*.txt". The walk accepts a
    // null folder visitor.
    FileWalk({extension, skipBackups}, includeSubfolders)
        .run(NativePath::fromText(NormalizePath(folder)), nullptr,
            [&count](const NativePath &, const NativePath &) { ++count; });
    return count;
}

bool FileWalk::Filter::matches(const QString &fileName) const
{
    const QString own = extensionOf(fileName);
    // Tested before ".*", so a mask for every file still leaves the backups out.
    if (skipBackups && own.compare(backupExtension, Qt::CaseInsensitive) == 0)
        return false;
    if (extension == QLatin1String(".*"))
        return true;
    // Without the empty check, an empty filter extension would match names that have no dot.
    return !own.isEmpty() && own.compare(extension, Qt::CaseInsensitive) == 0;
}

#ifndef Q_OS_WIN
namespace {

// `Filter::matches` for a name as the system spells it; `asciiExtension` is the filter's
// extension as bytes when it is ASCII (worked out once per walk), else null.
bool nameMatches(
    const FileWalk::Filter &filter, const QByteArray &name, const QByteArray *asciiExtension)
{
    // The order of the tests follows the QString overload; a change to one belongs in the other
    // too, as does a change of the backup extension.
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArrayView own = dot < 0 ? QByteArrayView() : QByteArrayView(name).sliced(dot);
    if (filter.skipBackups && sameAsciiInsensitive(own, ".rpk"))
        return false;
    if (filter.extension == QLatin1String(".*"))
        return true;
    if (own.isEmpty())
        return false;
    // Masks are ASCII but for the rare one typed in Chinese: compare that as the name shows.
    if (asciiExtension)
        return sameAsciiInsensitive(own, *asciiExtension);
    return NativePath::textOf(own.toByteArray()).compare(filter.extension, Qt::CaseInsensitive)
        == 0;
}

std::optional<QByteArray> asciiBytes(const QString &text)
{
    // Latin-1 keeps every ASCII character as the same single byte, so nothing is lost.
    return isAscii(text) ? std::optional<QByteArray>(text.toLatin1()) : std::nullopt;
}

} // namespace
#endif

bool FileWalk::Filter::matches(const NativePath &fileName) const
{
#ifdef Q_OS_WIN
    return matches(fileName.native());
#else
    // Worked out anew at each call; a walk uses the copy made in its constructor instead.
    const std::optional<QByteArray> ascii = asciiBytes(extension);
    return nameMatches(*this, fileName.native(), ascii ? &*ascii : nullptr);
#endif
}

QString extensionOf(const QString &fileName)
{
    // "a.tar.gz" gives ".gz", and ".profile" gives the whole name.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString cleanMask(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        // Blanks inside go as well: " *. TXT" becomes "*.txt".
        if (!c.isSpace())
            out += c;
    }
    return out.toLower();
}

QString maskExtension(const QString &mask)
{
    // Only one star is removed, so "*.*" becomes ".*", which the filter takes as every file.
    return mask.startsWith(u'*') ? mask.mid(1) : mask;
}

// The ASCII extension is taken from the member because the parameter has been moved from by then.
// This relies on the filter being declared first in the class.
FileWalk::FileWalk(Filter filter, bool includeSubfolders)
    : m_filter(std::move(filter))
    , m_includeSubfolders(includeSubfolders)
#ifndef Q_OS_WIN
    , m_asciiExtension(asciiBytes(m_filter.extension))
#endif
{
}

bool FileWalk::matches(const NativePath &fileName) const
{
#ifdef Q_OS_WIN
    return m_filter.matches(fileName);
#else
    return nameMatches(
        m_filter, fileName.native(), m_asciiExtension ? &*m_asciiExtension : nullptr);
#endif
}

void FileWalk::run(const NativePath &root, const FolderVisitor &onFolder, const FileVisitor &onFile,
    const StopCheck &stop) const
{
    // A blank folder would list the working folder instead.
    if (root.toText().trimmed().isEmpty())
        return;
    // Only a missing separator at the end is added; separators of the other kind within the path
    // are not converted here.
    walk(root.toText().endsWith(separator) ? root : root.withSuffix(separatorText), onFolder,
        onFile, stop);
}

bool FileWalk::walk(const NativePath &folder, const FolderVisitor &onFolder,
    const FileVisitor &onFile, const StopCheck &stop) const
{
    // Called before the listing, so a folder that is empty or cannot be read is still reported.
    if (onFolder)
        onFolder(folder);
    const QList<Entry> entries = listFolder(folder);
    for (const Entry &entry : entries) {
        if (stop && stop())
            return false;
        if (entry.kind == EntryKind::Folder) {
            // With sub-folders off, a folder is skipped here and never reaches the file branch,
            // even if its name fits the mask.
            if (m_includeSubfolders
                && !walk(folder + entry.name.withSuffix(separatorText), onFolder, onFile, stop))
                return false;
        } else if (matches(entry.name)) {
            onFile(folder, entry.name);
        }
    }
    return true;
}
