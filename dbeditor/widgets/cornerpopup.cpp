// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/cornerpopup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Sizes in pixels, the slide in milliseconds. The width is fixed, while the height grows with the
// text.
constexpr int popupWidth = 260;
constexpr int popupMinimumHeight = 110;
constexpr int slideMs = 250;
} // namespace

// Builds a parentless window that takes no focus, so typing elsewhere goes on undisturbed. Nothing
// is shown or timed until `popUp`.
CornerPopup::CornerPopup(const QString &title, const QString &text)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::WindowDoesNotAcceptFocus)
    , m_title(new QLabel(title, this))
    , m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("CornerPopup"));
    // Closing also deletes the popup, so it must be created with `new`, and a pointer to it is no
    // longer valid after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));

    m_title->setObjectName(QStringLiteral("title"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    QPalette red = m_title->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_title->setPalette(red);

    m_text->setObjectName(QStringLiteral("text"));
    m_text->setAlignment(Qt::AlignCenter);
    // Wrapping makes the needed height depend on the width, which `popUp` uses.
    m_text->setWordWrap(true);
    QPalette dark = m_text->palette();
    dark.setColor(QPalette::WindowText, Qt::black);
    m_text->setPalette(dark);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(icon);
    top->addWidget(m_title, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 10);
    layout->addLayout(top);
    layout->addWidget(m_text, 1);

    m_timer.setSingleShot(true);
    // Timeout and mouse click end the same way, through `close`.
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
}

QString CornerPopup::title() const
{
    return m_title->text();
}

QString CornerPopup::text() const
{
    return m_text->text();
}

void CornerPopup::setTimeout(std::chrono::milliseconds timeout)
{
    m_timeout = timeout;
    // A running countdown starts over with the full new time; before `popUp` the value is only
    // kept.
    if (m_timer.isActive())
        m_timer.start(m_timeout);
}

void CornerPopup::popUp()
{
    setFixedWidth(popupWidth);
    // A short text still gets 110 pixels; a longer one gets what its wrapped lines need at width
    // 260.
    const int height = std::max(popupMinimumHeight, layout()->heightForWidth(popupWidth));
    setFixedHeight(height);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // `right()` and `bottom()` of a QRect are its last pixels, hence the + 1. In an 800 x 600 area
    // at 0, 0 a popup 110 high ends at 540, 490.
    const QPoint target(area.right() + 1 - popupWidth, area.bottom() + 1 - height);
    // Starts just below the usable area, to slide up into it.
    move(target.x(), area.bottom() + 1);
    // Qualified because the static `show` of this class hides the one of QWidget.
    QWidget::show();
    auto *slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(slideMs);
    slide->setStartValue(pos());
    slide->setEndValue(target);
    // The animation deletes itself when done; as a child of the popup it also goes when the popup
    // is closed in mid-slide.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    // The time starts with the slide, so its 250 ms are part of the timeout.
    m_timer.start(m_timeout);
}

CornerPopup *CornerPopup::show(
    const QString &title, const QString &text, std::chrono::milliseconds timeout)
{
    // Closing the others first keeps a single popup in the corner. The new one owns itself, so the
    // caller must not delete it or count on it after it closes.
    closeAll();
    auto *popup = new CornerPopup(title, text);
    popup->setTimeout(timeout);
    popup->popUp();
    return popup;
}

void CornerPopup::closeAll()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Delete-on-close defers the deletion to the event loop, so the pointers in the list stay
        // valid during the loop; popups already closed and waiting for it are skipped as not
        // visible.
        if (auto *popup = qobject_cast<CornerPopup *>(window); popup && popup->isVisible())
            popup->close();
    }
}

void CornerPopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, QColor(153, 204, 255));
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(90, 130, 190));
    // An outline of width w covers w + 1 pixels, so one less keeps the right and bottom edges
    // inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CornerPopup::mousePressEvent(QMouseEvent *)
{
    close();
}
