// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/nativepath.h"

/// The folder a thread is opening files in, kept open from one file to the next: on POSIX
/// systems names are then opened relative to it, and the system looks up one name per file
/// instead of the whole path. Elsewhere it only remembers the path.
class NativeFolder final
{
    Q_DISABLE_COPY_MOVE(NativeFolder)
public:
    NativeFolder() = default;
    ~NativeFolder();

    /// Makes `folder` (with its trailing separator) the current one; does nothing when it is
    /// already. A folder that cannot be opened is still remembered: names are then opened by
    /// their full path, which fails or succeeds as it would have anyway.
    void enter(const NativePath &folder);
    /// The current folder's path.
    const NativePath &path() const { return m_path; }

#ifndef Q_OS_WIN
    /// The open folder, or -1.
    int descriptor() const
    {
        return m_fd;
    }
#endif

private:
    NativePath m_path;
#ifndef Q_OS_WIN
    int m_fd = -1;
#endif
};
