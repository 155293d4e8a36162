// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/backupschedule.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <limits>

// Checks how BackupSchedule turns two stored settings, a flag and a period in seconds, into a
// backup timer and a one-second countdown. A test writes the settings to a fresh store, calls
// BF_ZX to apply them, and compares the texts and switch values that the connections made in init
// collect in three lists. Countdown ticks are called directly, so those tests do not wait; only
// backupTickAsksForABackup lets a real timer fire. Members are destroyed in reverse order of
// declaration: the schedule goes before the store it was built on, and the store before its
// directory.
class TestBackupSchedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void startsAndStops_data();
    void startsAndStops();
    void countdownWrapsToThePeriod();
    void countdownNeverNegative();
    void newPeriodRestartsTheCountdown();
    void backupTickAsksForABackup();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<BackupSchedule> m_schedule;
    QStringList m_state;
    QStringList m_countdown;
    QList<bool> m_switch;
};

// Qt Test runs this before each test function and each data row, so no row sees settings or
// signals of another. The signals are connected after construction: the lists hold only what the
// test itself causes.
void TestBackupSchedule::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("settings.ini")));
    m_store->writeFlag(Setting::autoBackup, false);
    m_store->writeInteger(Setting::backupPeriod, 600);
    m_schedule = std::make_unique<BackupSchedule>(*m_store);
    m_state.clear();
    m_countdown.clear();
    m_switch.clear();
    connect(m_schedule.get(), &BackupSchedule::stateChanged, this,
        [this](const QString &text) { m_state << text; });
    connect(m_schedule.get(), &BackupSchedule::countdownChanged, this,
        [this](const QString &text) { m_countdown << text; });
    connect(m_schedule.get(), &BackupSchedule::switchChanged, this,
        [this](bool on) { m_switch << on; });
}

// The interval is the period in milliseconds: 65 gives 65000. The largest int, 2147483647, would
// overflow when multiplied by 1000, so the period is cut to 2147483647 / 1000 = 2147483 seconds,
// which gives 2147483000.
void TestBackupSchedule::startsAndStops_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("interval"); // of Timer1; 0 when stopped
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("countdown");
    QTest::newRow("on") << true << 65 << 65000 << "自动备份中"
                        << "65 秒";
    QTest::newRow("off") << false << 65 << 0 << "未启动"
                         << "0 秒";
    QTest::newRow("on, period 0") << true << 0 << 0 << "未启动"
                                  << "0 秒";
    QTest::newRow("on, negative period") << true << -5 << 0 << "未启动"
                                         << "0 秒";
    // Beyond what a timer interval holds in milliseconds: the longest period it can hold.
    QTest::newRow("on, period too long for the timer")
        << true << std::numeric_limits<int>::max() << 2147483000 << "自动备份中"
        << "2147483 秒";
    QTest::newRow("on, longest period") << true << 2147483 << 2147483000 << "自动备份中"
                                        << "2147483 秒";
}

void TestBackupSchedule::startsAndStops()
{
    QFETCH(bool, on);
    QFETCH(int, period);
    QFETCH(int, interval);
    QFETCH(QString, state);
    QFETCH(QString, countdown);
    // Running before, so stopping is seen as well.
    m_store->writeFlag(Setting::autoBackup, true);
    m_schedule->BF_ZX();
    QVERIFY(m_schedule->running());

    m_store->writeFlag(Setting::autoBackup, on);
    m_store->writeInteger(Setting::backupPeriod, period);
    m_schedule->BF_ZX();
    // The timers are looked up by object name, so renaming them in the schedule makes findChild
    // return null here.
    QTimer *backup = m_schedule->findChild<QTimer *>(QStringLiteral("Timer1"));
    QTimer *countdownTimer = m_schedule->findChild<QTimer *>(QStringLiteral("Timer2"));
    QCOMPARE(backup->isActive(), interval > 0);
    QCOMPARE(countdownTimer->isActive(), interval > 0);
    // A stopped QTimer keeps its last interval, so intervals are compared only while the timers
    // run.
    if (interval > 0) {
        QCOMPARE(backup->interval(), interval);
        QCOMPARE(countdownTimer->interval(), 1000);
    }
    QCOMPARE(m_state.last(), state);
    QCOMPARE(m_countdown.last(), countdown);
    // The switch follows the stored flag, not the running state: with the flag on and period 0 it
    // still reports true.
    QCOMPARE(m_switch.last(), on);
}

