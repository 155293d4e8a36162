// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/historyfile.h"

#include "common/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

const QString aboutSection = QStringLiteral("Quenlo");
const QString optionsSection = QStringLiteral("Options");
const QString encodingKey = QStringLiteral("Encoding");

// The key repeats the section's name before its number: section "FindPath" and number 3 give
// "FindPath3".
QString keyOf(const QString &section, int number)
{
    return section + QString::number(number);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryFile", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Compares the absolute, cleaned paths as text, with the platform's rule for case. Nothing on disk
// is resolved, so two names that reach one file through a link count as different.
bool sameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), fileNameCase)
        == 0;
}

void tell(const QString &text)
{
    Prompt::instance().message(nullptr, QStringLiteral("Swapwright"), text, Prompt::Icon::Warning);
}

} // namespace

QString HistoryFile::defaultPath()
{
    const QString overridden = qEnvironmentVariable("SWAPWRIGHT_INI");
    // An empty variable counts as unset here, just as in the default constructor's test, so both
    // agree on whether the override is in force.
    if (!overridden.isEmpty())
        return overridden;
#ifdef Q_OS_WIN
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    // The call returns 0 on failure and the size it needs when the buffer is too short, so both
    // bounds are tested; either case falls through to the configuration folder below.
    if (length > 0 && length <= MAX_PATH)
        return QString::fromWCharArray(folder, int(length)) + QLatin1String("\\Quenlo.ini");
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/Swapwright/Quenlo.ini");
}

QString HistoryFile::userPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QLatin1String("/Quenlo.ini");
}

QStringList HistoryFile::sections()
{
    return {QStringLiteral("ReplacePath"), QStringLiteral("FindContent"),
        QStringLiteral("ReplaceContent"), QStringLiteral("RestorePath"), QStringLiteral("FindPath"),
        QStringLiteral("FindFindContent")};
}

// With the override set the per-user path stays empty, so a refused write goes straight to memory
// and never touches the user's own file.
HistoryFile::HistoryFile()
    : HistoryFile(
        defaultPath(), qEnvironmentVariableIsEmpty("SWAPWRIGHT_INI") ? userPath() : QString())
{
}

HistoryFile::HistoryFile(QString path)
    : m_path(std::move(path))
{
}

HistoryFile::HistoryFile(QString path, QString userPath)
    : m_path(std::move(path))
    , m_userPath(std::move(userPath))
{
    // With one file under both names, a refused write would only be tried again on the same file;
    // clearing the second name makes `store` go on to memory.
    if (!m_userPath.isEmpty() && sameFile(m_path, m_userPath))
        m_userPath.clear();
}

QString HistoryFile::path() const
{
    // Asked of the disk at each call: once `store` has created the per-user file, later reads and
    // writes follow it without a flag, also in the next run.
    return !m_userPath.isEmpty() && QFileInfo(m_userPath).isFile() ? m_userPath : m_path;
}

IniFile HistoryFile::read() const
{
    // The copy in memory comes first, as the files lack the changes it holds.
    if (m_memory)
        return *m_memory;
    IniFile ini(path());
    ini.load();
    return ini;
}

void HistoryFile::store(const IniFile &ini)
{
    // Nothing resets `m_memory`, so after the first failure no file is tried again and the user is
    // not told a second time.
    if (m_memory) {
        m_memory = ini;
        return;
    }
    // What was read from the file in use goes whole to the next place, so nothing is lost.
    const QString inUse = path();
    QString error;
    if (ini.saveAs(inUse, &error))
        return;
    // When the file in use is already the per-user one, there is no further place to try and the
    // change stays in memory.
    if (!m_userPath.isEmpty() && inUse != m_userPath) {
        QString userError;
        if (ini.saveAs(m_userPath, &userError)) {
            // One `arg` call with all the texts fills the places in a single pass, so a "%1"
            // inside a path or an error text is not taken for a place.
            tell(tr("历史记录文件 %1 不能写入（%2），已改为保存到 %3。")
                     .arg(native(inUse), error, native(m_userPath)));
            return;
        }
        m_memory = ini;
        tell(tr("历史记录文件 %1 不能写入（%2），也不能写入 %3（%4），"
                "本次运行中的历史记录在程序关闭后不会保留。")
                 .arg(native(inUse), error, native(m_userPath), userError));
        return;
    }
    m_memory = ini;
    tell(tr("历史记录文件 %1 不能写入（%2），本次运行中的历史记录在程序关闭后不会保留。")
             .arg(native(inUse), error));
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

// Stores without comparing first, so a place that refuses writes is found out here, before any
// history is saved.
void HistoryFile::writeAbout()
{
    IniFile ini = read();
    ini.setValue(aboutSection, QStringLiteral("Software"), QStringLiteral("Swapwright"));
    ini.setValue(aboutSection, QStringLiteral("Version"), QStringLiteral("v2.5 ( 20050706 )"));
    ini.setValue(aboutSection, QStringLiteral("Author"), author());
    ini.setValue(aboutSection, QStringLiteral("Website"), website());
    ini.setValue(aboutSection, QStringLiteral("E-Mail"), email());
    store(ini);
}

QStringList HistoryFile::load(const QString &section) const
{
    const IniFile ini = read();
    QStringList out;
    // Gaps are closed: with only keys 1 and 3 filled, the result has two entries, the second from
    // key 3.
    for (int n = 1; n <= depth; ++n) {
        const QString value = ini.value(section, keyOf(section, n));
        if (!value.isEmpty())
            out << value;
    }
    return out;
}

void HistoryFile::save(const QString &section, const QString &typed, const QStringList &entries)
{
    // An entry is never moved forward again, so a list stays newest-first by first use.
    if (entries.contains(typed))
        return;
    IniFile ini = read();
    ini.setValue(section, keyOf(section, 1), typed);
    // Key 8 takes index 6, so an eighth entry drops out. `value` gives an empty text past the end
    // of the list, which clears keys left from a longer one.
    for (int n = 2; n <= depth; ++n)
        ini.setValue(section, keyOf(section, n), entries.value(n - 2));
    store(ini);
}

EncodingRule HistoryFile::encodingRule() const
{
    return Encoding::ruleOfWord(read().profileValue(optionsSection, encodingKey))
        .value_or(EncodingRule::Detect);
}

void HistoryFile::saveEncodingRule(EncodingRule rule)
{
    IniFile ini = read();
    // An unchanged rule causes no write, and so no message about a refused one either.
    if (ini.profileValue(optionsSection, encodingKey) == Encoding::ruleWord(rule))
        return;
    ini.setValue(optionsSection, encodingKey, Encoding::ruleWord(rule));
    store(ini);
}
