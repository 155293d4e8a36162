// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>

/// A path as the file system spells it. Windows names are UTF-16, which a QString holds exactly.
/// Elsewhere a name is bytes that need not be UTF-8 (archives unpacked from Windows carry GBK
/// names), and no QString round-trips such bytes: the bytes are kept and only shown as text.
class NativePath final
{
public:
#ifdef Q_OS_WIN
    using Storage = QString;
#else
    using Storage = QByteArray;
#endif

    NativePath() = default;
    explicit NativePath(Storage native)
        : m_native(std::move(native))
    {
    }

    /// A path typed or picked as text.
    static NativePath fromText(const QString &text);
    /// How a name is shown: UTF-8 when its bytes are UTF-8, else GBK (Windows: as it is).
    static QString textOf(const Storage &native);

    /// The path for the user.
    QString toText() const
    {
        return textOf(m_native);
    }
    /// The path for the system.
    const Storage &native() const
    {
        return m_native;
    }
    bool isEmpty() const
    {
        return m_native.isEmpty();
    }

    /// This path followed by `name` (this path ends with a separator).
    NativePath operator+(const NativePath &name) const
    {
        return NativePath(m_native + name.m_native);
    }
    /// This path with an ASCII suffix appended (a backup's ".rpk").
    NativePath withSuffix(const char *suffix) const;
    /// This path without its last `count` ASCII characters.
    NativePath chopped(qsizetype count) const
    {
        return NativePath(m_native.chopped(count));
    }
    /// The folder part, up to and including the last separator; empty without one.
    NativePath folder() const;
    /// The part after the last separator.
    NativePath fileName() const;

#ifndef Q_OS_WIN
    /// Whether every byte is below 0x80 (the name reads the same in UTF-8 and GBK).
    static bool isAscii(QByteArrayView bytes);
    /// The bytes with their terminating NUL, for the system calls.
    const char *c_str() const
    {
        return m_native.constData();
    }
#endif

    friend bool operator==(const NativePath &a, const NativePath &b)
    {
        return a.m_native == b.m_native;
    }
    friend bool operator!=(const NativePath &a, const NativePath &b)
    {
        return !(a == b);
    }

private:
    qsizetype lastSeparator() const;

    Storage m_native;
};

Q_DECLARE_TYPEINFO(NativePath, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(NativePath)
