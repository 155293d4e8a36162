// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "common/splitlist.h"

/// Small text helpers that many parts of the editor share.

/// Compares the program's version `a` with a stored version `b`: 1 when their part counts
/// differ, 2 when `b` is older, -1 when `b` is newer, 0 when equal.
int CompareVersions(const QString &a, const QString &b);

/// The colour value of a "RRGGBB" text: red + green * 256 + blue * 65536. Throws ToolkitError
/// when the text is not hexadecimal.
quint32 HexToColor(const QString &text);

/// The editor's version, "3.0.0.153" for this build. On Windows it is the file version of the
/// running program's own version resource, as the file's properties show it; without one (and
/// elsewhere) the version the program was built as.
QString ProgramVersion();
