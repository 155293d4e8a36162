// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/filewalk.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {
#ifdef Q_OS_WIN
constexpr QChar separator = u'\\';
constexpr QChar foreignSeparator = u'/';
#else
constexpr QChar separator = u'/';
constexpr QChar foreignSeparator = u'\\';
#endif
} // namespace

QString NormalizePath(const QString &path)
{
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
    qsizetype count = 0;
    FileWalk({extension, skipBackups}, includeSubfolders)
        .run(folder, nullptr, [&count](const QString &, const QString &) { ++count; });
    return count;
}

bool FileWalk::Filter::matches(const QString &fileName) const
{
    const QString own = extensionOf(fileName);
    if (skipBackups && own.compare(backupExtension, Qt::CaseInsensitive) == 0)
        return false;
    if (extension == QLatin1String(".*"))
        return true;
    return !own.isEmpty() && own.compare(extension, Qt::CaseInsensitive) == 0;
}

QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}

QString cleanMask(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (!c.isSpace())
            out += c;
    }
    return out.toLower();
}

QString maskExtension(const QString &mask)
{
    return mask.startsWith(u'*') ? mask.mid(1) : mask;
}

FileWalk::FileWalk(Filter filter, bool includeSubfolders)
    : m_filter(std::move(filter))
    , m_includeSubfolders(includeSubfolders)
{
}

void FileWalk::run(
    const QString &root, const FolderVisitor &onFolder, const FileVisitor &onFile) const
{
    walk(root, onFolder, onFile);
}

void FileWalk::walk(
    const QString &folder, const FolderVisitor &onFolder, const FileVisitor &onFile) const
{
    // A blank folder would list the working folder instead.
    if (folder.trimmed().isEmpty())
        return;
    const QString here = NormalizePath(folder);
    if (onFolder)
        onFolder(here);
    QDirIterator entries(
        here, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isDir()) {
            if (m_includeSubfolders && !info.isSymLink())
                walk(here + info.fileName(), onFolder, onFile);
        } else if (info.isFile() && m_filter.matches(info.fileName())) {
            onFile(here, info.fileName());
        }
    }
}
