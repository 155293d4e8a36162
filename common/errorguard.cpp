// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/errorguard.h"

namespace ErrorGuard {

namespace {
// Holds the one handler in a function-local static, built on first use; setHandler replaces it,
// and report calls it only when set.
Handler &installed()
{
    static Handler handler;
    return handler;
}
} // namespace

void setHandler(Handler handler)
{
    installed() = std::move(handler);
}

void report(const QString &message, ToolkitError::Kind kind)
{
    if (installed())
        installed()(message, kind);
}

} // namespace ErrorGuard
