// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverwindows/serverreload.h"
#include "shell/editorstate.h"
#include "shell/serverconfig.h"

#include <QString>

class ServerWindows;

/// The running-server reload of one server directory ("加载数据库"): the configuration is read
/// from "Config.ini" in the server root, then the GEE and the GOM server windows are looked for
/// through the window services.
class ServerReloader final
{
public:
    explicit ServerReloader(const QString &serverDirectory);

    const QString &serverRoot() const { return m_root; }
    const ServerConfig &config() const { return m_config; }
    QString configPath() const;
    QString consoleTitle(ServerReload::Variant variant) const;
    QString serverTitle(ServerReload::Variant variant) const;
    /// The executable that marks this server's window among several: root\Mir200\M2Server.exe.
    QString serverExecutable() const;

    /// Asks the server to reload the table shown on `page`.
    ServerReload::Outcome reload(TableId page, ServerWindows &windows) const;
    ServerReload::Outcome reload(TableId page) const;

    /// The notice when no server window took the command.
    static QString notSupportedNotice();
    /// That notice with what was looked for: the Config.ini read and the window titles of
    /// each engine, or that it names no server.
    QString notFoundNotice() const;

private:
    ServerReload::GameConf gameConf() const;

    QString m_root;
    ServerConfig m_config;
};
