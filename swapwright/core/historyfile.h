// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/fileencoding.h"

#include <QString>
#include <QStringList>

/// The input histories in "Quenlo.ini": per section the keys <section>1 to <section>8, newest
/// first; and the encoding option. Every call reads or writes the file at once; failures are ignored (a failed read gives
/// empty values), as they never stop a run.
class HistoryFile final
{
public:
    /// How many entries a history keeps.
    static constexpr int depth = 8;

    /// $SWAPWRIGHT_INI when set; else "Quenlo.ini" in the Windows directory on Windows and in
    /// the "Swapwright" folder of the user's configuration folder elsewhere.
    static QString defaultPath();

    /// The six history sections in the order they are saved.
    static QStringList sections();

    explicit HistoryFile(QString path = defaultPath());

    /// The file this store uses.
    const QString &path() const { return m_path; }

    /// Writes the program's "Quenlo" section (done at every start).
    void writeAbout() const;

    /// The non-empty values of keys 1 to 8 of `section`, in key order.
    QStringList load(const QString &section) const;

    /// Saves a box: nothing when `typed` is already one of `entries` (case-sensitive); else key 1
    /// becomes `typed` and keys 2 to 8 the first seven entries (empty where there are fewer).
    void save(const QString &section, const QString &typed, const QStringList &entries) const;

    /// The encoding rule of the replace and find panels: every file GBK when the file says
    /// "gbk" (key "Encoding" of section "Options"), else each file's own.
    EncodingRule encodingRule() const;
    /// Keeps the rule for the next start.
    void saveEncodingRule(EncodingRule rule) const;

    /// The maker's details of the about panel and the "Quenlo" section.
    static QString author();
    static QString website();
    static QString email();

private:
    QString m_path;
};
