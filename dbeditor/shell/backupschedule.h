// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <limits>

class QTimer;
class SettingsStore;

/// The periodic backup: the backup timer `Timer1`, the one-second countdown timer `Timer2` and
/// the countdown they show, driven by the stored switch "是否开启自动备份" and period
/// "自动备份周期(秒)". It only says when a backup is due; the owner makes it. GUI thread only.
class BackupSchedule final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupSchedule)
public:
    /// The longest period, in seconds, whose milliseconds a timer interval can hold.
    static constexpr int maxPeriod = std::numeric_limits<int>::max() / 1000;

    explicit BackupSchedule(SettingsStore &store, QObject *parent = nullptr);

    /// `period` seconds limited to 0 ... `maxPeriod`.
    static int clampedPeriod(qint64 period);

    /// `BF_ZX`: starts the timers from the stored period when the stored switch is on and the
    /// period is not 0, stops both otherwise. Throws ToolkitError when a setting cannot be read.
    void BF_ZX();
    /// Restarts the countdown from `seconds` (a newly saved period), shown at once while it
    /// runs; the backup timer keeps its interval until the next `BF_ZX`.
    void setCountdown(qint64 seconds);

    int countdown() const { return m_countdown; }
    bool running() const;
    QTimer *backupTimer() const { return m_backupTimer; }
    QTimer *countdownTimer() const { return m_countdownTimer; }

    /// " 秒" after the number: the countdown as status panel 5 shows it.
    static QString countdownText(int seconds);

public Q_SLOTS:
    /// The backup timer's tick: a backup is due.
    void backupTick();
    /// The countdown timer's tick: one second less, back to the stored period after 0.
    void countdownTick();

Q_SIGNALS:
    void backupDue();
    /// Status panel 3: "自动备份中" or "未启动".
    void stateChanged(const QString &text);
    /// Status panel 5: the countdown.
    void countdownChanged(const QString &text);
    /// The stored switch, for the menu item "自动备份".
    void switchChanged(bool on);

private:
    SettingsStore &m_store;
    QTimer *m_backupTimer;
    QTimer *m_countdownTimer;
    int m_countdown = 0;
};
