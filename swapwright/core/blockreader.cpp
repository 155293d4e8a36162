// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/blockreader.h"

#include "core/nativefile.h"

BlockReader::BlockReader(NativeFile &file, qsizetype blockSize, QByteArray *buffer)
    : m_file(file)
    , m_blockSize(qMax<qsizetype>(1, blockSize))
    , m_buffer(buffer ? *buffer : m_ownBuffer)
{
}

bool BlockReader::forEachBlock(const std::function<bool(QByteArrayView block)> &onBlock)
{
    if (m_whole) {
        onBlock(m_buffer);
        return true;
    }
    if (m_readOnce && !m_file.rewind()) {
        m_error = m_file.errorText();
        return false;
    }
    const bool firstPass = !m_readOnce;
    m_readOnce = true;
    // A file no bigger than a block is read at once; one byte more tells whether it grew.
    const qint64 size = m_file.status().size;
    const qsizetype capacity = firstPass && size < m_blockSize ? qsizetype(size) + 1 : m_blockSize;
    if (m_buffer.size() != capacity)
        m_buffer.resize(capacity);
    bool first = true;
    for (;;) {
        const qint64 got = m_file.read(m_buffer.data(), m_buffer.size());
        if (got < 0) {
            m_error = m_file.errorText();
            return false;
        }
        if (got == 0 && !first)
            return true;
        if (first && got < m_buffer.size()) {
            // The whole file came in one read: keep it for the next pass.
            m_buffer.truncate(got);
            m_whole = true;
            onBlock(m_buffer);
            return true;
        }
        first = false;
        if (!onBlock(QByteArrayView(m_buffer.constData(), got)))
            return true;
        if (got < m_buffer.size())
            return true;
        if (m_buffer.size() != m_blockSize)
            m_buffer.resize(m_blockSize); // the file grew past its size: go on in whole blocks
    }
}
