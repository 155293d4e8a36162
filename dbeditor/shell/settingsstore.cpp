// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settingsstore.h"

#include "common/prompt.h"
#include "common/toolkiterror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

constexpr char programKeyName[] = "Tarnel数据库编辑器";
constexpr char environmentVariable[] = "TARNEL_DBEDITOR_SETTINGS";
constexpr char userEnvironmentVariable[] = "TARNEL_DBEDITOR_USER_SETTINGS";

QString tr(const char *text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

// Turns a registry-style sub-key into a QSettings group: "\内置中文" becomes "内置中文", "\a\b" becomes
// "a/b". Text and "\" alone both give the program key when nothing remains.
QString groupOf(const QString &subKey)
{
    QString group = subKey;
    group.replace(u'\\', u'/');
    while (group.startsWith(u'/'))
        group.remove(0, 1);
    return group;
}

// Sub-key "\a" and name "0" give "a/0"; with no group the name stands alone, without a slash in
// front.
QString keyOf(const QString &subKey, const QString &name)
{
    const QString group = groupOf(subKey);
    return group.isEmpty() ? name : group + u'/' + name;
}

[[noreturn]] void missingValue(const QString &name)
{
    throw ToolkitError(
        QStringLiteral("Failed to get data for '%1'").arg(name), ToolkitError::Kind::Missing);
}

std::unique_ptr<QSettings> open(bool registry, const QString &path)
{
    return std::make_unique<QSettings>(
        path, registry ? QSettings::NativeFormat : QSettings::IniFormat);
}

#ifdef Q_OS_WIN
/// The program key below the registry root `root`.
QString programKey(const char *root)
{
    return QLatin1String(root) + QStringLiteral("\\SOFTWARE\\") + QString::fromUtf8(programKeyName);
}
#endif

void tell(const QString &text)
{
    Prompt::instance().message(nullptr, tr("提示"), text, Prompt::Icon::Warning);
}

} // namespace

SettingsStore::SettingsStore()
{
    const QString overridden = qEnvironmentVariable(environmentVariable);
    const QString userOverridden = qEnvironmentVariable(userEnvironmentVariable);
    if (!overridden.isEmpty()) {
        m_machine = {false, overridden};
    } else {
#ifdef Q_OS_WIN
        m_machine = {true, programKey("HKEY_LOCAL_MACHINE")};
#else
        m_machine = {false,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                + QStringLiteral("/Tarnel/") + QString::fromUtf8(programKeyName)
                + QStringLiteral(".ini")};
#endif
    }
    if (!userOverridden.isEmpty())
        m_user = Place {false, userOverridden};
#ifdef Q_OS_WIN
    else if (overridden.isEmpty())
        m_user = Place {true, programKey("HKEY_CURRENT_USER")};
#endif
}

SettingsStore::SettingsStore(const QString &iniPath)
    : m_machine {false, iniPath}
{
}

SettingsStore::SettingsStore(const QString &iniPath, const QString &userIniPath)
    : m_machine {false, iniPath}
    , m_user(Place {false, userIniPath})
{
}

bool SettingsStore::placeExists(const Place &place)
{
    if (place.registry) {
        const qsizetype split = place.path.lastIndexOf(u'\\');
        QSettings parent(place.path.left(split), QSettings::NativeFormat);
        return parent.childGroups().contains(place.path.mid(split + 1));
    }
    return QFileInfo(place.path).isFile() && !open(false, place.path)->allKeys().isEmpty();
}

const SettingsStore::Place &SettingsStore::placeInUse() const
{
    return m_user && placeExists(*m_user) ? *m_user : m_machine;
}

QString SettingsStore::location() const
{
    return QDir::toNativeSeparators(placeInUse().path);
}

bool SettingsStore::exists() const
{
    if (m_memory)
        return !m_memory->isEmpty();
    return placeExists(placeInUse());
}

QVariant SettingsStore::read(const QString &key) const
{
    if (m_memory)
        return m_memory->value(key);
    const Place &place = placeInUse();
    return open(place.registry, place.path)->value(key);
}

QString SettingsStore::readText(const QString &name, const QString &subKey) const
{
    if (!exists())
        return {};
    return read(keyOf(subKey, name)).toString();
}

int SettingsStore::readInteger(const QString &name) const
{
    if (!exists())
        return 0;
    const QVariant value = read(name);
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
    change({{keyOf(subKey, name), value}});
}

void SettingsStore::writeInteger(const QString &name, int value)
{
    change({{name, value}});
}

void SettingsStore::writeFlag(const QString &name, bool value)
{
    // Stored as a number because `readFlag` goes through `readInteger`; a bool would come back
    // from an INI file as "true" and fail to parse.
    writeInteger(name, value ? 1 : 0);
}

