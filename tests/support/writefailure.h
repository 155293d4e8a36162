// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/systemerror.h"
#include "common/wholefilewriterhook.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#endif

#include <utility>

/// A full or failing disk under every WholeFileWriter while this object lives: the first
/// `landing` bytes reach the file, the write that goes past them is cut short there (a short
/// write), and every write after it fails as `kind` says.
class InjectedWriteFailure final
{
public:
    enum class Kind {
        ShortWrite, ///< the writes after the short one store nothing and name no error
        NoSpace, ///< they fail with ENOSPC (ERROR_DISK_FULL)
        IoError, ///< they fail with EIO (ERROR_IO_DEVICE)
    };

    explicit InjectedWriteFailure(Kind kind, qint64 landing = 10)
    {
        WholeFileWriterHook::install(
            [this, kind, left = landing](qint64 requested) mutable -> WholeFileWriterHook::Outcome {
                if (left >= requested) {
                    left -= requested;
                    return {requested, 0};
                }
                if (left > 0) {
                    const qint64 stored = left;
                    left = 0;
                    return {stored, 0};
                }
                ++m_failures;
                return {0, kind == Kind::ShortWrite ? 0 : code(kind)};
            });
    }
    ~InjectedWriteFailure() { WholeFileWriterHook::install({}); }
    Q_DISABLE_COPY_MOVE(InjectedWriteFailure)

    /// The system's text that a refusal must carry; a write that stores nothing is a full disk.
    static QString systemText(Kind kind)
    {
        return SystemError::text(code(kind == Kind::ShortWrite ? Kind::NoSpace : kind));
    }

    /// How many writes met the failure: a test whose write never got there proves nothing.
    int failures() const { return m_failures; }

    /// The three kinds, each with the name of its row in a data table.
    static QList<std::pair<QByteArray, Kind>> all()
    {
        return {
            {"short write", Kind::ShortWrite}, {"ENOSPC", Kind::NoSpace}, {"EIO", Kind::IoError}};
    }

    /// A data table of the column "failure" with one row per kind.
    static void addRows()
    {
        QTest::addColumn<Kind>("failure");
        for (const auto &[name, kind] : all())
            QTest::newRow(name.constData()) << kind;
    }

private:
    static int code(Kind kind)
    {
#ifdef Q_OS_WIN
        return kind == Kind::IoError ? ERROR_IO_DEVICE : ERROR_DISK_FULL;
#else
        return kind == Kind::IoError ? EIO : ENOSPC;
#endif
    }

    int m_failures = 0;
};

Q_DECLARE_METATYPE(InjectedWriteFailure::Kind)
