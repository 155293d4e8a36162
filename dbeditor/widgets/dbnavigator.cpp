// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/dbnavigator.h"

#include "common/errorguard.h"
#include "common/prompt.h"
#include "data/dataset.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Shows ten tool buttons in a row and turns a press into a call on the bound dataset. The numeric
// order of `Button` ties the parts together: it indexes the tooltips, `m_buttons` and the table of
// enabled flags, so an added or moved enumerator has to be matched in each of them and in this
// count. A press runs through `click()`, which checks the button, calls the dataset under the
// error guard and then recomputes the flags. Signals from the dataset lead to the same
// `updateButtons()`. The dataset is not owned and may vanish, so both methods test the guarded
// pointer for null.
constexpr int buttonCount = 10;

/// Draws a button's glyph at 16 logical pixels, sharp on high-density screens.
QIcon glyph(DbNavigator::Button button)
{
    using B = DbNavigator::Button;
    // The pixmap is 32 by 32 device pixels, but with this ratio the painter works in logical units
    // from 0 to 16; the coordinates below are on that 16-unit grid.
    constexpr qreal ratio = 2.0;
    QPixmap pixmap(int(16 * ratio), int(16 * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(31, 63, 127);
    const QColor green(34, 139, 34);
    const QColor red(192, 40, 40);
    // `fillPath` uses only the colour passed in, so a pen left by `stroke` does not thicken a
    // triangle; Refresh relies on this by using both.
    const auto triangle = [&p](QPointF a, QPointF b, QPointF c, const QColor &colour) {
        QPainterPath path;
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        path.closeSubpath();
        p.fillPath(path, colour);
    };
    const auto stroke = [&p](const QColor &colour, qreal width) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    };
    switch (button) {
    case B::First:
        p.fillRect(QRectF(3, 3, 2, 10), navy);
        triangle({13, 3}, {13, 13}, {6, 8}, navy);
        break;
    case B::Prior:
        triangle({11, 3}, {11, 13}, {4, 8}, navy);
        break;
    case B::Next:
        triangle({5, 3}, {5, 13}, {12, 8}, navy);
        break;
    case B::Last:
        triangle({3, 3}, {3, 13}, {10, 8}, navy);
        p.fillRect(QRectF(11, 3, 2, 10), navy);
        break;
    case B::Insert:
        p.fillRect(QRectF(7, 3, 2.5, 10), green);
        p.fillRect(QRectF(3, 6.75, 10, 2.5), green);
        break;
    case B::Delete:
        p.fillRect(QRectF(3, 6.75, 10, 2.5), red);
        break;
    case B::Edit:
        triangle({3, 11}, {13, 11}, {8, 4}, navy);
        break;
    case B::Post:
        stroke(green, 2.2);
        p.drawPolyline(QPolygonF({{3, 8.5}, {6.5, 12}, {13, 4}}));
        break;
    case B::Cancel:
        stroke(red, 2.2);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case B::Refresh:
        stroke(navy, 1.8);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc
        // starts at 60° and sweeps 280° to 340°, which leaves an 80° gap on the right; the
        // arrowhead drawn next sits on the 60° end.
        p.drawArc(QRectF(3.5, 3.5, 9, 9), 60 * 16, 280 * 16);
        triangle({9.5, 1.5}, {13.5, 4.5}, {9, 6.5}, navy);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

DbNavigator::DbNavigator(QWidget *parent)
    : QWidget(parent)
{
    const QString hints[buttonCount] = {
        tr("转到首行记录"),
        tr("上一条记录 "),
        tr("下一个记录 "),
        tr("转到尾行记录 "),
        tr("插入新记录 "),
        tr("删除所选记录 "),
        tr("编辑所选记录 "),
        tr("确认修改"),
        tr("取消修改 "),
        tr("刷新"),
    };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < buttonCount; ++i) {
        // The loop index becomes the enumerator: 0 is First, 9 is Refresh.
        const auto which = Button(i);
        auto *button = new QToolButton(this);
        button->setToolTip(hints[i]);
        button->setIcon(glyph(which));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(25, 25);
        // A press leaves the keyboard focus where it was, for example in a grid being edited.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, which] { click(which); });
        layout->addWidget(button);
        m_buttons << button;
    }
    layout->addStretch();
    // Needs all ten buttons in `m_buttons`. No dataset is bound yet, so they all start disabled.
    updateButtons();
}

Dataset *DbNavigator::dataset() const
{
    return m_dataset;
}

void DbNavigator::setDataset(Dataset *dataset)
{
    // Without this the former dataset would go on driving the buttons, and binding the same one
    // again would connect each signal twice.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (dataset) {
        connect(dataset, &Dataset::rowsReset, this, &DbNavigator::updateButtons);
        connect(dataset, &Dataset::rowChanged, this, &DbNavigator::updateButtons);
        connect(dataset, &Dataset::currentChanged, this, &DbNavigator::updateButtons);
        // Qt clears a `QPointer` before it emits `destroyed`, so `updateButtons()` already sees
        // null here and disables everything.
        connect(dataset, &QObject::destroyed, this, &DbNavigator::updateButtons);
    }
    updateButtons();
}

bool DbNavigator::isButtonEnabled(Button button) const
{
    return m_buttons.at(int(button))->isEnabled();
}

// Recomputes every flag from the dataset's present state, so it can be called at any time and any
// number of times. During an edit, Edit goes off while Post and Cancel come on; Insert and Delete
// do not depend on the state. Refresh needs nothing but a dataset.
void DbNavigator::updateButtons()
{
    const Dataset *ds = m_dataset;
    const int count = ds ? ds->recordCount() : 0;
    const int recNo = ds ? ds->recNo() : 0;
    // Any state other than Browse counts as editing, so an insert in progress also enables Post
    // and Cancel.
    const bool editing = ds && ds->state() != Dataset::State::Browse;
    const bool canModify = ds && !ds->isReadOnly();
    // Record numbers are compared as counting from 1. With 5 records, number 1 allows only the
    // moves down and number 5 only the moves up; with no records both are off.
    const bool up = count > 0 && recNo > 1;
    const bool down = count > 0 && recNo < count;
    // In button order: first, prior, next, last, insert, delete, edit, post, cancel, refresh.
    const bool enabled[buttonCount] = {
        up,
        up,
        down,
        down,
        canModify,
        canModify && count > 0,
        canModify && count > 0 && !editing,
        canModify && editing,
        canModify && editing,
        ds != nullptr,
    };
    for (int i = 0; i < buttonCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}

bool DbNavigator::click(Button button)
{
    if (!m_dataset || !isButtonEnabled(button))
        return false;
    // A delete reaches the file at once, so it is asked first; closing the box keeps the row.
    if (button == Button::Delete
        && Prompt::instance().ask(window(), tr("提示"), tr("确定删除当前记录吗？"),
               Prompt::Buttons::YesNo, Prompt::Answer::No)
            != Prompt::Answer::Yes)
        return false;
    if (!m_dataset)
        return false;
    Dataset *ds = m_dataset;
    const bool done = ErrorGuard::run(
        [ds, button] {
            switch (button) {
            case Button::First:
                ds->first();
                break;
            case Button::Prior:
                ds->prior();
                break;
            case Button::Next:
                ds->next();
                break;
            case Button::Last:
                ds->last();
                break;
            case Button::Insert:
                ds->insert();
                break;
            case Button::Delete:
                ds->remove();
                break;
            case Button::Edit:
                ds->edit();
                break;
            case Button::Post:
                ds->post();
                break;
            case Button::Cancel:
                ds->cancel();
                break;
            case Button::Refresh:
                ds->refresh();
                break;
            }
        },
        [this](const QString &message, ToolkitError::Kind kind) { Q_EMIT failed(message, kind); });
    // Edit and an unchanged post switch state without a signal from the dataset.
    updateButtons();
    if (done)
        Q_EMIT clicked(button);
    return done;
}
