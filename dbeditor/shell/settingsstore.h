// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

/// The editor's settings: typed values (text, integer, flag) under one key, with sub-keys for the
/// caption schemes. On Windows the key is "SOFTWARE\Tarnel数据库编辑器" of HKEY_LOCAL_MACHINE;
/// elsewhere an INI file under the user's configuration folder. The environment variable
/// TARNEL_DBEDITOR_SETTINGS names an INI file to use instead (tests give each run its own).
///
/// A standard user cannot write HKEY_LOCAL_MACHINE. Windows virtualizes such writes only for
/// 32-bit programs without a manifest, into a hidden per-user copy; the store does not rely on
/// that: when a change of the machine-wide store is refused, every value it holds is copied to
/// the per-user store (the same key of HKEY_CURRENT_USER; where TARNEL_DBEDITOR_SETTINGS stands
/// in for the machine-wide store, only TARNEL_DBEDITOR_USER_SETTINGS gives one, an INI file)
/// and the change goes there. From then on, in this run and the next ones, the per-user store
/// is the store as long as it exists. When that cannot be written either, or there is none (the
/// INI file elsewhere is the user's own already), the values live in memory for the rest of the
/// run, so that the program keeps working. Either move is told once through Prompt.
///
/// Every access opens the store, reads or writes one value and closes it; nothing is cached
/// (except in memory when nothing can be written). A read never creates the key.
class SettingsStore
{
public:
    /// The store at its usual place (or where the environment points).
    SettingsStore();
    /// An INI file at `iniPath`, without a per-user store.
    explicit SettingsStore(const QString &iniPath);
    /// An INI file at `iniPath` in place of the machine-wide store, and one at `userIniPath` in
    /// place of the per-user store.
    SettingsStore(const QString &iniPath, const QString &userIniPath);

    /// Where the values live, for messages: the registry key or the INI file in use.
    QString location() const;
    /// True when the program key exists.
    bool exists() const;
    /// True when changes no longer reach any store and are kept for this run only.
    bool inMemoryOnly() const { return m_memory.has_value(); }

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
    /// Removes the program key as the registry's other view shows it on 64-bit Windows (the
    /// 32-bit view for a 64-bit program and the other way round; nothing elsewhere).
    void deleteWow64Twin();

private:
    /// One store's place: a registry key or an INI file.
    struct Place
    {
        bool registry = false;
        QString path;
    };
    /// One change: `value` set at `key` (as QSettings keys values), or without a value `key`
    /// removed with everything below it ("" removes everything).
    struct Edit
    {
        QString key;
        std::optional<QVariant> value;
    };

    const Place &placeInUse() const;
    static bool placeExists(const Place &place);
    QVariant read(const QString &key) const;
    void change(const QList<Edit> &edits);
    static bool changeOnDisk(const Place &place, const Place *carryFrom, const QList<Edit> &edits);
    static void changeInMemory(QMap<QString, QVariant> &values, const QList<Edit> &edits);
    void keepInMemory(const Place &source, const QList<Edit> &edits);

    Place m_machine;
    std::optional<Place> m_user;
    /// Every value, keyed as QSettings keys them, once nothing can be written.
    std::optional<QMap<QString, QVariant>> m_memory;
};
