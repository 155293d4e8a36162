// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/progresspump.h"

#include <QCoreApplication>
#include <QProgressBar>

ProgressPump::ProgressPump(QProgressBar *bar, QEventLoop::ProcessEventsFlags flags)
    : m_bar(bar)
    , m_flags(flags)
{
    m_timer.start();
}

void ProgressPump::operator()(qint64 done, qint64 total)
{
    // The closing report, where done reaches total, skips the throttle so the bar can end at 100.
    if (m_timer.elapsed() < 50 && done < total)
        return;
    m_timer.restart();
    // Multiplies before the integer division, so 1 of 3 gives 33, not 0.
    if (m_bar)
        m_bar->setValue(total > 0 ? int(done * 100 / total) : 0);
    QCoreApplication::processEvents(m_flags);
}
