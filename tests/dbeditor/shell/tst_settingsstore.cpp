// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/toolkiterror.h"
#include "promptrecorder.h"
#include "refusedpaths.h"
#include "shell/settingnames.h"
#include "shell/settingsinitialiser.h"
#include "shell/settingsstore.h"
#include "shell/textresources.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

class TestSettingsStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void missingKeyReadsEmpty();
    void missingValueInExistingKey();
    void valuesRoundTrip();
    void linesAndSubKeys();
    void deleteKey();
    void unwritableStoreKeepsTheRunGoing();
    void refusedWrites_data();
    void refusedWrites();
    void initialise();
    void resources_data();
    void resources();
    void machineRegistry();

private:
    QTemporaryDir m_dir;
    QString iniPath(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
};

void TestSettingsStore::missingKeyReadsEmpty()
{
    SettingsStore store(iniPath("none.ini"));
    // Without the key each kind of read falls back quietly: empty text, 0 and false.
    QVERIFY(!store.exists());
    QCOMPARE(store.readText(Setting::version), QString());
    QCOMPARE(store.readInteger(Setting::connectionMode), 0);
    QCOMPARE(store.readFlag(Setting::autoBackup), false);
    QVERIFY(!QFile::exists(iniPath("none.ini"))); // a read never creates the key
}

void TestSettingsStore::missingValueInExistingKey()
{
    SettingsStore store(iniPath("partial.ini"));
    // Writing one value creates the key, and from then on a missing integer or flag is an error.
    // Missing text still reads as empty.
    store.writeText(Setting::version, QStringLiteral("3.0.0.153"));
    QCOMPARE(store.readText(Setting::serverDirectory), QString());
    // Caught by hand and not with the macro, because the message must name the missing value.
    try {
        store.readInteger(Setting::connectionMode);
        QFAIL("a missing integer was read");
    } catch (const ToolkitError &error) {
        QCOMPARE(error.message(), QStringLiteral("Failed to get data for '数据库连接模式'"));
    }
    QVERIFY_THROWS_EXCEPTION(ToolkitError, store.readFlag(Setting::autoBackup));
}

void TestSettingsStore::valuesRoundTrip()
{
    SettingsStore store(iniPath("values.ini"));
    store.writeText(Setting::serverDirectory, QStringLiteral("D:\\MirServer"));
    store.writeInteger(Setting::backupPeriod, -600);
    store.writeFlag(Setting::downKeyAppends, true);
    store.writeInteger(Setting::promptMode, 7);
    // A second store on the same path, so the values cannot come from anything the first object
    // remembers.
    SettingsStore again(iniPath("values.ini"));
    QCOMPARE(again.readText(Setting::serverDirectory), QStringLiteral("D:\\MirServer"));
    QCOMPARE(again.readInteger(Setting::backupPeriod), -600);
    QCOMPARE(again.readFlag(Setting::downKeyAppends), true);
    QCOMPARE(again.readFlag(Setting::promptMode), true); // any non-zero number is true
}

void TestSettingsStore::linesAndSubKeys()
{
    SettingsStore store(iniPath("lines.ini"));
    store.writeLines(
        QStringLiteral("方案"), QStringLiteral("物品"), QStringLiteral("a,b,\r\n"), false);
    store.writeLines(QStringLiteral("方案"), QString(), QStringLiteral("x\r\ny\r\nz"), true);
    QCOMPARE(
        store.readText(QStringLiteral("物品"), QStringLiteral("方案")), QStringLiteral("a,b,\r\n"));
    QCOMPARE(store.readText(QStringLiteral("1"), QStringLiteral("\\方案")), QStringLiteral("y"));
    QStringList names = store.valueNames(QStringLiteral("方案"));
    names.sort();
    QCOMPARE(names,
        (QStringList {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("物品")}));
}

void TestSettingsStore::deleteKey()
{
    SettingsStore store(iniPath("delete.ini"));
    store.writeText(Setting::version, QStringLiteral("1"));
    store.writeText(QStringLiteral("0"), QStringLiteral("row"), QStringLiteral("方案"));
    // Removes just the sub-key; the version beside it must survive. Without an argument, as below,
    // the call removes the whole key.
    store.deleteKey(QStringLiteral("方案"));
    QVERIFY(store.valueNames(QStringLiteral("方案")).isEmpty());
    QCOMPARE(store.readText(Setting::version), QStringLiteral("1"));
    store.deleteKey();
    QVERIFY(!store.exists());
}

