// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/historyfile.h"

#include "common/inifile.h"

#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

const QString aboutSection = QStringLiteral("Quenlo");
const QString optionsSection = QStringLiteral("Options");
const QString encodingKey = QStringLiteral("Encoding");

QString keyOf(const QString &section, int number)
{
    return section + QString::number(number);
}

} // namespace

QString HistoryFile::defaultPath()
{
    const QString overridden = qEnvironmentVariable("SWAPWRIGHT_INI");
    if (!overridden.isEmpty())
        return overridden;
#ifdef Q_OS_WIN
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length > 0 && length <= MAX_PATH)
        return QString::fromWCharArray(folder, int(length)) + QLatin1String("\\Quenlo.ini");
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/Swapwright/Quenlo.ini");
}

QStringList HistoryFile::sections()
{
    return {QStringLiteral("ReplacePath"), QStringLiteral("FindContent"),
        QStringLiteral("ReplaceContent"), QStringLiteral("RestorePath"), QStringLiteral("FindPath"),
        QStringLiteral("FindFindContent")};
}

HistoryFile::HistoryFile(QString path)
    : m_path(std::move(path))
{
}

QString HistoryFile::author()
{
    return QStringLiteral("Tarnel toolkit");
}

QString HistoryFile::website()
{
    return QStringLiteral("https://example.org/tarnel/swapwright");
}

QString HistoryFile::email()
{
    return QStringLiteral("swapwright@example.org");
}

void HistoryFile::writeAbout() const
{
    IniFile ini(m_path);
    ini.load();
    ini.setValue(aboutSection, QStringLiteral("Software"), QStringLiteral("Swapwright"));
    ini.setValue(aboutSection, QStringLiteral("Version"), QStringLiteral("v2.5 ( 20050706 )"));
    ini.setValue(aboutSection, QStringLiteral("Author"), author());
    ini.setValue(aboutSection, QStringLiteral("Website"), website());
    ini.setValue(aboutSection, QStringLiteral("E-Mail"), email());
    ini.save();
}

QStringList HistoryFile::load(const QString &section) const
{
    IniFile ini(m_path);
    ini.load();
    QStringList out;
    for (int n = 1; n <= depth; ++n) {
        const QString value = ini.value(section, keyOf(section, n));
        if (!value.isEmpty())
            out << value;
    }
    return out;
}

void HistoryFile::save(
    const QString &section, const QString &typed, const QStringList &entries) const
{
    // An entry is never moved forward again, so a list stays newest-first by first use.
    if (entries.contains(typed))
        return;
    IniFile ini(m_path);
    ini.load();
    ini.setValue(section, keyOf(section, 1), typed);
    for (int n = 2; n <= depth; ++n)
        ini.setValue(section, keyOf(section, n), entries.value(n - 2));
    ini.save();
}

EncodingRule HistoryFile::encodingRule() const
{
    IniFile ini(m_path);
    ini.load();
    return Encoding::ruleOfWord(ini.profileValue(optionsSection, encodingKey))
        .value_or(EncodingRule::Detect);
}

void HistoryFile::saveEncodingRule(EncodingRule rule) const
{
    IniFile ini(m_path);
    ini.load();
    if (ini.profileValue(optionsSection, encodingKey) == Encoding::ruleWord(rule))
        return;
    ini.setValue(optionsSection, encodingKey, Encoding::ruleWord(rule));
    ini.save();
}
