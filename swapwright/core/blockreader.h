// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class NativeFile;

/// Reads an open file block by block, as often as a step needs to go through it. A file that
/// fits in one block is read once and kept, so a second pass costs nothing; a bigger one is read
/// again from its first byte, so memory stays one block whatever the file's size.
class BlockReader final
{
public:
    /// A block of 4 MiB: small files in one read, big ones in bounded memory.
    static constexpr qsizetype defaultBlockSize = qsizetype(4) << 20;

    /// `buffer`, when given, is used (and kept) instead of one of the reader's own: a worker
    /// going through thousands of files allocates it once.
    BlockReader(NativeFile &file, qsizetype blockSize, QByteArray *buffer = nullptr);

    /// Hands every block, in order, to `onBlock` until it returns false. False when reading
    /// failed (`errorText()`), true otherwise, also when `onBlock` stopped early.
    bool forEachBlock(const std::function<bool(QByteArrayView block)> &onBlock);
    /// The system's text for a failed read.
    const QString &errorText() const { return m_error; }

private:
    NativeFile &m_file;
    qsizetype m_blockSize;
    QByteArray m_ownBuffer;
    QByteArray &m_buffer;
    bool m_whole = false; // m_buffer holds the whole file
    bool m_readOnce = false;
    QString m_error;
};
