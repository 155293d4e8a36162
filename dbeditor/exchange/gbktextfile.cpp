// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/gbktextfile.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QDir>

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
    const auto bytes = Gbk::encode(text);
    if (!bytes)
        return false;
    if (m_file.write(*bytes) != bytes->size())
        fail(m_file.errorString());
    return true;
}

void GbkTextFile::commit()
{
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
