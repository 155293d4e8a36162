// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/inifile.h"

#include "common/gbkcodec.h"
#include "common/wholefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An empty result means "not a header", so load() keeps "[]" or "[ ]" as an ordinary line. "[ Main
// ]" gives "Main".
QString sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

bool IniFile::load()
{
    // Cleared before the file is opened, so a failed load leaves the object empty instead of
    // holding the earlier content.
    m_preamble.clear();
    m_sections.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = Gbk::decode(file.readAll());
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Text ending in a line break splits into one extra empty item. Keeping it would add a
        // blank line to the file on each load and save.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString name = sectionName(line);
        if (!name.isEmpty())
            m_sections.append({name, {}});
        else if (m_sections.isEmpty())
            m_preamble.append(line);
        else
            m_sections.last().lines.append(line);
    }
    return true;
}

bool IniFile::save(QString *error) const
{
    return saveAs(m_path, error);
}

// Lines go out in the order held, each ended by CR LF whatever the source used. Headers are
// rebuilt from the trimmed name, and a character without a GBK form is written as "?".
bool IniFile::saveAs(const QString &path, QString *error) const
{
    QString text;
    for (const QString &line : m_preamble)
        text += line + QLatin1String("\r\n");
    for (const Section &section : m_sections) {
        text += u'[' + section.name + QLatin1String("]\r\n");
        for (const QString &line : section.lines)
            text += line + QLatin1String("\r\n");
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WholeFileWriter::write(path, Gbk::encodeLossy(text), error);
}

QString IniFile::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return {};
    const qsizetype at = findKey(*found, key);
    if (at < 0)
        return {};
    const QString &line = found->lines[at];
    // Splits at the first equals sign and trims nothing: "a=b=c" gives "b=c", and "a= b" keeps its
    // blank.
    return line.mid(line.indexOf(u'=') + 1);
}

QString IniFile::profileValue(const QString &section, const QString &key) const
{
    QString text = value(section, key).trimmed();
    // The size check keeps a lone quote from counting as both ends. Only one matching pair is
    // removed.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'')
        && text.back() == text.front())
        text = text.mid(1, text.size() - 2);
    return text;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // A line break inside the value would be read back as a separate line, or even as a section
    // header.
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    const QString line = key + u'=' + clean;
    Section *found = findSection(section);
    if (!found) {
        // Sections are kept apart by a blank line, as the profile functions write them.
        if (!m_sections.isEmpty() && !m_sections.last().lines.isEmpty()
            && !m_sections.last().lines.last().isEmpty())
            m_sections.last().lines.append(QString());
        m_sections.append({section, {}});
        // Taken after the append, which may move the sections in memory.
        found = &m_sections.last();
    }
    const qsizetype at = findKey(*found, key);
    if (at >= 0) {
        found->lines[at] = line;
        return;
    }
    // Steps back over trailing blank lines so the gap before the next section stays: with "a=1"
    // and "" held, insertAt goes from 2 to 1.
    qsizetype insertAt = found->lines.size();
    while (insertAt > 0 && found->lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    found->lines.insert(insertAt, line);
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

// The first match wins, ignoring case and blanks around the key. Lines with no equals sign, or
// starting with one, are skipped; ";a=1" has the key ";a", so it does not match "a".
qsizetype IniFile::findKey(const Section &section, const QString &key)
{
    for (qsizetype i = 0; i < section.lines.size(); ++i) {
        const QString &line = section.lines[i];
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