void TestSettingsStore::unwritableStoreKeepsTheRunGoing()
{
    // A folder where the file should be: nothing can be written, and nothing throws; the values
    // hold for this store until the run ends.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("blocked.ini")));
    auto recorder = std::make_unique<PromptRecorder>();
    PromptRecorder *prompt = recorder.get();
    Prompt::install(std::move(recorder));
    const auto restore = qScopeGuard([] { Prompt::install(nullptr); });
    SettingsStore store(iniPath("blocked.ini"));
    store.writeText(Setting::version, QStringLiteral("3.0.0.153"));
    store.writeInteger(Setting::connectionMode, 2);
    QVERIFY(store.inMemoryOnly());
    QCOMPARE(store.readText(Setting::version), QStringLiteral("3.0.0.153"));
    QCOMPARE(store.readInteger(Setting::connectionMode), 2);
    QCOMPARE(prompt->texts().size(), 1);
    QVERIFY2(prompt->texts()[0].contains(QDir::toNativeSeparators(iniPath("blocked.ini"))),
        qPrintable(prompt->texts()[0]));
    QVERIFY(!SettingsStore(iniPath("blocked.ini")).exists());
}

void TestSettingsStore::refusedWrites_data()
{
    QTest::addColumn<QString>("machine"); // "writable", "refused", "refused with values"
    QTest::addColumn<QString>("user"); // "none", "writable", "refused"
    QTest::addColumn<QString>("told"); // what the one message says; empty: no message
    QTest::addColumn<bool>("kept"); // a new store reads the values
    QTest::newRow("writable") << "writable"
                              << "none"
                              << "" << true;
    QTest::newRow("writable, user store unused") << "writable"
                                                 << "writable"
                                                 << "" << true;
    QTest::newRow("refused, no user store") << "refused"
                                            << "none"
                                            << "不会保留" << false;
    QTest::newRow("refused, user store") << "refused"
                                         << "writable"
                                         << "当前用户" << true;
    QTest::newRow("refused, user store refused") << "refused"
                                                 << "refused"
                                                 << "也不能写入" << false;
#ifndef Q_OS_WIN
    QTest::newRow("refused with values, user store") << "refused with values"
                                                     << "writable"
                                                     << "当前用户" << true;
    QTest::newRow("refused with values, no user store") << "refused with values"
                                                        << "none"
                                                        << "不会保留" << false;
#endif
}

void TestSettingsStore::refusedWrites()
{
    QFETCH(QString, machine);
    QFETCH(QString, user);
    QFETCH(QString, told);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QString machinePath = dir.filePath(QStringLiteral("machine.ini"));
    QByteArray machineBytes;
    if (machine == QLatin1String("refused"))
        machinePath = RefusedPaths::belowRegularFile(dir.path(), QStringLiteral("machine.ini"));
    if (machine == QLatin1String("refused with values")) {
        // What an administrator stored, with a caption scheme that is only there.
        const QString seed = dir.filePath(QStringLiteral("seed.ini"));
        SettingsStore seeding(seed);
        seeding.writeText(Setting::version, QStringLiteral("3.0.0.153"));
        seeding.writeText(Setting::serverDirectory, QStringLiteral("E:\\Admin"));
        seeding.writeLines(QStringLiteral("方案"), QString(), QStringLiteral("a\r\nb"), true);
        QFile seedFile(seed);
        QVERIFY(seedFile.open(QIODevice::ReadOnly));
        machineBytes = seedFile.readAll();
        machinePath = RefusedPaths::iniFileQSettingsCannotReplace(dir.path(), machineBytes);
        QCOMPARE(SettingsStore(machinePath).readText(Setting::serverDirectory),
            QStringLiteral("E:\\Admin"));
    }
    const QString userPath = user == QLatin1String("refused")
        ? RefusedPaths::belowRegularFile(dir.path(), QStringLiteral("user.ini"))
        : dir.filePath(QStringLiteral("user.ini"));
    const auto makeStore = [&] {
        return user == QLatin1String("none") ? SettingsStore(machinePath)
                                             : SettingsStore(machinePath, userPath);
    };

    auto recorder = std::make_unique<PromptRecorder>();
    PromptRecorder *prompt = recorder.get();
    Prompt::install(std::move(recorder));
    const auto restore = qScopeGuard([] { Prompt::install(nullptr); });
    SettingsStore store = makeStore();
    store.writeText(Setting::serverDirectory, QStringLiteral("D:\\MirServer"));
    store.writeInteger(Setting::backupPeriod, -600);
    store.writeFlag(Setting::autoBackup, true);
    store.writeLines(QStringLiteral("方案"), QString(), QStringLiteral("x\r\ny"), true);
    store.writeText(QStringLiteral("物品"), QStringLiteral("c"), QStringLiteral("旧方案"));
    store.deleteKey(QStringLiteral("旧方案"));

    // Told once, whatever the number of writes; the run goes on with every value.
    if (told.isEmpty()) {
        QCOMPARE(prompt->texts(), QStringList());
    } else {
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY2(prompt->texts()[0].contains(told), qPrintable(prompt->texts()[0]));
        QVERIFY2(prompt->texts()[0].contains(QDir::toNativeSeparators(machinePath)),
            qPrintable(prompt->texts()[0]));
    }
    QCOMPARE(store.inMemoryOnly(), !kept);
    QCOMPARE(store.readText(Setting::serverDirectory), QStringLiteral("D:\\MirServer"));
    QCOMPARE(store.readInteger(Setting::backupPeriod), -600);
    QCOMPARE(store.readFlag(Setting::autoBackup), true);
    QCOMPARE(store.readText(QStringLiteral("1"), QStringLiteral("方案")), QStringLiteral("y"));
    QVERIFY(store.valueNames(QStringLiteral("旧方案")).isEmpty());

    const SettingsStore again = makeStore();
    if (kept) {
        QCOMPARE(again.readText(Setting::serverDirectory), QStringLiteral("D:\\MirServer"));
        QCOMPARE(again.readInteger(Setting::backupPeriod), -600);
        QCOMPARE(again.readText(QStringLiteral("1"), QStringLiteral("方案")), QStringLiteral("y"));
        QVERIFY(again.valueNames(QStringLiteral("旧方案")).isEmpty());
        const bool movedToUser = !told.isEmpty();
        QCOMPARE(again.location(), QDir::toNativeSeparators(movedToUser ? userPath : machinePath));
        QCOMPARE(QFileInfo::exists(userPath), movedToUser);
        // Values only the machine-wide store had came along.
        if (!machineBytes.isEmpty())
            QCOMPARE(again.readText(Setting::version), QStringLiteral("3.0.0.153"));
        // Later writes go where the values are, without a word.
        SettingsStore later = makeStore();
        later.writeInteger(Setting::promptMode, 1);
        QCOMPARE(makeStore().readInteger(Setting::promptMode), 1);
        QCOMPARE(prompt->texts().size(), movedToUser ? 1 : 0);
    } else if (machineBytes.isEmpty()) {
        QVERIFY(!again.exists());
    }
    // QSettings keeps a file it read for the rest of the process, refused changes included:
    // what a new run reads is the file's bytes.
    if (!machineBytes.isEmpty()) {
        QFile file(machinePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), machineBytes);
    }
}

