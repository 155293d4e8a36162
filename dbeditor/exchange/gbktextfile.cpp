// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/gbktextfile.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QDir>

namespace {
constexpr qsizetype bufferSize = 1 << 20;
} // namespace

GbkTextFile::GbkTextFile(const QString &path)
    : m_path(path)
    , m_file(path)
{
    // The direct fallback would write the target in place, which is what this class avoids.
    m_file.setDirectWriteFallback(false);
    if (!m_file.open(QIODevice::WriteOnly))
        fail(m_file.errorString());
}

bool GbkTextFile::append(QStringView text)
{
    if (!Gbk::appendTo(m_buffer, text))
        return false;
    flushIfFull();
    return true;
}

void GbkTextFile::appendAscii(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    flushIfFull();
}

void GbkTextFile::flushIfFull()
{
    if (m_buffer.size() >= bufferSize)
        flush();
}

void GbkTextFile::flush()
{
    if (m_file.write(m_buffer) != m_buffer.size())
        fail(m_file.errorString());
    // Keeps the room for the next piece.
    m_buffer.truncate(0);
}

void GbkTextFile::commit()
{
    flush();
    if (!m_file.commit())
        fail(m_file.errorString());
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
