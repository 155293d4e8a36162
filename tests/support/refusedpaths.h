// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

/// Places where the system refuses a write even to root, whom file permissions do not stop
/// (the tests run as root on the build machines).
namespace RefusedPaths {

/// `name` in a "folder" that is a regular file in `dir`: the folder can never be made, so
/// nothing can be written there, and nothing is there to read.
inline QString belowRegularFile(const QString &dir, const QString &name)
{
    const QString file = dir + QStringLiteral("/not-a-folder");
    if (!QFile::exists(file)) {
        QFile blocker(file);
        if (!blocker.open(QIODevice::WriteOnly) || blocker.write("file") != 4)
            qFatal("cannot make %s", qPrintable(file));
    }
    return file + u'/' + name;
}

/// An INI file in `dir` holding `bytes` that reads as usual, but that QSettings cannot replace:
/// its name is 250 bytes long, which leaves no room within the file system's 255 for the lock
/// file and the temporary file QSettings names after it. Off Windows only.
inline QString iniFileQSettingsCannotReplace(const QString &dir, const QByteArray &bytes)
{
    const QString path = dir + u'/' + QString(246, u's') + QStringLiteral(".ini");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

} // namespace RefusedPaths