void TestSettingsStore::initialise()
{
    SettingsStore store(iniPath("init.ini"));
    InitialiseSettings(store, QStringLiteral("3.0.0.153"), false);
    QCOMPARE(store.readText(Setting::version), QStringLiteral("3.0.0.153"));
    QCOMPARE(store.readText(Setting::serverDirectory), QStringLiteral("D:\\MirServer"));
    QCOMPARE(store.readInteger(Setting::connectionMode), 1);
    QCOMPARE(store.readInteger(Setting::backupPeriod), 600);
    QCOMPARE(store.readInteger(Setting::categoryCount), 75);
    QCOMPARE(store.readFlag(Setting::backupBeforeImport), false);
    QCOMPARE(store.readFlag(Setting::downKeyAppends), true);
    QCOMPARE(store.readFlag(Setting::colourDropDown), true);
    QCOMPARE(store.readInteger(QStringLiteral("技能表右侧锁定数")), 0);
    QCOMPARE(store.readFlag(QStringLiteral("物品表左侧是否锁定")), false);
    QCOMPARE(store.readText(Setting::exportSuffix), QStringLiteral("\\"));
    QCOMPARE(store.readText(Setting::captionSchemePath), QStringLiteral("\\内置中文"));
    // Values the initialisation does not write stay missing.
    QVERIFY_THROWS_EXCEPTION(ToolkitError, store.readInteger(Setting::versionListPaths));

    QCOMPARE(store.readText(QStringLiteral("物品"), Setting::builtInScheme),
        LoadTextResource(QStringLiteral("STDITEMS")));
    QCOMPARE(store.readText(QStringLiteral("89"), Setting::builtInScheme).section(u',', 3, 3),
        QStringLiteral("隐藏属性"));
    QCOMPARE(store.valueNames(Setting::builtInScheme).size(), 90 + 3);
}

void TestSettingsStore::resources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::newRow("MAGIC") << "magic" << 1 << "技能序号,技能名称,"
                           << "是否可升级,升级上限,";
    QTest::newRow("MONSTER") << "Monster" << 1 << "怪物名称,攻击类型,"
                             << "行走等待,攻击速度,";
    QTest::newRow("STDITEMS") << "STDITEMS" << 2 << "序号,名称,分类,无,"
                              << "出售价格,库存量,\r\n";
    QTest::newRow("STDITEMSI") << "STDITEMSI" << 90 << "序号,名称,分类,药物类型,"
                               << "出售价格,库存量";
    QTest::newRow("STDMODE") << "StdMode" << 91 << "0,药品,药品,\u3000\r\n"
                             << "90,杂物,灵玉,\u3000";
}

