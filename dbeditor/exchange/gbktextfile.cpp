// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/gbktextfile.h"
#include "common/systemerror.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstring>

namespace {
// Gathers encoded text in a heap buffer and hands it to a QSaveFile in large writes, so that the
// target changes only at `commit`. Both append methods reserve space through `makeRoom`, which
// flushes when the new bytes would not fit, then write at `m_used` and advance it. File errors end
// in `fail`, which throws.
constexpr qsizetype bufferSize = 1 << 20;
} // namespace

GbkTextFile::GbkTextFile(const QString &path)
    : m_path(path)
    , m_file(path)
{
    if (!m_file.open())
        fail(SystemError::explained(m_file.errorString()));
    makeRoom(bufferSize);
}

bool GbkTextFile::append(QStringView text)
{
    // A UTF-16 unit needs at most two bytes in GBK. `encodeInto` is given no limit, so this
    // reservation is what keeps it inside the buffer.
    makeRoom(2 * text.size());
    char *const end = Gbk::encodeInto(text, m_buffer.get() + m_used);
    if (!end)
        return false;
    m_used = end - m_buffer.get();
    return true;
}

void GbkTextFile::appendAscii(QByteArrayView bytes)
{
    makeRoom(bytes.size());
    std::memcpy(m_buffer.get() + m_used, bytes.data(), size_t(bytes.size()));
    m_used += bytes.size();
}

void GbkTextFile::makeRoom(qsizetype bytes)
{
    if (m_used + bytes <= m_capacity)
        return;
    // Must come before the reset below, which discards the old buffer without copying it.
    flush();
    if (bytes > m_capacity) {
        m_capacity = std::max(bufferSize, bytes);
        m_buffer.reset(new char[size_t(m_capacity)]);
    }
}

void GbkTextFile::flush()
{
    if (m_used > 0 && !m_file.append(QByteArrayView(m_buffer.get(), m_used)))
        fail(SystemError::explained(m_file.errorString()));
    m_used = 0;
}

void GbkTextFile::commit()
{
    flush();
    if (!m_file.commit())
        fail(SystemError::explained(m_file.errorString()));
}

QString GbkTextFile::shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void GbkTextFile::fail(const QString &why) const
{
    throw ToolkitError(
        QCoreApplication::translate("GbkTextFile", "无法写入文件 %1：%2").arg(shown(m_path), why));
}
