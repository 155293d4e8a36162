// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/texthelpers.h"

#include "common/toolkiterror.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <optional>
#include <vector>
#endif

// Conversions without shared state. Versions are compared as numbers, part by part from the left,
// and the first difference decides: "3.0.10" against "3.0.9" gives 2, although as text "9" would
// sort higher. Colours are put together with red in the lowest byte.
int CompareVersions(const QString &a, const QString &b)
{
    // Splitting an empty text would give one empty part; an empty list makes two empty versions
    // equal and an empty one differ in count from "3".
    const QStringList left = a.isEmpty() ? QStringList() : a.split(u'.');
    const QStringList right = b.isEmpty() ? QStringList() : b.split(u'.');
    if (left.size() != right.size())
        return 1;
    auto number = [](const QString &part) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // A part that is not a number ranks below 0.
        return ok ? value : -1;
    };
    for (qsizetype i = 0; i < left.size(); ++i) {
        const int x = number(left[i]);
        const int y = number(right[i]);
        if (y < x)
            return 2;
        if (y > x)
            return -1;
    }
    return 0;
}

quint32 HexToColor(const QString &text)
{
    // Each pair is read as it stands: a short text gives a shorter last pair, an empty pair fails.
    auto component = [&text](qsizetype at) {
        bool ok = false;
        const QString pair = text.mid(at, 2);
        const uint value = pair.toUInt(&ok, 16);
        if (!ok || pair.isEmpty())
            throw ToolkitError(QStringLiteral("'%1' is not a valid hexadecimal colour").arg(text),
                ToolkitError::Kind::InvalidValue);
        return value;
    };
    const quint32 red = component(0);
    const quint32 green = component(2);
    const quint32 blue = component(4);
    return red + green * 256 + blue * 65536;
}

#ifdef Q_OS_WIN
namespace {
/// "a.b.c.d" from the fixed file version of the running program's version resource.
std::optional<QString> runningFileVersion()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return std::nullopt;
        if (length < path.size())
            break;
        path.resize(path.size() * 2); // the name was cut short
    }
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.data(), &unused);
    if (size == 0)
        return std::nullopt;
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(path.data(), 0, size, data.data()))
        return std::nullopt;
    VS_FIXEDFILEINFO *info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&info), &infoSize)
        || infoSize < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != 0xFEEF04BD)
        return std::nullopt;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(HIWORD(info->dwFileVersionMS))
        .arg(LOWORD(info->dwFileVersionMS))
        .arg(HIWORD(info->dwFileVersionLS))
        .arg(LOWORD(info->dwFileVersionLS));
}
} // namespace
#endif

QString ProgramVersion()
{
#ifdef Q_OS_WIN
    if (const auto version = runningFileVersion())
        return *version;
#endif
    return QStringLiteral(DBEDITOR_VERSION);
}
