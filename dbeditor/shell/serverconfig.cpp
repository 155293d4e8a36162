// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/serverconfig.h"

#include "common/inifile.h"
#include "data/serverpaths.h"

// Finds and reads a server folder's "Config.ini" from disk on each call and keeps nothing in
// between. `read` takes its path from `iniPath`, so both mean the same file.
QString ServerConfig::iniPath(const QString &folder)
{
    QString base = ServerPaths::normalized(folder);
    // An empty folder gets no slash, since "/Config.ini" would point at the root.
    if (!base.isEmpty() && !base.endsWith(u'/'))
        base += u'/';
    return ServerPaths::findExisting(base + QStringLiteral("Config.ini"));
}

ServerConfig ServerConfig::read(const QString &folder)
{
    IniFile ini(iniPath(folder));
    ini.load();
    const QString section = QStringLiteral("GameConf");
    return {ini.profileValue(section, QStringLiteral("GameName")),
        ini.profileValue(section, QStringLiteral("GameDirectory"))};
}
