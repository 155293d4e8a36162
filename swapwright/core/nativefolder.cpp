// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nativefolder.h"

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

// Keeps one folder open as the base for relative opens, closing the old descriptor when another
// folder is entered and the last one on destruction.
NativeFolder::~NativeFolder()
{
#ifndef Q_OS_WIN
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void NativeFolder::enter(const NativePath &folder)
{
    if (folder == m_path && !m_path.isEmpty())
        return;
    m_path = folder;
#ifndef Q_OS_WIN
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}
