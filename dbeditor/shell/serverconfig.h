// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The game server's own settings that the editor reads: "GameName" and "GameDirectory" of
/// section "GameConf" in "Config.ini" (GBK).
struct ServerConfig
{
    QString gameName;
    QString gameDirectory;

    /// "Config.ini" in `folder`, as it is spelt on disk (found without regard to case); the
    /// path as written when there is none.
    static QString iniPath(const QString &folder);
    /// Reads "Config.ini" in `folder`; a missing file or key reads as empty text.
    static ServerConfig read(const QString &folder);
};
