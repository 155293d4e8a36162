// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The built-in GBK text resources compiled into the editor: "MAGIC", "MONSTER", "STDITEMS",
/// "STDITEMSI" (caption rows) and "STDMODE" (the item class catalogue). Names compare without
/// regard to case; a missing resource throws ToolkitError.
QString LoadTextResource(const QString &name);
