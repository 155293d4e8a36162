// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/categorynotebook.h"

#include "shell/itemcategories.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QTabBar>
#include <QToolButton>

namespace {
/// Check boxes in a row of a page.
constexpr int perRow = 4;
} // namespace

// Makes the pages first and then deals the boxes out to them, so `m_boxes` follows the category
// list and not the pages. The flags of checkedStates and setCheckedStates and the index in
// categoryClicked all rely on that order.
CategoryNotebook::CategoryNotebook(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("TabbedNotebook1"));
    QList<QGridLayout *> grids;
    for (const QString &caption : ItemCategories::pageCaptions()) {
        auto *pageWidget = new QWidget(this);
        auto *grid = new QGridLayout(pageWidget);
        // Tight rows, so the side panel keeps room for a whole item description above.
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setVerticalSpacing(0);
        grid->setHorizontalSpacing(6);
        grids << grid;
        addTab(pageWidget, caption);
    }
    const QList<ItemCategories::Category> &categories = ItemCategories::all();
    // The next free place on each page, from 0: place 5 is row 5 / 4 = 1, column 5 % 4 = 1.
    QList<int> counts(grids.size(), 0);
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const auto &category = categories[i];
        QGridLayout *grid = grids[category.page];
        auto *box = new QCheckBox(QString::fromUtf16(category.caption), grid->parentWidget());
        box->setObjectName(QLatin1String(category.checkBox));
        const int n = counts[category.page]++;
        grid->addWidget(box, n / perRow, n % perRow);
        // `clicked` comes from the user, while setChecked raises `toggled` only; that keeps
        // setCheckedStates silent.
        connect(box, &QCheckBox::clicked, this, [this, i] { Q_EMIT categoryClicked(int(i)); });
        m_boxes << box;
    }
    // The equipment page keeps two reserved places.
    for (int i = 0; i < 2; ++i) {
        // Left out of `m_boxes`, so it has neither a category index nor a flag in checkedStates.
        auto *reserved = new QCheckBox(tr("预留"), grids[0]->parentWidget());
        reserved->setEnabled(false);
        const int n = counts[0]++;
        grids[0]->addWidget(reserved, n / perRow, n % perRow);
    }
    // rowCount() is one past the last filled row: the stretch goes to an empty row, which takes
    // the spare height and keeps the boxes together at the top.
    for (QGridLayout *grid : grids)
        grid->setRowStretch(grid->rowCount(), 1);
}

QWidget *CategoryNotebook::createPageChooser(QWidget *parent)
{
    auto *chooser = new QWidget(parent);
    chooser->setObjectName(QStringLiteral("CategoryPages"));
    auto *grid = new QGridLayout(chooser);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // A button group is exclusive by default, so checking one button releases the one before. The
    // ids are the page indexes.
    auto *group = new QButtonGroup(chooser);
    for (int i = 0; i < count(); ++i) {
        auto *button = new QToolButton(chooser);
        button->setText(tabText(i));
        button->setCheckable(true);
        button->setChecked(i == currentIndex());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(button->fontMetrics().height() + 6);
        group->addButton(button, i);
        grid->addWidget(button, i / perRow, i % perRow);
    }
    connect(group, &QButtonGroup::idClicked, this, &QTabWidget::setCurrentIndex);
    // A page change from elsewhere checks its button too. With the group as context, the
    // connection ends when the chooser is deleted before the notebook.
    connect(this, &QTabWidget::currentChanged, group, [group](int index) {
        if (QAbstractButton *button = group->button(index))
            button->setChecked(true);
    });
    tabBar()->hide();
    // The buttons stand for the tab bar; no frame around the page either.
    setDocumentMode(true);
    return chooser;
}

QList<bool> CategoryNotebook::checkedStates() const
{
    QList<bool> states;
    for (QCheckBox *box : m_boxes)
        states << box->isChecked();
    return states;
}

// value(i) gives false past the end of `states`, so a short list clears the remaining boxes.
void CategoryNotebook::setCheckedStates(const QList<bool> &states)
{
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(states.value(i));
}
