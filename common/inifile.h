// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// An INI file in the system code page (GBK), read and written whole, the way the Windows profile
/// functions see one: section and key names without regard to case, other lines kept as they are.
class IniFile final
{
public:
    explicit IniFile(QString path);

    /// Reads the file; a missing or unreadable file reads as empty (false then).
    bool load();
    /// Writes the file whole (WholeFileWriter), creating the folder if needed. False, with the
    /// system's text in `error` when set, when it could not: the file is then as it was.
    bool save(QString *error = nullptr) const;
    /// The same, written at `path` instead of the file it was read from.
    bool saveAs(const QString &path, QString *error = nullptr) const;

    /// The value of `key` in `section` as written after the "=", or empty text.
    QString value(const QString &section, const QString &key) const;
    /// The value as the Windows profile functions return it: blanks around it trimmed and one
    /// pair of enclosing quotes (" or ') taken off. For files other programs write.
    QString profileValue(const QString &section, const QString &key) const;
    /// Sets `key` in `section`, adding either where missing. Line breaks become blanks.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Section
    {
        QString name;
        QStringList lines;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static qsizetype findKey(const Section &section, const QString &key);

    QString m_path;
    QStringList m_preamble;
    QList<Section> m_sections;
};
