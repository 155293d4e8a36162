// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whole files of a test's fixture, written and read back as bytes, past the code under test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

/// Writes `bytes` as the whole file `path`, making its folder first. A file that cannot be
/// written fails the running test; the result says so too, for a caller that must stop there
/// (`QVERIFY(writeFile(...))`).
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return QTest::qVerify(file.open(QIODevice::WriteOnly), "file.open(QIODevice::WriteOnly)",
               qPrintable(path), __FILE__, __LINE__)
        && QTest::qCompare(file.write(bytes), bytes.size(), "file.write(bytes)", "bytes.size()",
            __FILE__, __LINE__);
}

/// The bytes of the file `path`, or "<missing>" when it cannot be read: a missing file never
/// compares equal to an empty one.
inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
