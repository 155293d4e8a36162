// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/systemopener.h"

#include <QDesktopServices>

namespace {
// Passes URLs to the desktop through one shared, replaceable opener. The holder creates a
// DesktopOpener on first use; install destroys the current opener, so references from instance
// should not be kept across it.
class DesktopOpener final : public SystemOpener
{
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

std::unique_ptr<SystemOpener> &installed()
{
    static std::unique_ptr<SystemOpener> opener = std::make_unique<DesktopOpener>();
    return opener;
}
} // namespace

SystemOpener &SystemOpener::instance()
{
    return *installed();
}

void SystemOpener::install(std::unique_ptr<SystemOpener> opener)
{
    installed() = opener ? std::move(opener) : std::make_unique<DesktopOpener>();
}
