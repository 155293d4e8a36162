// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/inifile.h"
#include "core/fileencoding.h"

#include <QString>
#include <QStringList>

#include <optional>

/// The input histories in "Quenlo.ini": per section the keys <section>1 to <section>8, newest
/// first, and the encoding option. Every call reads or writes the file at once, as a failure never
/// stops a run (a failed read gives empty values).
///
/// The file's usual place, the Windows folder, takes no writes from a standard user. When a
/// write is refused, the file with the change goes to the per-user file instead, which from then
/// on (this run and the next ones) holds the histories as long as it exists. When that cannot be
/// written either, or there is none, the histories live in memory for the rest of the run.
/// Either move is told once through Prompt.
class HistoryFile final
{
public:
    /// How many entries a history keeps.
    static constexpr int depth = 8;

    /// $SWAPWRIGHT_INI when set; else "Quenlo.ini" in the Windows directory on Windows and in
    /// the "Swapwright" folder of the user's configuration folder elsewhere.
    static QString defaultPath();
    /// "Quenlo.ini" in the program's folder of the user's configuration
    /// (QStandardPaths::AppConfigLocation): where the histories go when `defaultPath` refuses.
    static QString userPath();

    /// The six history sections in the order they are saved.
    static QStringList sections();

    /// The file at `defaultPath`, moving to `userPath` when it refuses; $SWAPWRIGHT_INI alone
    /// when that is set.
    HistoryFile();
    /// The file at `path` alone.
    explicit HistoryFile(QString path);
    /// The file at `path`, moving to `userPath` when it refuses (nowhere when they are the same).
    HistoryFile(QString path, QString userPath);

    /// The file the histories are read from: the per-user one once it exists, else the first.
    QString path() const;
    /// True when changes no longer reach any file and are kept for this run only.
    bool inMemoryOnly() const { return m_memory.has_value(); }

    /// Writes the program's "Quenlo" section (done at every start).
    void writeAbout();

    /// The non-empty values of keys 1 to 8 of `section`, in key order.
    QStringList load(const QString &section) const;

    /// Saves a box: nothing when `typed` is already one of `entries` (case-sensitive); else key 1
    /// becomes `typed` and keys 2 to 8 the first seven entries (empty where there are fewer).
    void save(const QString &section, const QString &typed, const QStringList &entries);

    /// The encoding rule of the replace and find panels: every file GBK when the file says
    /// "gbk" (key "Encoding" of section "Options"), else each file's own.
    EncodingRule encodingRule() const;
    /// Keeps the rule for the next start.
    void saveEncodingRule(EncodingRule rule);

    /// The maker's details of the about panel and the "Quenlo" section.
    static QString author();
    static QString website();
    static QString email();

private:
    IniFile read() const;
    void store(const IniFile &ini);

    QString m_path;
    QString m_userPath; ///< empty: no per-user file
    std::optional<IniFile> m_memory;
};
