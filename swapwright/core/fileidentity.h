// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHashFunctions>
#include <QtGlobal>

/// Which file a name leads to: the device and inode (on Windows the volume serial number and the
/// file index). Every name of one file, links included, has the same identity.
struct FileIdentity
{
    quint64 device = 0;
    quint64 file = 0;
    bool valid = false;

    friend bool operator==(const FileIdentity &a, const FileIdentity &b)
    {
        return a.valid == b.valid && a.device == b.device && a.file == b.file;
    }
    friend size_t qHash(const FileIdentity &id, size_t seed = 0)
    {
        return qHashMulti(seed, id.device, id.file, id.valid);
    }
};
