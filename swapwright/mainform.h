// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

/// Swapwright's main window (`TMainForm`).
class MainForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainForm)
public:
    explicit MainForm(QWidget *parent = nullptr);
};
