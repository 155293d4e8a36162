// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUrl>

#include <memory>

/// Opens a file or a link in the system's viewer: the desktop's default application, never a
/// shell command line. Tests install a recorder.
class SystemOpener
{
public:
    virtual ~SystemOpener() = default;
    /// Opens `url`; false when the system could not.
    virtual bool open(const QUrl &url) = 0;

    static SystemOpener &instance();
    /// Installs `opener`; nullptr restores the desktop's.
    static void install(std::unique_ptr<SystemOpener> opener);
};
