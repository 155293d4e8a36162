// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/placeholderdropdown.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

// Lays out a trigger number row above an empty one-column list, all owned by the dialog through Qt
// parents, with no signals connected. The window flags request a title bar without a close button,
// while Escape still rejects the dialog.
PlaceholderDropDown::PlaceholderDropDown(const QString &formName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(formName);
    setWindowTitle(tr("触发号"));
    resize(444, 363);

    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(tr("触发"), this);
    auto *row = new QHBoxLayout(group);
    row->addWidget(new QLabel(tr("当前触发号:"), group));
    auto *number = new QSpinBox(group);
    // Equal bounds pin the value at 0, whatever is typed or stepped.
    number->setRange(0, 0);
    row->addWidget(number, 1);
    // The button is there and does nothing; what the window should offer is not defined yet.
    auto *button = new QPushButton(tr("Button1"), group);
    button->setObjectName(QStringLiteral("Button1"));
    // Buttons inside a QDialog are auto-default, so Enter could otherwise press this one.
    button->setAutoDefault(false);
    row->addWidget(button);
    layout->addWidget(group);

    auto *list = new QTableWidget(0, 1, this);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(list, 1);
}
