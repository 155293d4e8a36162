// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/paradox/paradoxstructure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct px_doc;

/// One pxlib document: reads the records of a checked table file and decodes field values.
///
/// Only hand it files that ParadoxStructure::check accepted: pxlib itself trusts the header.
/// pxlib's error handler is replaced by one that records the message, so nothing aborts.
class ParadoxDocument final
{
public:
    ParadoxDocument();
    ~ParadoxDocument();
    Q_DISABLE_COPY_MOVE(ParadoxDocument)

    /// Opens `path` and checks that pxlib sees the layout `structure` describes; throws
    /// ToolkitError (Locked, Damaged).
    /// Opens `path` for pxlib; `image` is the file's content as just read and checked, which
    /// pxlib then reads from memory where the platform allows it.
    void open(const QString &path, const ParadoxStructure &structure, const QByteArray &image);
    /// Reads every record of the open file in table order, as raw bytes; throws ToolkitError.
    QList<QByteArray> readRecords(const ParadoxStructure &structure);
    /// The value of `column` in the raw `record`; null for a blank field and for Blob fields.
    QVariant value(const ParadoxStructure::Column &column, const char *record) const;

private:
    static void onError(px_doc *doc, int level, const char *message, void *self);
    [[noreturn]] void fail(const QString &reason) const;

    px_doc *m_doc = nullptr;
    QString m_path;
    QString m_error;
};
