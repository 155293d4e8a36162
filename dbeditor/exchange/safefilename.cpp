// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/safefilename.h"

#include <QCoreApplication>

namespace SafeFileName {

std::optional<QString> windowsDevice(const QString &name)
{
    // Windows takes the part before the first dot, without the blanks and dots at its end.
    QString stem = name.section(u'.', 0, 0);
    while (stem.endsWith(u' ') || stem.endsWith(u'.'))
        stem.chop(1);
    stem = stem.toUpper();
    for (const char *device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem == QLatin1String(device))
            return stem;
    }
    if (stem.size() == 4
        && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem[3] >= u'1' && stem[3] <= u'9')
        return stem;
    return std::nullopt;
}

std::optional<QString> problem(const QString &name)
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("SafeFileName", text); };
    if (name.trimmed().isEmpty())
        return tr("文件名为空");
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\')
            return tr("文件名中不能有路径分隔符");
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return tr("文件名中不能有控制字符");
        if (QStringView(u"<>:\"|?*").contains(c))
            return tr("文件名中不能有字符 < > : \" | ? *");
    }
    if (name.contains(QLatin1String("..")))
        return tr("文件名中不能有“..”");
    if (const auto device = windowsDevice(name))
        return tr("文件名不能是Windows的设备名 %1（Windows会把它当作设备打开，"
                  "不论大小写、带不带扩展名）")
            .arg(*device);
    return std::nullopt;
}

} // namespace SafeFileName
