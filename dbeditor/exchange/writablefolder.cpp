// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/writablefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace WritableFolder {

// Tells whether a folder takes new files by creating a temporary one, and builds on that to pick
// where files go: the program's folder if the probe succeeds there, otherwise the documents
// folder, which is created if needed but not probed.
bool isWritable(const QString &folder)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe-XXXXXX.tmp")));
    return probe.open();
}

Choice choose(const QString &preferred, const QString &fallback)
{
    if (isWritable(preferred))
        return {preferred, false};
    // A fresh account may have no documents folder yet.
    QDir().mkpath(fallback);
    return {fallback, true};
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty string when it can determine no location.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

Choice defaultFolder()
{
    return choose(programFolder(), documentsFolder());
}

} // namespace WritableFolder
