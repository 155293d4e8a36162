// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

/// The editor's settings: typed values (text, integer, flag) under one key, with sub-keys for the
/// caption schemes. On Windows the key is "SOFTWARE\Tarnel数据库编辑器" of HKEY_LOCAL_MACHINE;
/// elsewhere an INI file under the user's configuration folder. The environment variable
/// TARNEL_DBEDITOR_SETTINGS names an INI file to use instead (tests give each run its own).
///
/// Every access opens the store, reads or writes one value and closes it; nothing is cached.
/// A read never creates the key; a store that cannot be written skips writes silently.
class SettingsStore
{
public:
    /// The store at its usual place (or where the environment points).
    SettingsStore();
    /// An INI file at `iniPath`.
    explicit SettingsStore(const QString &iniPath);

    /// Where the values live, for messages: the registry key or the INI file.
    QString location() const;
    /// True when the program key exists.
    bool exists() const;

    /// Text of `name` in `subKey` ("" for the program key); empty when missing.
    QString readText(const QString &name, const QString &subKey = {}) const;
    /// Integer of `name`: 0 when the key is missing; throws ToolkitError "Failed to get data for
    /// '<name>'" when the key exists without the value (or with a value that is not a number).
    int readInteger(const QString &name) const;
    /// Flag of `name`, any non-zero number being true; missing as for `readInteger`.
    bool readFlag(const QString &name) const;

    void writeText(const QString &name, const QString &value, const QString &subKey = {});
    void writeInteger(const QString &name, int value);
    void writeFlag(const QString &name, bool value);
    /// Writes `text` as value `name` of `subKey`, or, when `numbered`, each line of it as the
    /// values "0", "1", ... (then `name` is not used).
    void writeLines(const QString &subKey, const QString &name, const QString &text, bool numbered);

    /// The names of the values of `subKey`.
    QStringList valueNames(const QString &subKey = {}) const;
    /// Removes `subKey` ("" for the program key) with all its values and sub-keys.
    void deleteKey(const QString &subKey = {});
    /// Removes the program key as programs of the other width see it on 64-bit Windows (the
    /// 32-bit view's for a 64-bit build and the other way round; nothing elsewhere).
    void deleteWow64Twin();

private:
    bool m_registry = false;
    QString m_path;
};
