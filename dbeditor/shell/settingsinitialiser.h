// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class SettingsStore;

/// Writes every setting's initial value, `version` as "Version" and `backupBeforeImport` as
/// "导入时备份", and the built-in caption scheme from the resources into its sub-key.
void InitialiseSettings(SettingsStore &store, const QString &version, bool backupBeforeImport);
