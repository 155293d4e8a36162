// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/gbkcodec.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// The GBK bytes of a test's text; a text with no GBK form is a fault of the test itself.
inline QByteArray gbk(const QString &text)
{
    const std::optional<QByteArray> bytes = Gbk::encode(text);
    if (!bytes)
        qFatal("a test text has no GBK form: %s", qPrintable(text));
    return *bytes;
}
