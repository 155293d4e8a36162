// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/wholefilewriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

/// A text file written whole or not at all: GBK text without a byte-order mark, its lines ended
/// with CR LF by the caller. The text goes to a temporary file beside the target
/// (WholeFileWriter); `commit` puts it in place of an earlier file of that name. A failed write
/// or a drop without `commit` leaves the earlier file as it was, and the temporary one goes.
class GbkTextFile final
{
public:
    /// Opens the temporary file for `path`. Throws ToolkitError naming the file when it cannot.
    explicit GbkTextFile(const QString &path);
    Q_DISABLE_COPY_MOVE(GbkTextFile)

    /// Appends `text` as GBK. False, with nothing written, when a character of it has no GBK
    /// form. Throws ToolkitError naming the file and the system's reason when the write fails.
    bool append(QStringView text);
    /// Appends bytes below 0x80 (separators, quotes, line ends), their own GBK form.
    void appendAscii(QByteArrayView bytes);
    /// Puts the finished file in place. Throws ToolkitError naming the file and the system's
    /// reason when it cannot.
    void commit();

    const QString &path() const { return m_path; }
    /// `path` as the user's system writes paths.
    static QString shown(const QString &path);

private:
    [[noreturn]] void fail(const QString &why) const;
    /// Makes room for `bytes` more in the buffer.
    void makeRoom(qsizetype bytes);
    void flush();

    QString m_path;
    WholeFileWriter m_file;
    /// Text gathered for the file, so that many small pieces make few writes.
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
};
