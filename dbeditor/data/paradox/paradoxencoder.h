// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/paradox/paradoxstructure.h"

#include <QByteArray>
#include <QVariant>

/// Writes field values in Paradox's record encoding: big-endian numbers with the sign bit
/// flipped, Alpha as GBK padded with zeros, and a blank as all-zero bytes.
namespace ParadoxEncoder {

/// Writes `value` into the `column.width` bytes at `dest`; null writes a blank. Alpha text is cut
/// to the field width without splitting a two-byte character. Throws ToolkitError
/// (InvalidValue) for a value the field cannot hold, naming the field.
void encode(const ParadoxStructure::Column &column, const QVariant &value, char *dest);

/// True when `a` and `b` are the same value of `column` (so its stored bytes may stay as they are).
bool sameValue(const ParadoxStructure::Column &column, const QVariant &a, const QVariant &b);

/// The longest start of the GBK bytes `text` that fits in `width` bytes without splitting a
/// two-byte character.
QByteArray cutToWidth(const QByteArray &text, int width);

} // namespace ParadoxEncoder
