// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/storage/storageform.h"

#include <optional>

class SettingsStore;

/// The storage form kept as the setting "数据库连接模式", which holds its number (1, 2, 3).
namespace ConnectionMode {

/// The stored form; nullopt when the stored number names none.
std::optional<StorageForm> read(const SettingsStore &store);
void write(SettingsStore &store, StorageForm form);

} // namespace ConnectionMode
