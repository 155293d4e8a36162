// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/serverpaths.h"

#include <QDir>
#include <QFileInfo>

namespace ServerPaths {

// Works out folders around a server directory from the path's text, with forward slashes
// throughout, and matches paths to the disk regardless of case. databaseDirectory adds the Mud2/DB
// part where it is absent and serverRoot takes it off; findExisting is the one function here that
// looks at the file system.
QString normalized(const QString &path)
{
    QString out = path;
    out.replace(u'\\', u'/');
    return out;
}

QString databaseDirectory(const QString &serverDir)
{
    const QString t = normalized(serverDir);
    // The longer text is tested first because it contains the shorter. D:/S and D:/S/Mud2 both
    // give D:/S/Mud2/DB/.
    if (t.contains(QLatin1String("/Mud2/DB")))
        return t + u'/';
    if (t.contains(QLatin1String("/Mud2")))
        return t + QLatin1String("/DB/");
    return t + QLatin1String("/Mud2/DB/");
}

namespace {
bool isDriveRoot(const QString &path)
{
    // Keeps the slash of / and C:/, since C: alone means the drive's current folder.
    return path == QLatin1String("/") || (path.size() == 3 && path[1] == u':' && path[2] == u'/');
}

QString withoutTrailingSeparators(QString path)
{
    while (path.endsWith(u'/') && !isDriveRoot(path))
        path.chop(1);
    return path;
}

/// Removes the last path component when it is `name` (without regard to case).
bool chopComponent(QString &path, QLatin1String name)
{
    if (!path.endsWith(name, Qt::CaseInsensitive))
        return false;
    const qsizetype start = path.size() - name.size();
    // The name must be a whole component: D:/MyDB ends in DB, but y stands before it, so nothing
    // is cut.
    if (start == 0 || path[start - 1] != u'/')
        return false;
    path.truncate(start);
    path = withoutTrailingSeparators(path);
    return true;
}
} // namespace

QString serverRoot(const QString &serverDir)
{
    QString t = withoutTrailingSeparators(normalized(serverDir));
    // The first chop alters its argument even if the second fails, so the pair runs on a copy:
    // D:/S/DB comes back whole.
    QString probe = t;
    if (chopComponent(probe, QLatin1String("DB")) && chopComponent(probe, QLatin1String("Mud2")))
        return probe;
    chopComponent(t, QLatin1String("Mud2"));
    return t;
}

QString findExisting(const QString &path)
{
    const QString wanted = normalized(path);
    if (wanted.isEmpty() || QFileInfo::exists(wanted))
        return wanted;
    const bool trailingSlash = wanted.endsWith(u'/');
    QStringList parts = wanted.split(u'/', Qt::SkipEmptyParts);
    // Start from the deepest folder that exists as written.
    QString base = wanted.startsWith(u'/') ? QStringLiteral("/") : QString();
    qsizetype i = 0;
    for (; i < parts.size(); ++i) {
        const QString next = base.isEmpty() ? parts[i]
            : base.endsWith(u'/')           ? base + parts[i]
                                            : base + u'/' + parts[i];
        if (!QFileInfo::exists(next))
            break;
        base = next;
    }
    // The rest is matched by listing each folder: /srv/mud2 finds /srv/Mud2 when only that exists.
    for (; i < parts.size(); ++i) {
        const QDir dir(base.isEmpty() ? QStringLiteral(".") : base);
        const QStringList entries
            = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString &entry : entries) {
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        // One part without a match gives back the whole path as asked for, not half corrected.
        if (match.isEmpty())
            return wanted;
        base = base.isEmpty() ? match : base.endsWith(u'/') ? base + match : base + u'/' + match;
    }
    // Splitting dropped the final slash, so it is put back.
    return trailingSlash ? base + u'/' : base;
}

} // namespace ServerPaths
