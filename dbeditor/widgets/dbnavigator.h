// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/toolkiterror.h"

#include <QPointer>
#include <QWidget>

class Dataset;
class QToolButton;

/// The record navigator of a main-window page: ten buttons that move through a dataset and edit
/// it, each enabled only where it can act. Errors of the dataset never leave a click; they are
/// emitted as `failed`. GUI thread only.
class DbNavigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DbNavigator)
public:
    /// The buttons, in the order they stand.
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)

    explicit DbNavigator(QWidget *parent = nullptr);

    /// Binds the navigator to `dataset` (nullptr unbinds); the navigator does not own it.
    void setDataset(Dataset *dataset);
    Dataset *dataset() const;

    bool isButtonEnabled(Button button) const;

public Q_SLOTS:
    /// Does what pressing `button` does; nothing while it is disabled. Delete asks first
    /// ("确定删除当前记录吗？", default No). Returns true when the dataset carried the action out.
    bool click(DbNavigator::Button button);
    /// Enables the buttons for the dataset's state. The dataset reports moves and changes but not
    /// a bare `edit()` or an unchanged `post()` by others, so such callers refresh it themselves.
    void updateButtons();

Q_SIGNALS:
    /// A button's action was carried out.
    void clicked(DbNavigator::Button button);
    /// The dataset refused an action.
    void failed(const QString &message, ToolkitError::Kind kind);

private:
    QPointer<Dataset> m_dataset;
    QList<QToolButton *> m_buttons;
};
