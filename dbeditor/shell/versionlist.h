// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SettingsStore;

/// The server version list of the quick switch: server directories, each with the game name
/// from its "Config.ini", stored in the settings "版本快速选择路径" and "版本快速选择版本名称" as
/// comma-terminated values in row order. Paths are unique in the list.
class VersionList final
{
public:
    struct Entry
    {
        QString path;
        QString name;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    enum class AddResult { Added, Missing, Duplicate };

    /// The stored list. A names text with fewer values than the paths gives the paths without
    /// a name an empty one.
    static VersionList load(const SettingsStore &store);
    /// `ADDXZ`: stores the whole list in the two settings.
    void ADDXZ(SettingsStore &store) const;

    const QList<Entry> &entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    /// The index of the entry for the folder `path`, or -1.
    qsizetype indexOf(const QString &path) const;
    /// Appends the folder `path` with the game name of its "Config.ini". Refused when no such
    /// folder exists or the list holds it already.
    AddResult add(const QString &path);
    /// Moves entry `index` to the top (the quick switch) and returns it.
    Entry pick(qsizetype index);
    void remove(qsizetype index);

    /// True when `a` and `b` name the same folder by the platform's rule: without regard to case
    /// on Windows, exactly elsewhere; "\" and "/" alike and a final separator ignored.
    static bool samePath(const QString &a, const QString &b);
    /// The values of a stored text. A value written in quotes (inner quotes doubled) is read
    /// whole; the rest as the editor always split them: at each ",", blanks after it dropped.
    static QStringList parseStored(const QString &text);
    /// The stored text of `values`: each followed by ",", in quotes when it holds a comma or a
    /// quote or would lose blanks at its ends.
    static QString storedForm(const QStringList &values);

private:
    QList<Entry> m_entries;
};
