// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// A field of a delimited text line: quoted (inner quotes doubled) when it holds a blank, a
/// quote, the separator, CR or LF, so that a reader splitting at the separator reads it back whole.
QString csvField(const QString &text, QChar separator = u',');
