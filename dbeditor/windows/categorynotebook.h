// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTabWidget>

class QCheckBox;

/// The notebook of item category check boxes, seven pages, one box per category.
class CategoryNotebook final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryNotebook)
public:
    explicit CategoryNotebook(QWidget *parent = nullptr);

    /// One flag per category, in list order.
    QList<bool> checkedStates() const;
    /// Sets the boxes without raising `categoryClicked`.
    void setCheckedStates(const QList<bool> &states);
    /// Buttons for the pages in rows, which take the place of the tab bar: seven tabs do not
    /// fit beside each other in a side panel. The caller places the widget above the notebook.
    QWidget *createPageChooser(QWidget *parent);

Q_SIGNALS:
    /// The user clicked the box of `category`.
    void categoryClicked(int category);

private:
    QList<QCheckBox *> m_boxes;
};
