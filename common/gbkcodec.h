// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

/// Text at every byte boundary of the toolkit is GBK (code page 936).
namespace Gbk {

/// Decodes GBK bytes; a byte or pair that is not GBK becomes U+FFFD, nothing is dropped.
QString decode(QByteArrayView bytes);

/// Encodes text as GBK, or nothing when some character has no GBK form.
std::optional<QByteArray> encode(QStringView text);

/// Appends the GBK form of `text` to `out`. False, with `out` as it was, when some character has
/// no GBK form. For text written piece by piece into one buffer.
bool appendTo(QByteArray &out, QStringView text);

/// Encodes `text` as GBK into `out`, not null, with room for 2 * text.size() bytes (no GBK form
/// is longer). The end of the bytes written, or nullptr when some character has no GBK form. For
/// writers that keep their own buffer.
char *encodeInto(QStringView text, char *out);

/// The first character of `text` that has no GBK form, or -1 when all have one.
qsizetype firstUnencodable(QStringView text);

/// GBK bytes of `text`; a character without a GBK form becomes "?", as the system's conversion
/// for 8-bit programs does.
QByteArray encodeLossy(const QString &text);

} // namespace Gbk
