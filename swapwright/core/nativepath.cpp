// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nativepath.h"

#include "common/gbkcodec.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>

// Converts paths between the system's spelling and text, and splits them at the last separator.
// Splitting and joining work on the stored form, so bytes that are not valid text survive
// unchanged; decoding happens only for display.
NativePath NativePath::fromText(const QString &text)
{
#ifdef Q_OS_WIN
    return NativePath(text);
#else
    return NativePath(QFile::encodeName(text));
#endif
}

#ifndef Q_OS_WIN
bool NativePath::isAscii(QByteArrayView bytes)
{
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    // Eight bytes at a time: a name is a few dozen.
    for (; end - at >= 8; at += 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, because the bytes need not be aligned
        // for a quint64.
        std::memcpy(&word, at, sizeof word);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    // The last bytes that do not fill a word: a 13-byte name leaves five.
    for (; at < end; ++at) {
        if (static_cast<unsigned char>(*at) >= 0x80)
            return false;
    }
    return true;
}
#endif

QString NativePath::textOf(const Storage &native)
{
#ifdef Q_OS_WIN
    return native;
#else
    // Most names are ASCII, the same text in every encoding: no decoder needed.
    if (isAscii(native))
        return QString::fromLatin1(native);
    // UTF-8 is tried first because its strict form exposes other encodings: the GBK bytes C4 E3
    // fail, as E3 cannot follow C4. Stateless makes a sequence cut off at the end an error too.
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

// Gives -1 without a separator, so folder() takes 0 characters and fileName() the whole path. For
// "/a/b.txt" it gives 2, hence "/a/" and "b.txt".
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
