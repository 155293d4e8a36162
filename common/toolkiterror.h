// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

/// The toolkit's one error type: a user-facing message and, for storage, what went wrong.
class ToolkitError : public std::exception
{
public:
    enum class Kind {
        General,
        Locked, ///< another program holds the file
        Missing, ///< a file, table or field that is not there
        Damaged, ///< a file whose structure is broken or foreign
        ReadOnly, ///< a write that this storage form refuses
        InvalidValue, ///< a value that does not fit its field
        Unsupported, ///< a feature of the file this toolkit does not handle
        Conflict, ///< stored data changed by another program since it was read
    };

    explicit ToolkitError(QString message, Kind kind = Kind::General)
        : m_message(std::move(message))
        , m_kind(kind)
        , m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    Kind kind() const noexcept { return m_kind; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    Kind m_kind;
    QByteArray m_utf8;
};
