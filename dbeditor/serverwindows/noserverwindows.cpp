// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverwindows/noserverwindows.h"

// Makes the platform factory return window services that find nothing.
std::unique_ptr<ServerWindows> ServerWindows::createPlatform()
{
    return std::make_unique<NoServerWindows>();
}
