// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

/// The trigger-number drop-down editors (`TDropDownForm3` for `Anicount`, `TDropDownForm4` for
/// `Need`, "触发号"): empty windows that neither read the cell's value nor return one.
class PlaceholderDropDown final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderDropDown)
public:
    /// `formName` becomes the window's objectName ("TDropDownForm3" or "TDropDownForm4").
    explicit PlaceholderDropDown(const QString &formName, QWidget *parent = nullptr);
};
