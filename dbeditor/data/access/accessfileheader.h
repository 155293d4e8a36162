// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// What the first page of an Access (Jet or ACE) file says, checked before any database library
/// touches the file: a reader library may crash on a foreign or truncated file.
class AccessFileHeader
{
public:
    /// Reads and checks the header of `path`. Throws ToolkitError: Missing when there is no
    /// such file, Damaged when it is not an Access file or is cut short, Unsupported for an
    /// unknown format version.
    static AccessFileHeader read(const QString &path);

    /// The format version byte: 0 Jet 3, 1 Jet 4, 2 and later ACE (.accdb).
    int version() const { return m_version; }
    /// True for Jet 3 files, whose text is stored in the code page instead of UTF-16.
    bool isJet3() const { return m_version == 0; }
    /// Bytes per page: 2048 for Jet 3, 4096 for later formats.
    int pageSize() const { return isJet3() ? 2048 : 4096; }

private:
    int m_version = 0;
};
