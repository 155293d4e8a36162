// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/wholefilewriterhook.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <csignal>
#endif

/// A run of this test program in a child process that dies as by kill -9 in the middle of a
/// whole-file write, for the leftovers a killed run leaves. The test's main() starts the child's
/// work when `work()` is set.
namespace KilledRun {

/// Which work this process is the child for; empty in the test itself.
inline QString work()
{
    return qEnvironmentVariable("TARNEL_KILLED_RUN");
}

/// In the child: dies, without any clean-up, at the first whole-file write that goes past
/// `landing` bytes, once those have reached the file.
inline void dieAtWrite(qint64 landing)
{
    WholeFileWriterHook::install(
        [left = landing](qint64 requested) mutable -> WholeFileWriterHook::Outcome {
            if (left >= requested) {
                left -= requested;
                return {requested, 0};
            }
            if (left > 0) {
                const qint64 stored = left;
                left = 0;
                return {stored, 0};
            }
#ifdef Q_OS_WIN
            TerminateProcess(GetCurrentProcess(), 9);
#else
            std::raise(SIGKILL);
#endif
            return {0, 0};
        });
}

/// Runs this program as the child for `work` with `argument`; true when the child was killed.
inline bool run(const QString &work, const QString &argument)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNEL_KILLED_RUN"), work);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {argument});
    if (!child.waitForFinished(60000))
        return false;
    return child.exitStatus() == QProcess::CrashExit || child.exitCode() == 9;
}

} // namespace KilledRun
