// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settingsstore.h"

#include "common/toolkiterror.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr char programKeyName[] = "Tarnel数据库编辑器";
constexpr char environmentVariable[] = "TARNEL_DBEDITOR_SETTINGS";

QString groupOf(const QString &subKey)
{
    QString group = subKey;
    group.replace(u'\\', u'/');
    while (group.startsWith(u'/'))
        group.remove(0, 1);
    return group;
}

QString keyOf(const QString &subKey, const QString &name)
{
    const QString group = groupOf(subKey);
    return group.isEmpty() ? name : group + u'/' + name;
}

[[noreturn]] void missingValue(const QString &name)
{
    throw ToolkitError(QStringLiteral("Failed to get data for '%1'").arg(name),
                       ToolkitError::Kind::Missing);
}

} // namespace

SettingsStore::SettingsStore()
{
    const QString overridden = qEnvironmentVariable(environmentVariable);
    if (!overridden.isEmpty()) {
        m_path = overridden;
        return;
    }
#ifdef Q_OS_WIN
    m_registry = true;
    m_path = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\") + QString::fromUtf8(programKeyName);
#else
    m_path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tarnel/") + QString::fromUtf8(programKeyName) + QStringLiteral(".ini");
#endif
}

SettingsStore::SettingsStore(const QString &iniPath)
    : m_path(iniPath)
{
}

QString SettingsStore::location() const
{
    return QDir::toNativeSeparators(m_path);
}

namespace {
std::unique_ptr<QSettings> open(bool registry, const QString &path)
{
    return std::make_unique<QSettings>(path, registry ? QSettings::NativeFormat
                                                      : QSettings::IniFormat);
}
} // namespace

bool SettingsStore::exists() const
{
    if (m_registry) {
        QSettings parent(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"), QSettings::NativeFormat);
        return parent.childGroups().contains(QString::fromUtf8(programKeyName));
    }
    return QFileInfo(m_path).isFile() && !open(false, m_path)->allKeys().isEmpty();
}

QString SettingsStore::readText(const QString &name, const QString &subKey) const
{
    if (!exists())
        return {};
    return open(m_registry, m_path)->value(keyOf(subKey, name)).toString();
}

int SettingsStore::readInteger(const QString &name) const
{
    if (!exists())
        return 0;
    const QVariant value = open(m_registry, m_path)->value(name);
    if (!value.isValid())
        missingValue(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        missingValue(name);
    return number;
}

bool SettingsStore::readFlag(const QString &name) const
{
    return readInteger(name) != 0;
}

void SettingsStore::writeText(const QString &name, const QString &value, const QString &subKey)
{
    auto settings = open(m_registry, m_path);
    settings->setValue(keyOf(subKey, name), value);
    settings->sync(); // a store that cannot be written is skipped silently
}

void SettingsStore::writeInteger(const QString &name, int value)
{
    auto settings = open(m_registry, m_path);
    settings->setValue(name, value);
    settings->sync();
}

void SettingsStore::writeFlag(const QString &name, bool value)
{
    writeInteger(name, value ? 1 : 0);
}

void SettingsStore::writeLines(const QString &subKey, const QString &name, const QString &text,
                               bool numbered)
{
    auto settings = open(m_registry, m_path);
    if (!numbered) {
        settings->setValue(keyOf(subKey, name), text);
    } else {
        QString normalized = text;
        normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QStringList lines = normalized.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // A final line break does not make an empty last value.
            if (i == lines.size() - 1 && lines[i].isEmpty())
                break;
            settings->setValue(keyOf(subKey, QString::number(i)), lines[i]);
        }
    }
    settings->sync();
}

QStringList SettingsStore::valueNames(const QString &subKey) const
{
    if (!exists())
        return {};
    auto settings = open(m_registry, m_path);
    const QString group = groupOf(subKey);
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings->childKeys();
}

void SettingsStore::deleteKey(const QString &subKey)
{
    auto settings = open(m_registry, m_path);
    const QString group = groupOf(subKey);
    if (group.isEmpty())
        settings->clear();
    else
        settings->remove(group);
    settings->sync();
}

void SettingsStore::deleteWow64Twin()
{
#ifdef Q_OS_WIN
    if (!m_registry)
        return;
    // The key as programs of the other width see it on 64-bit Windows: the 32-bit view
    // (Wow6432Node) from a 64-bit build, the 64-bit one from the 32-bit build.
    const auto otherView
        = sizeof(void *) == 8 ? QSettings::Registry32Format : QSettings::Registry64Format;
    QSettings twin(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"), otherView);
    twin.remove(QString::fromUtf8(programKeyName));
    twin.sync();
#endif
}
