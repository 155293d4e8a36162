// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;

/// A notice that slides in at the lower right corner of the desktop and goes by itself: a bold
/// red title beside an information icon, the text centred on a light blue to white gradient.
/// It takes no focus, closes when clicked, and deletes itself once closed.
class CornerPopup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CornerPopup)
public:
    static constexpr std::chrono::milliseconds defaultTimeout {5000};

    /// A pop-up not yet shown; `popUp` shows it.
    CornerPopup(const QString &title, const QString &text);

    QString title() const;
    QString text() const;
    /// How long the pop-up stays on screen once it has popped up.
    std::chrono::milliseconds timeout() const { return m_timeout; }
    /// Sets the time-out; on a pop-up already counting, the count starts again from now.
    void setTimeout(std::chrono::milliseconds timeout);
    /// Whether the time-out is counting (from `popUp` until the pop-up closes).
    bool isCounting() const { return m_timer.isActive(); }

    /// Places the pop-up at the lower right corner of the primary screen's available area, slides
    /// it in and starts its time-out.
    void popUp();

    /// Closes every earlier pop-up still on screen, so only the newest stays, and shows a new one.
    /// The pop-up deletes itself when it closes; keep a QPointer to it.
    static CornerPopup *show(const QString &title, const QString &text,
        std::chrono::milliseconds timeout = defaultTimeout);
    /// Closes every pop-up still on screen.
    static void closeAll();
    using QWidget::show;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_text;
    QTimer m_timer;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};
