// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/connectionmode.h"

#include "shell/settingnames.h"
#include "shell/settingsstore.h"

namespace ConnectionMode {

std::optional<StorageForm> read(const SettingsStore &store)
{
    // On nullopt, `DataModule::OpenDatabase` closes all tables and returns false.
    return StorageForms::fromModeNumber(store.readInteger(Setting::connectionMode));
}

void write(SettingsStore &store, StorageForm form)
{
    // `DataModule::setMode` calls this after a successful open, so a fallback form replaces the
    // stored one.
    store.writeInteger(Setting::connectionMode, StorageForms::modeNumber(form));
}

} // namespace ConnectionMode