void TestSettingsStore::resources()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const QString text = LoadTextResource(name);
    QVERIFY(text.startsWith(start));
    QVERIFY(text.endsWith(end));
    QCOMPARE(text.split(QStringLiteral("\r\n")).size(), lines);
    QVERIFY_THROWS_EXCEPTION(ToolkitError, LoadTextResource(QStringLiteral("NOSUCH")));
}

#ifdef Q_OS_WIN
namespace {
const wchar_t *wide(const QString &text)
{
    // Windows wchar_t is 16 bits wide like QString's units, so no copy is made. The pointer holds
    // only as long as the string lives unchanged.
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// The kind and bytes of a value as the registry holds it, read without QSettings, in the view
// of HKEY_LOCAL_MACHINE\SOFTWARE that a program of this build sees (the 32-bit one for a
// 32-bit build on 64-bit Windows), as the store does.
std::pair<DWORD, QByteArray> registryValue(const QString &keyPath, const QString &name)
{
    HKEY key = nullptr;
    // The view of this program's own width, as the store writes it (Wow6432Node for 32 bits).
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(keyPath), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {REG_NONE, {}};
    DWORD type = REG_NONE;
    DWORD size = 0;
    RegQueryValueExW(key, wide(name), nullptr, &type, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    RegQueryValueExW(
        key, wide(name), nullptr, &type, reinterpret_cast<BYTE *>(bytes.data()), &size);
    RegCloseKey(key);
    return {type, bytes};
}

QByteArray dword(qint32 value)
{
    // The bytes as they lie in memory, low byte first on Windows: -600 is 0xFFFFFDA8 and gives A8
    // FD FF FF.
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
}
} // namespace
#endif

void TestSettingsStore::machineRegistry()
{
#ifndef Q_OS_WIN
    QSKIP("the registry store is the Windows one");
#else
    const QByteArray overridden = qgetenv("TARNEL_DBEDITOR_SETTINGS");
    qunsetenv("TARNEL_DBEDITOR_SETTINGS");
    SettingsStore store;
    const auto cleanUp = qScopeGuard([&] {
        store.deleteKey();
        if (!overridden.isEmpty())
            qputenv("TARNEL_DBEDITOR_SETTINGS", overridden);
    });
    const QString keyPath = QStringLiteral("SOFTWARE\\Tarnel数据库编辑器");
    QCOMPARE(store.location(), QStringLiteral("HKEY_LOCAL_MACHINE\\") + keyPath);
    store.deleteKey();
    QVERIFY(!store.exists());

    InitialiseSettings(store, QStringLiteral("3.0.0.153"), false);
    store.writeInteger(Setting::backupPeriod, -600);
    QVERIFY(store.exists());
    // A machine-wide key that takes the writes leaves the user's registry alone.
    QVERIFY(!QSettings(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE"), QSettings::NativeFormat)
                 .childGroups()
                 .contains(QStringLiteral("Tarnel数据库编辑器")));

    // What another program (or regedit) sees: strings, and 32-bit numbers for integers and flags.
    const auto text = registryValue(keyPath, Setting::serverDirectory);
    QCOMPARE(text.first, DWORD(REG_SZ));
    QCOMPARE(QString::fromWCharArray(reinterpret_cast<const wchar_t *>(text.second.constData())),
        QStringLiteral("D:\\MirServer"));
    QCOMPARE(registryValue(keyPath, Setting::backupPeriod),
        std::make_pair(DWORD(REG_DWORD), dword(-600)));
    QCOMPARE(registryValue(keyPath, Setting::downKeyAppends),
        std::make_pair(DWORD(REG_DWORD), dword(1)));
    QCOMPARE(registryValue(keyPath + u'\\' + Setting::builtInScheme, QStringLiteral("89")).first,
        DWORD(REG_SZ));

    // Read back through a store of its own.
    const SettingsStore again;
    QCOMPARE(again.readText(Setting::serverDirectory), QStringLiteral("D:\\MirServer"));
    QCOMPARE(again.readInteger(Setting::backupPeriod), -600);
    QCOMPARE(again.readFlag(Setting::downKeyAppends), true);
    QCOMPARE(again.readText(QStringLiteral("物品"), Setting::builtInScheme),
        LoadTextResource(QStringLiteral("STDITEMS")));

    store.deleteKey(Setting::builtInScheme);
    QVERIFY(again.valueNames(Setting::builtInScheme).isEmpty());
    store.deleteKey();
    QVERIFY(!again.exists());
#endif
}

QTEST_APPLESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
