// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/engineerrors.h"

#include <QCoreApplication>

namespace EngineErrors {

// Turns an engine code found as text inside an error message into the explanation to show. The
// codes are tested in order and the first match wins; ErrorRouting::route stores the result as its
// box.
std::optional<Explanation> explain(const QString &message, ToolkitError::Kind kind)
{
    // A Locked error matches by kind alone, so it gets this text even when its message carries one
    // of the codes below.
    if (message.contains(QLatin1String("$210D")) || kind == ToolkitError::Kind::Locked)
        return Explanation {QCoreApplication::translate("EngineErrors",
                                "共享冲突请关闭引擎和读写数据库的软件\r\n1、并尝试删除C盘下的 "
                                "PDOXUSRS.NET文件\r\n2、重启电脑"),
            false};
    // Only this case sets switchToAccess.
    if (message.contains(QLatin1String("$2108")))
        return Explanation {QCoreApplication::translate("EngineErrors",
                                "检测到未安装BDE驱动,程序将尝试Acceess连接\r\n\r\n"
                                "如依旧需要使用老数据库请安装【DBC2000】，否则请忽略！\r\n\r\n"
                                "DBC2000会静默安装BDE驱动,安装完毕请在设置中修改连接方式即可"),
            true};
    if (message.contains(QLatin1String("$2501")))
        return Explanation {QCoreApplication::translate("EngineErrors",
                                "缓存不足\r\n1、请修改BDE缓存\r\n2、重启电脑（推荐）"),
            false};
    return std::nullopt;
}

} // namespace EngineErrors
