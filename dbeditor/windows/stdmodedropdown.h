// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presentation/stdmodecatalogue.h"

#include <QDialog>

#include <optional>

class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;

/// The StdMode drop-down editor (`TDropDownForm2`, "分类号"): the item class list `NextGrid1`
/// from the StdMode catalogue, searchable in the GOM names, the GEE names or both, and the
/// number box `SpinEdit1` whose value it returns.
///
/// It takes part in the grid's editor protocol through `showFor` and `returnValue`; closing
/// with OK (double click on a row, "确定") or cancel is the dialog's result.
class StdModeDropDown final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StdModeDropDown)
public:
    explicit StdModeDropDown(StdModeCatalogue catalogue, QWidget *parent = nullptr);

    /// Show: the search mode becomes "全部" (the radio buttons and the search box keep what they
    /// show), the group caption `itemName`, `SpinEdit1` the integer of `stdMode` (0 when empty),
    /// then `ReadStdMode`.
    void showFor(const QString &itemName, const QString &stdMode);
    /// Fills the list from the catalogue, one row per entry, every row visible.
    void ReadStdMode();
    /// The text of list cell (`column`, `row`) with Latin letters upper-cased.
    QString GetUppText(int column, int row) const;

    /// Shows the rows whose names hold the search text in the current mode.
    void search();
    /// A mode button: sets the mode and searches again when there is a search text.
    void setSearchMode(StdModeCatalogue::SearchMode mode);
    StdModeCatalogue::SearchMode searchMode() const { return m_mode; }

    /// A double click on list row `row`: `SpinEdit1` takes its number and the window closes
    /// with OK.
    void chooseRow(int row);
    /// Return: the value of `SpinEdit1`, catalogued or typed by hand.
    std::optional<QString> returnValue() const;

private:
    StdModeCatalogue m_catalogue;
    StdModeCatalogue::SearchMode m_mode = StdModeCatalogue::SearchMode::All;
    QGroupBox *m_group = nullptr;
    QSpinBox *m_number = nullptr;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_list = nullptr;
};