void SettingsStore::writeLines(
    const QString &subKey, const QString &name, const QString &text, bool numbered)
{
    if (!numbered) {
        change({{keyOf(subKey, name), text}});
        return;
    }
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalized.split(u'\n');
    QList<Edit> edits;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A final line break does not make an empty last value.
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break;
        edits.append({keyOf(subKey, QString::number(i)), lines[i]});
    }
    change(edits);
}

QStringList SettingsStore::valueNames(const QString &subKey) const
{
    if (!exists())
        return {};
    const QString group = groupOf(subKey);
    if (m_memory) {
        const QString prefix = group.isEmpty() ? QString() : group + u'/';
        QStringList names;
        for (auto it = m_memory->cbegin(); it != m_memory->cend(); ++it) {
            if (it.key().startsWith(prefix)
                && !QStringView(it.key()).mid(prefix.size()).contains(u'/'))
                names.append(it.key().mid(prefix.size()));
        }
        return names;
    }
    const Place &place = placeInUse();
    auto settings = open(place.registry, place.path);
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings->childKeys();
}

void SettingsStore::deleteKey(const QString &subKey)
{
    change({{groupOf(subKey), std::nullopt}});
}

void SettingsStore::change(const QList<Edit> &edits)
{
    if (m_memory) {
        changeInMemory(*m_memory, edits);
        return;
    }
    const Place &inUse = placeInUse();
    if (changeOnDisk(inUse, nullptr, edits))
        return;
    if (&inUse == &m_machine && m_user) {
        if (changeOnDisk(*m_user, &m_machine, edits)) {
            tell(tr("设置不能写入 %1，已改为保存到当前用户的 %2，原有的设置已一并复制过去。")
                     .arg(QDir::toNativeSeparators(m_machine.path),
                         QDir::toNativeSeparators(m_user->path)));
            return;
        }
        keepInMemory(inUse, edits);
        tell(tr("设置不能写入 %1，也不能写入 %2，本次运行中的设置在程序关闭后不会保留。")
                 .arg(QDir::toNativeSeparators(m_machine.path),
                     QDir::toNativeSeparators(m_user->path)));
        return;
    }
    keepInMemory(inUse, edits);
    tell(tr("设置不能写入 %1，本次运行中的设置在程序关闭后不会保留。")
             .arg(QDir::toNativeSeparators(inUse.path)));
}

bool SettingsStore::changeOnDisk(
    const Place &place, const Place *carryFrom, const QList<Edit> &edits)
{
    auto settings = open(place.registry, place.path);
    if (carryFrom && placeExists(*carryFrom)) {
        const auto source = open(carryFrom->registry, carryFrom->path);
        for (const QString &key : source->allKeys())
            settings->setValue(key, source->value(key));
    }
    for (const Edit &edit : edits) {
        if (edit.value)
            settings->setValue(edit.key, *edit.value);
        else if (edit.key.isEmpty())
            settings->clear();
        else
            settings->remove(edit.key);
    }
    settings->sync();
    // A registry key opened without write access refuses every change; an INI file that cannot
    // be replaced fails at the sync. A format error of the file read does not stop the write.
    return settings->status() != QSettings::AccessError && settings->isWritable();
}

void SettingsStore::changeInMemory(QMap<QString, QVariant> &values, const QList<Edit> &edits)
{
    for (const Edit &edit : edits) {
        if (edit.value) {
            values.insert(edit.key, *edit.value);
        } else if (edit.key.isEmpty()) {
            values.clear();
        } else {
            const QString below = edit.key + u'/';
            values.removeIf([&](const auto &value) {
                return value.key() == edit.key || value.key().startsWith(below);
            });
        }
    }
}

void SettingsStore::keepInMemory(const Place &source, const QList<Edit> &edits)
{
    QMap<QString, QVariant> values;
    if (placeExists(source)) {
        const auto settings = open(source.registry, source.path);
        for (const QString &key : settings->allKeys())
            values.insert(key, settings->value(key));
    }
    changeInMemory(values, edits);
    m_memory = std::move(values);
}

void SettingsStore::deleteWow64Twin()
{
#ifdef Q_OS_WIN
    if (!m_machine.registry || m_memory)
        return;
    // Each view of HKEY_LOCAL_MACHINE\SOFTWARE may hold a key of its own by this name.
    QSettings twin(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"),
        sizeof(void *) == 8 ? QSettings::Registry32Format : QSettings::Registry64Format);
    twin.remove(QString::fromUtf8(programKeyName));
    twin.sync();
#endif
}
