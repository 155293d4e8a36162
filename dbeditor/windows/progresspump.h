// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>

class QProgressBar;

/// Moves a progress bar during a long loop on the GUI thread and lets pending events through,
/// at most every 50 ms so that the loop is not slowed by repainting.
class ProgressPump final
{
public:
    /// `bar` may be null: then it only lets events through. `flags` say which events: a loop
    /// over data that a click elsewhere could change or close lets no user input through.
    explicit ProgressPump(
        QProgressBar *bar, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    /// Reports `done` of `total`; shows it and processes events when the last time is 50 ms ago.
    void operator()(qint64 done, qint64 total);

private:
    QProgressBar *m_bar;
    QEventLoop::ProcessEventsFlags m_flags;
    QElapsedTimer m_timer;
};
