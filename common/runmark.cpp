// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/runmark.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSysInfo>

#include <limits>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <csignal>
#endif

namespace {

QString machine()
{
    // The first 8 hex digits are 4 bytes of the SHA-1, worked out once per process; isMark and
    // pattern both rely on this length.
    static const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(8));
    return hash;
}

constexpr qint64 ForeignGraceSeconds = 24 * 60 * 60;

bool isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    // A mark may carry ten digits, such as 9999999999, which exceeds MAXDWORD; the cast would cut
    // it down to some other process's id.
    if (pid > qint64(MAXDWORD))
        return false;
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // one that runs under another user
    // A process handle is signalled once the process ends, so a zero wait that times out means it
    // still runs. Opening it is no proof, since an ended process can stay openable while others
    // hold handles to it.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    if (pid > qint64(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 delivers nothing and only checks that the process exists; EPERM means it exists but
    // belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

} // namespace

namespace RunMark {

QString current()
{
    return machine() + u'-' + QString::number(QCoreApplication::applicationPid());
}

QString pattern()
{
    return QStringLiteral("([0-9a-f]{8}-[0-9]{1,10})");
}

bool isMark(QStringView text)
{
    const qsizetype dash = text.indexOf(u'-');
    // "0a1b2c3d-417" passes: the dash is at 8 and 12 - 8 - 1 = 3 digits follow.
    if (dash != 8 || text.size() - dash - 1 < 1 || text.size() - dash - 1 > 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        // Lower-case hex before the dash, decimal digits after it; the dash itself passes, a
        // second one does not.
        if (i < dash ? !(digit || (c >= u'a' && c <= u'f')) : i > dash && !digit)
            return false;
    }
    return true;
}

bool isOver(QStringView mark, const QDateTime &lastWritten)
{
    const qsizetype dash = mark.indexOf(u'-');
    if (dash > 0 && mark.first(dash) == machine()) {
        bool ok = false;
        const qint64 pid = mark.sliced(dash + 1).toLongLong(&ok);
        // An id that does not parse counts as not over, so the leftover is kept whatever its age.
        return ok && !isRunning(pid);
    }
    // Reached for foreign marks and for an empty one (dash is -1). Without a valid time nothing
    // proves the age, so the leftover is kept.
    return lastWritten.isValid()
        && lastWritten.secsTo(QDateTime::currentDateTimeUtc()) > ForeignGraceSeconds;
}

} // namespace RunMark
