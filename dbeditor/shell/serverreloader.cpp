// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/serverreloader.h"

#include "data/serverpaths.h"
#include "serverwindows/serverwindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Ties the reload command to one server directory. The constructor resolves the root, then reads
// the configuration from it, which relies on `m_root` being declared before `m_config`. Titles and
// reloads use the names read at that moment, so a later edit of "Config.ini" needs a new object.
ServerReloader::ServerReloader(const QString &serverDirectory)
    : m_root(ServerPaths::serverRoot(serverDirectory))
    , m_config(ServerConfig::read(m_root))
{
}

QString ServerReloader::configPath() const
{
    return ServerConfig::iniPath(m_root);
}

ServerReload::GameConf ServerReloader::gameConf() const
{
    return {m_config.gameName.toStdWString(), m_config.gameDirectory.toStdWString()};
}

QString ServerReloader::consoleTitle(ServerReload::Variant variant) const
{
    return QString::fromStdWString(ServerReload::consoleTitle(variant, gameConf()));
}

QString ServerReloader::serverTitle(ServerReload::Variant variant) const
{
    return QString::fromStdWString(ServerReload::serverTitle(variant, gameConf()));
}

QString ServerReloader::serverExecutable() const
{
    // The path is joined as wide text first, then normalised, and gets the platform's separators
    // last.
    return QDir::toNativeSeparators(ServerPaths::normalized(
        QString::fromStdWString(ServerReload::serverExecutable(m_root.toStdWString()))));
}

ServerReload::Outcome ServerReloader::reload(TableId page, ServerWindows &windows) const
{
    return ServerReload::reload(
        windows, ServerReload::reloadCommand(int(page)), gameConf(), m_root.toStdWString());
}

ServerReload::Outcome ServerReloader::reload(TableId page) const
{
    return reload(page, ServerWindows::instance());
}

QString ServerReloader::notSupportedNotice()
{
    return QCoreApplication::translate("ServerReloader", "暂不支持加载该类型引擎，请手动加载");
}

QString ServerReloader::notFoundNotice() const
{
    const auto tr
        = [](const char *text) { return QCoreApplication::translate("ServerReloader", text); };
    const QString config = QDir::toNativeSeparators(configPath());
    QString notice = notSupportedNotice() + QStringLiteral("\r\n");
    if (!QFileInfo(configPath()).isFile())
        return notice + tr("未找到服务端配置文件：%1").arg(config);
    if (m_config.gameName.trimmed().isEmpty())
        return notice + tr("配置文件中没有服务器名称（GameConf 的 GameName）：%1").arg(config);
    notice += tr("没有找到正在运行的服务端窗口，已查找的窗口标题：");
    for (const ServerReload::Variant variant :
        {ServerReload::Variant::Gee, ServerReload::Variant::Gom}) {
        notice
            += QStringLiteral("\r\n“%1”\r\n“%2”").arg(serverTitle(variant), consoleTitle(variant));
    }
    return notice;
}
