// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

/// The FAQ window `TForm9`: two pages of fixed advice.
class FaqWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FaqWindow)
public:
    explicit FaqWindow(QWidget *parent = nullptr);
};
