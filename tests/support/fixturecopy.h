// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sample servers' files copied where a test may change them.

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

namespace FixtureCopy {

/// The database folder of the sample GEE server (Paradox tables, GEEM2.db, Herodb.MDB); a test
/// skips when it is not there.
inline QString geeDatabase()
{
    return QStringLiteral(TARNEL_FIXTURES_DIR "/gee-server/Mud2/DB");
}

/// Copies the files of `source` into `target` (made if need be), each writable by its owner as a
/// user's own copy is: the fixtures are read-only. A file that cannot be copied fails the running
/// test; the result says so too, for `QVERIFY(copyWritable(...))`.
inline bool copyWritable(const QString &source, const QString &target)
{
    QDir().mkpath(target);
    for (const QString &file : QDir(source).entryList(QDir::Files)) {
        const QString to = QDir(target).filePath(file);
        if (!QTest::qVerify(QFile::copy(QDir(source).filePath(file), to), "QFile::copy",
                qPrintable(to), __FILE__, __LINE__))
            return false;
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

} // namespace FixtureCopy
