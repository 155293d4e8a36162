// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/systemerror.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace SystemError {

// Asks the system for the text of an error code and falls back to "error N" when it gives none.
// `last` passes the thread's current error here, so call it before another system call can replace
// that value.
QString text(int code)
{
#ifdef Q_OS_WIN
    wchar_t *buffer = nullptr;
    // Inserts are ignored because no arguments are passed to fill them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
            | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString out = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                         : QStringLiteral("error %1").arg(code);
    // The system allocated this buffer, so it is freed here once `out` holds a copy.
    LocalFree(buffer);
    return out;
#else
    char buffer[256] = {};
    // The GNU strerror_r returns its text (maybe not in buffer); the POSIX one fills buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    const char *message = strerror_r(code, buffer, sizeof buffer);
#else
    const char *message = strerror_r(code, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    QString out = QString::fromLocal8Bit(message);
    return out.isEmpty() ? QStringLiteral("error %1").arg(code) : out;
#endif
}

QString last()
{
#ifdef Q_OS_WIN
    return text(int(GetLastError()));
#else
    return text(errno);
#endif
}

} // namespace SystemError
