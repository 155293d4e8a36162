// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/backupschedule.h"

#include "common/errorguard.h"
#include "shell/settingnames.h"
#include "shell/settingsstore.h"

#include <QTimer>

#include <algorithm>

// Runs a repeating backup timer with a one-second countdown beside it, both driven by stored
// settings. BF_ZX reads the settings and starts or stops the two timers together; after that they
// run independently, so the count reaching 0 does not itself trigger a backup. Results leave only
// as signals.
BackupSchedule::BackupSchedule(SettingsStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_backupTimer(new QTimer(this))
    , m_countdownTimer(new QTimer(this))
{
    m_backupTimer->setObjectName(QStringLiteral("Timer1"));
    m_countdownTimer->setObjectName(QStringLiteral("Timer2"));
    m_countdownTimer->setInterval(1000);
    connect(m_backupTimer, &QTimer::timeout, this, &BackupSchedule::backupTick);
    connect(m_countdownTimer, &QTimer::timeout, this,
        [this] { ErrorGuard::run([this] { countdownTick(); }); });
}

int BackupSchedule::clampedPeriod(qint64 period)
{
    // Clamping in 64 bits before narrowing turns an oversized setting into maxPeriod instead of
    // wrapping it, and a negative one into 0.
    return int(std::clamp<qint64>(period, 0, maxPeriod));
}

QString BackupSchedule::countdownText(int seconds)
{
    return tr("%1 秒").arg(seconds);
}

bool BackupSchedule::running() const
{
    return m_backupTimer->isActive();
}

void BackupSchedule::BF_ZX()
{
    const int period = clampedPeriod(m_store.readInteger(Setting::backupPeriod));
    const bool on = m_store.readFlag(Setting::autoBackup);
    m_countdown = period;
    Q_EMIT switchChanged(on);
    if (on && period > 0) {
        // QTimer counts in milliseconds, so a period of 60 seconds starts as 60000.
        m_backupTimer->start(period * 1000);
        m_countdownTimer->start(1000);
        Q_EMIT stateChanged(tr("自动备份中"));
        Q_EMIT countdownChanged(countdownText(m_countdown));
        return;
    }
    // Period 0 stops the timers as the switch does: nothing may keep running unseen.
    m_backupTimer->stop();
    m_countdownTimer->stop();
    m_countdown = 0;
    Q_EMIT stateChanged(tr("未启动"));
    Q_EMIT countdownChanged(countdownText(0));
}

void BackupSchedule::setCountdown(qint64 seconds)
{
    m_countdown = clampedPeriod(seconds);
    if (m_countdownTimer->isActive())
        Q_EMIT countdownChanged(countdownText(m_countdown));
}

void BackupSchedule::backupTick()
{
    Q_EMIT backupDue();
}

void BackupSchedule::countdownTick()
{
    if (m_countdown > 0)
        --m_countdown;
    Q_EMIT countdownChanged(countdownText(m_countdown));
    // Refilled after 0 was shown: a period of 3 displays 2, 1, 0, then 2 again. A changed setting
    // is picked up here for the display, but reaches the backup timer only through BF_ZX.
    if (m_countdown == 0)
        m_countdown = clampedPeriod(m_store.readInteger(Setting::backupPeriod));
}