void TestBackupSchedule::countdownWrapsToThePeriod()
{
    m_store->writeFlag(Setting::autoBackup, true);
    m_store->writeInteger(Setting::backupPeriod, 65);
    m_schedule->BF_ZX();
    // Drops the text sent by the start itself, so that index 0 is the first tick.
    m_countdown.clear();
    for (int i = 0; i < 66; ++i)
        m_schedule->countdownTick();
    QCOMPARE(m_countdown.first(), QStringLiteral("64 秒"));
    QCOMPARE(m_countdown[63], QStringLiteral("1 秒"));
    QCOMPARE(m_countdown[64], QStringLiteral("0 秒"));
    // The tick that finds 0 reloads 65 and counts down at once, showing 64. The 65 is not shown
    // again, and a round stays 65 ticks long.
    QCOMPARE(m_countdown[65], QStringLiteral("64 秒"));
    QCOMPARE(m_countdown.size(), 66);
}

void TestBackupSchedule::countdownNeverNegative()
{
    m_store->writeFlag(Setting::autoBackup, true);
    m_store->writeInteger(Setting::backupPeriod, 2);
    m_schedule->BF_ZX();
    // The period is set to 0 while the countdown runs.
    m_store->writeInteger(Setting::backupPeriod, 0);
    m_countdown.clear();
    for (int i = 0; i < 5; ++i)
        m_schedule->countdownTick();
    // From 2 the ticks give 1 and 0; the third reloads the stored period, now 0, and stays there
    // instead of going to -1.
    QCOMPARE(m_countdown, QStringList({"1 秒", "0 秒", "0 秒", "0 秒", "0 秒"}));
    QCOMPARE(m_schedule->countdown(), 0);
    m_schedule->BF_ZX();
    QVERIFY(!m_schedule->running());
    QVERIFY(!m_schedule->countdownTimer()->isActive());
}

void TestBackupSchedule::newPeriodRestartsTheCountdown()
{
    m_store->writeFlag(Setting::autoBackup, true);
    m_schedule->BF_ZX();
    m_schedule->setCountdown(630);
    QCOMPARE(m_countdown.last(), QStringLiteral("630 秒"));
    m_schedule->countdownTick();
    QCOMPARE(m_countdown.last(), QStringLiteral("629 秒"));
    // The backup timer keeps its interval until the next BF_ZX.
    QCOMPARE(m_schedule->backupTimer()->interval(), 600000);
    // The shift is done in 64 bits because 2^40 does not fit an int. A countdown that large is cut
    // to maxPeriod.
    m_schedule->setCountdown(qint64(1) << 40);
    QCOMPARE(m_schedule->countdown(), BackupSchedule::maxPeriod);
}

void TestBackupSchedule::backupTickAsksForABackup()
{
    QSignalSpy due(m_schedule.get(), &BackupSchedule::backupDue);
    m_store->writeFlag(Setting::autoBackup, true);
    m_store->writeInteger(Setting::backupPeriod, 1);
    m_schedule->BF_ZX();
    // The real timer, at its shortest period.
    QVERIFY(due.wait(5000));
    m_schedule->backupTick();
    // One signal came from the timer and one from the direct call, which emits before it returns.
    QCOMPARE(due.size(), 2);
}

// Provides a QCoreApplication without a GUI; the real timer in the last test needs its event loop.
QTEST_GUILESS_MAIN(TestBackupSchedule)
#include "tst_backupschedule.moc"
