// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

class QProgressBar;

/// Moves a progress bar during a long loop on the GUI thread and lets pending events through,
/// at most every 50 ms so that the loop is not slowed by repainting.
class ProgressPump final
{
public:
    /// `bar` may be null: then it only lets events through.
    explicit ProgressPump(QProgressBar *bar);
    /// Reports `done` of `total`; shows it and processes events when the last time is 50 ms ago.
    void operator()(qint64 done, qint64 total);

private:
    QProgressBar *m_bar;
    QElapsedTimer m_timer;
};
