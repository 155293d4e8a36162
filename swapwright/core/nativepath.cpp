// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nativepath.h"

#include "common/gbkcodec.h"

#include <QFile>
#include <QStringDecoder>

NativePath NativePath::fromText(const QString &text)
{
#ifdef Q_OS_WIN
    return NativePath(text);
#else
    return NativePath(QFile::encodeName(text));
#endif
}

QString NativePath::textOf(const Storage &native)
{
#ifdef Q_OS_WIN
    return native;
#else
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(native);
    if (!utf8.hasError())
        return text;
    return Gbk::decode(native);
#endif
}

NativePath NativePath::withSuffix(const char *suffix) const
{
#ifdef Q_OS_WIN
    return NativePath(m_native + QLatin1String(suffix));
#else
    return NativePath(m_native + suffix);
#endif
}

qsizetype NativePath::lastSeparator() const
{
#ifdef Q_OS_WIN
    return std::max(m_native.lastIndexOf(u'\\'), m_native.lastIndexOf(u'/'));
#else
    return m_native.lastIndexOf('/');
#endif
}

NativePath NativePath::folder() const
{
    return NativePath(m_native.left(lastSeparator() + 1));
}

NativePath NativePath::fileName() const
{
    return NativePath(m_native.mid(lastSeparator() + 1));
}
