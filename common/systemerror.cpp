// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/systemerror.h"

#include <QCoreApplication>

#include <algorithm>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace SystemError {

namespace {

/// A condition of the table: its error codes here and its Chinese words.
struct Condition
{
    // An errno value in `conditions`, a GetLastError value in `windowsConditions`; the two number
    // ranges overlap, so a code must be looked up in its own table.
    int code;
    // The untranslated source text; withWords passes it through the translator at each use, so a
    // translator installed later still applies.
    const char *words;
};

// The conditions the programs meet. errno values on every platform (Qt's own texts come from
// them); Windows' codes beside them where the system reports those.
constexpr Condition conditions[] = {
    {ENOSPC, QT_TRANSLATE_NOOP("SystemError", "磁盘空间不足")},
#ifdef EDQUOT
    {EDQUOT, QT_TRANSLATE_NOOP("SystemError", "超出磁盘配额")},
#endif
    {EACCES, QT_TRANSLATE_NOOP("SystemError", "没有访问权限")},
    {EPERM, QT_TRANSLATE_NOOP("SystemError", "没有访问权限")},
    {EROFS, QT_TRANSLATE_NOOP("SystemError", "磁盘只读，不能写入")},
    {ENOTDIR, QT_TRANSLATE_NOOP("SystemError", "路径中有一项不是文件夹")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemError", "这是文件夹，不是文件")},
    {ENOENT, QT_TRANSLATE_NOOP("SystemError", "文件或文件夹不存在")},
    {EEXIST, QT_TRANSLATE_NOOP("SystemError", "文件已存在")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemError", "文件正被其他程序使用")},
#ifdef ETXTBSY
    {ETXTBSY, QT_TRANSLATE_NOOP("SystemError", "文件正被其他程序使用")},
#endif
    {EIO, QT_TRANSLATE_NOOP("SystemError", "磁盘读写错误")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemError", "文件名或路径太长")},
    {EMFILE, QT_TRANSLATE_NOOP("SystemError", "打开的文件太多")},
    {EXDEV, QT_TRANSLATE_NOOP("SystemError", "不能跨磁盘移动文件")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("SystemError", "文件夹不是空的")},
};

#ifdef Q_OS_WIN
// Several codes may share one wording, but each code should appear once, because the lookups stop
// at the first match.
constexpr Condition windowsConditions[] = {
    {ERROR_DISK_FULL, QT_TRANSLATE_NOOP("SystemError", "磁盘空间不足")},
    {ERROR_HANDLE_DISK_FULL, QT_TRANSLATE_NOOP("SystemError", "磁盘空间不足")},
    {ERROR_ACCESS_DENIED, QT_TRANSLATE_NOOP("SystemError", "没有访问权限")},
    {ERROR_WRITE_PROTECT, QT_TRANSLATE_NOOP("SystemError", "磁盘只读，不能写入")},
    {ERROR_DIRECTORY, QT_TRANSLATE_NOOP("SystemError", "路径中有一项不是文件夹")},
    {ERROR_FILE_NOT_FOUND, QT_TRANSLATE_NOOP("SystemError", "文件或文件夹不存在")},
    {ERROR_PATH_NOT_FOUND, QT_TRANSLATE_NOOP("SystemError", "文件或文件夹不存在")},
    {ERROR_FILE_EXISTS, QT_TRANSLATE_NOOP("SystemError", "文件已存在")},
    {ERROR_ALREADY_EXISTS, QT_TRANSLATE_NOOP("SystemError", "文件已存在")},
    {ERROR_SHARING_VIOLATION, QT_TRANSLATE_NOOP("SystemError", "文件正被其他程序使用")},
    {ERROR_LOCK_VIOLATION, QT_TRANSLATE_NOOP("SystemError", "文件正被其他程序使用")},
    {ERROR_WRITE_FAULT, QT_TRANSLATE_NOOP("SystemError", "磁盘读写错误")},
    {ERROR_READ_FAULT, QT_TRANSLATE_NOOP("SystemError", "磁盘读写错误")},
    {ERROR_CRC, QT_TRANSLATE_NOOP("SystemError", "磁盘读写错误")},
    {ERROR_FILENAME_EXCED_RANGE, QT_TRANSLATE_NOOP("SystemError", "文件名或路径太长")},
    {ERROR_DIR_NOT_EMPTY, QT_TRANSLATE_NOOP("SystemError", "文件夹不是空的")},
};
#endif

/// The C library's text of an errno value, in the system's language.
QString errnoText(int code)
{
    // Callers compare this text with what Qt reports, so it is returned without any addition. A
    // failed lookup gives empty text.
    char buffer[256] = {};
#if defined(Q_OS_WIN)
    const char *message = strerror_s(buffer, sizeof buffer, code) == 0 ? buffer : "";
#elif defined(__GLIBC__) && defined(_GNU_SOURCE)
    // The GNU strerror_r returns its text (maybe not in buffer); the POSIX one fills buffer.
    const char *message = strerror_r(code, buffer, sizeof buffer);
#else
    const char *message = strerror_r(code, buffer, sizeof buffer) == 0 ? buffer : "";
#endif
    // The C library writes its text in the locale's encoding, which need not be UTF-8.
    return QString::fromLocal8Bit(message);
}

/// The system's own text of `code`.
QString ownText(int code)
{
#ifdef Q_OS_WIN
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
    // pointer argument, hence the cast of &buffer. IGNORE_INSERTS leaves placeholders such as %1
    // in the message alone, as no arguments are supplied for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // A length of 0 means the system has no text for the code, and callers then see an empty
    // string. Trimming removes the line break that system messages end with, which would otherwise
    // break the match in explained().
    QString out = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    // The buffer belongs to this function once FormatMessageW fills it, and the text has been
    // copied by now. After a failure the pointer is still null, which LocalFree accepts.
    LocalFree(buffer);
    return out;
#else
    return errnoText(code);
#endif
}

// Stands in for "not yet Chinese": one character from 0x80 up makes the text count as already
// localised. Empty text counts as ASCII.
bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Joins the words of a condition with the system's text: the words alone if that text is empty,
// the system's text alone if it is not ASCII, otherwise both.
QString withWords(const char *words, const QString &systemText)
{
    const QString chinese = QCoreApplication::translate("SystemError", words);
    if (systemText.isEmpty())
        return chinese;
    // A Chinese system already says it in the user's words.
    if (!isAscii(systemText))
        return systemText;
    // One arg call with both texts fills the placeholders in a single pass, so a "%2" inside the
    // first text is not replaced by the second.
    return QStringLiteral("%1（%2）").arg(chinese, systemText);
}

} // namespace

// Looks the code up in the platform's table and puts its words before the system's own text; a
// code outside the table gets the system's text alone.
QString text(int code)
{
    const QString own = ownText(code);
#ifdef Q_OS_WIN
    for (const Condition &condition : windowsConditions) {
        if (condition.code == code)
            return withWords(condition.words, own);
    }
#else
    for (const Condition &condition : conditions) {
        if (condition.code == code)
            return withWords(condition.words, own);
    }
#endif
    // A code unknown to both the table and the system still gives a non-empty message, such as
    // "error 99999".
    return own.isEmpty() ? QStringLiteral("error %1").arg(code) : own;
}

QString last()
{
#ifdef Q_OS_WIN
    // The code is read before text() makes any system call, since those calls may overwrite the
    // thread's last error.
    return text(int(GetLastError()));
#else
    return text(errno);
#endif
}

// Works backwards from a message, as no code is at hand: it compares the text with what each known
// condition would say, first the C library's texts, then Qt's wording, then on Windows the
// system's. "Permission denied" matches EACCES on a typical English system and gets that entry's
// words.
QString explained(const QString &systemText)
{
    const QString trimmed = systemText.trimmed();
    // Empty or already localised text goes back exactly as received, untrimmed.
    if (trimmed.isEmpty() || !isAscii(trimmed))
        return systemText;
    // Qt's file errors carry the C library's text of the errno value, a few in Qt's own words.
    for (const Condition &condition : conditions) {
        // The candidate text is fetched anew for each entry, so it follows the current locale just
        // as the incoming message does.
        if (trimmed.compare(errnoText(condition.code), Qt::CaseInsensitive) == 0)
            return withWords(condition.words, trimmed);
    }
    // Fixed English wordings, needed where the C library phrases the same condition differently
    // and the loop above finds no match.
    static const std::pair<const char *, const char *> qtWords[] = {
        {"No space left on device", QT_TRANSLATE_NOOP("SystemError", "磁盘空间不足")},
        {"Permission denied", QT_TRANSLATE_NOOP("SystemError", "没有访问权限")},
        {"No such file or directory", QT_TRANSLATE_NOOP("SystemError", "文件或文件夹不存在")},
        {"Too many open files", QT_TRANSLATE_NOOP("SystemError", "打开的文件太多")},
    };
    for (const auto &[english, words] : qtWords) {
        if (trimmed.compare(QLatin1String(english), Qt::CaseInsensitive) == 0)
            return withWords(words, trimmed);
    }
#ifdef Q_OS_WIN
    for (const Condition &condition : windowsConditions) {
        // ownText trims its result, so it can equal the trimmed input.
        if (trimmed.compare(ownText(condition.code), Qt::CaseInsensitive) == 0)
            return withWords(condition.words, trimmed);
    }
#endif
    return systemText;
}

} // namespace SystemError
