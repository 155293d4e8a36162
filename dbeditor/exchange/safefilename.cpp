// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/safefilename.h"

#include <QCoreApplication>

namespace SafeFileName {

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
    return std::nullopt;
}

} // namespace SafeFileName
